#pragma once
// The main window: the register of patients on the left, the current patient's details and
// document lists on the right, and every command of the workstation.
#include "ui/form_Common.h"
#include <QMainWindow>
#include <memory>

namespace Ui {
class ExplorerForm;
}
class TDM;
class TAppInfo;
class QTableView;
class TPatientHistoryView;
struct TPersonInput;

class TExplorerForm : public QMainWindow, public TCommonFormHost {
    Q_OBJECT
public:
    TExplorerForm(TDM& dm, TAppInfo& info, QWidget* parent = nullptr);
    ~TExplorerForm() override;

    // The polyclinic of the login was not found: the program must end without using the window.
    bool TerminationRequested() const { return m_terminate; }
    // Run once, after the window was shown for the first time (the login window goes away).
    void SetOnFirstShown(std::function<void()> f) { m_onFirstShown = std::move(f); }

    int PersonTotal() const { return m_personTotal; }
    int ListTotal() const { return m_listTotal; }
    int CardTotal() const { return m_cardTotal; }
    Ui::ExplorerForm* Form() const { return ui.get(); }

    void LoadSettings() override;
    void SaveSettings() override;
    bool FormKeyDown(QKeyEvent* event) override;

    // Commands, also reachable through the actions.
    void actCalcVsegoExecute();
    void PersonChanged();
    bool LocatePerson(const QString& text);
    bool OpenDocument(int kind, int docLID);
    void DeleteDocument(int kind, int docLID);
    void SearchExternalRegistry();
    // The patient form (prnLID 0: a new patient from prefill); afterwards the list stands on
    // the patient saved. Returns his PrnLID, 0 when nothing was saved.
    int EditPerson(int prnLID, const TPersonInput& prefill);
    // The summary window for the current patient: advice typed, then preview or PDF.
    void PrintSummary();
    TPatientHistoryView* History() const { return m_history; }
    void ImportFromRegistry(const QString& key, bool update);
    // The identifier of the current row of a kind's list; 0 when the list is empty.
    int CurrentDocLID(int kind) const;
    // Makes row (bounded to the list) current and selected, so it shows which document Enter or
    // Del acts on.
    void SelectDocumentRow(int kind, int row);
    void ApplyAccessRule();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildCaption();
    void SetupGrids();
    void ConnectActions();
    void UpdateEntryActions();
    void SetTabCaptions();
    void SetTotalLabels();
    void ShowPersonNames(int row);
    void ShowCurrentPerson();
    void BlankDetails();
    void AnketaAction(int kind);
    QTableView* Grid(int kind) const;
    void PersonRowChanged(int row);
    // The document lists' column widths live in the window: a list reopened (after an import,
    // or emptied while the database was closed) gets them back instead of the toolkit's default.
    void KeepDocColumnWidths(int kind);
    void ApplyDocColumnWidths(int kind);
    void actRefreshOnePersonExecute();
    void SetupPersonCommands();
    void RefreshHistory();
    QString Polyclinic();
    void actAdminImportLocalExecute();

    std::unique_ptr<Ui::ExplorerForm> ui;
    TDM& m_dm;
    TAppInfo& m_info;
    bool m_terminate = false;
    bool m_scrollDetached = false; // an arrow key is held in the patient grid
    bool m_syncingGrid = false;
    bool m_shownOnce = false;
    int m_personTotal = 0;
    int m_listTotal = 0;
    int m_cardTotal = 0;
    int m_docWidths[2][3] = {{79, 150, 150}, {79, 150, 150}}; // per kind: DocDate, crDate, LastUpdate
    std::function<void()> m_onFirstShown;
    TPatientHistoryView* m_history = nullptr;
};
