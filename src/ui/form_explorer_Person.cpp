// The main window's patient commands: registering and editing a patient by hand, the history
// page and the patient's summary.
#include "base/Unit_Clock.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_AppInfo.h"
#include "ui/Widget_Application.h"
#include "data/Unit_DataModule.h"
#include "reports/Unit_PatientSummary.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/Widget_PatientHistory.h"
#include "ui/Widget_ReportPreview.h"
#include "ui/form_PatientSummary.h"
#include "ui/form_explorer.h"
#include "ui_form_explorer.h"
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

// A second call would add a second history view to the page and connect every action twice.
void TExplorerForm::SetupPersonCommands()
{
    m_history = new TPatientHistoryView(ui->tsHistory);
    ui->tsHistoryLayout->addWidget(m_history);
    // A new patient starts with PrnLID 0 and an empty prefill; the PrnLID returned is not used
    // here.
    connect(ui->actPersonNew, &QAction::triggered, this, [this] { EditPerson(0, {}); });
    connect(ui->actPersonEdit, &QAction::triggered, this, [this] {
        // With no current patient the PersonLID is null and the command does nothing.
        const QVariant prnLID = m_dm.CurrentPerson().PersonLID;
        if (!prnLID.isNull())
            EditPerson(prnLID.toInt(), {});
    });
    connect(ui->actPersonHistory, &QAction::triggered, this, [this] {
        ui->pcDocs->setCurrentWidget(ui->tsHistory);
        m_history->Grid()->setFocus();
    });
    connect(ui->actPersonSummary, &QAction::triggered, this, [this] { PrintSummary(); });
    // The page's own button triggers the action, so both reach PrintSummary the same way.
    connect(m_history->SummaryButton(), &QPushButton::clicked, ui->actPersonSummary, &QAction::trigger);
    // The page reads the documents only when it is seen: a held arrow key in the patient list
    // does not query every patient passed.
    connect(ui->pcDocs, &QTabWidget::currentChanged, this, [this] { RefreshHistory(); });
}

void TExplorerForm::RefreshHistory()
{
    // Does nothing before SetupPersonCommands has made the view, or while another page is on top.
    // Switching to the page runs this again and brings it up to date.
    if (!m_history || ui->pcDocs->currentWidget() != ui->tsHistory)
        return;
    m_history->ShowPatient(m_dm.Database(), m_dm.CurrentPerson().PersonLID);
}

int TExplorerForm::EditPerson(int prnLID, const TPersonInput& prefill)
{
    // With no editor registered, nothing can be saved, and the result is 0, as for a cancelled
    // form.
    const auto& edit = ExplorerEntries().EditPerson;
    if (!edit)
        return 0;
    const int saved = edit(prnLID, prefill);
    if (saved == 0)
        return 0;
    // The list is reopened before the lookup, so the row of a patient just added is there to be
    // found.
    m_dm.ReopenPersons(); // recounts the totals too
    // A negative row means the reopened list does not hold the patient. The current row is then
    // left as reopening left it, and only the focus moves.
    const int row = m_dm.LocatePersonByLID(saved);
    if (row >= 0) {
        m_dm.SetPersonRow(row);
        // The index in column 1 serves only to scroll: the saved patient's row ends up in the
        // middle of the grid.
        ui->gridPerson->scrollTo(m_dm.sqlPerson()->index(row, 1), QAbstractItemView::PositionAtCenter);
    }
    ui->gridPerson->setFocus();
    return saved;
}

void TExplorerForm::PrintSummary()
{
    const QVariant prnLID = m_dm.CurrentPerson().PersonLID;
    if (prnLID.isNull())
        return;
    // The form gets an empty polyclinic name when Polyclinic finds no row.
    TPatientSummaryForm form(m_dm.Database(), prnLID, Polyclinic(), this);
    form.exec();
}

QString TExplorerForm::Polyclinic()
{
    // Reads the name (MU) of the Hospital row whose HspGID is the login's. The result is an empty
    // string when the query fails or no row matches.
    QSqlQuery q(m_dm.Database());
    q.prepare(QStringLiteral("select MU from Hospital where HspGID = ?"));
    q.bindValue(0, m_info.HspGID);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}
