#pragma once
// The patient form: a patient registered by hand or his register data edited, from the
// keyboard. Names are typed in upper case; the city, street, area and occupation come from
// their books (a street not in the book yet is added to the city's on saving); the registry
// numbers are optional. F6 saves after the register's checks and, for a likely duplicate
// (same surname, name and birth date), a question; Esc closes, asking first when something
// was typed. The rules are TPersonRegister's; the form only moves values.
#include "ui/form_Common.h"
#include "data/Unit_PersonRegister.h"
#include <QSqlDatabase>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TPersonEditForm : public TCommonForm {
    Q_OBJECT
public:
    // db: the workstation database; hspGID: the polyclinic whose areas are offered;
    // wstGID, userGID: the row stamp.
    TPersonEditForm(QSqlDatabase db, const QVariant& hspGID, int wstGID, int userGID, QWidget* parent = nullptr);
    ~TPersonEditForm() override;

    // prnLID 0: a new patient starting from prefill; otherwise that patient's stored data.
    void Open(int prnLID, const TPersonInput& prefill = {});
    // Shows the form modally; the PrnLID saved, 0 when closed without saving.
    int Edit(int prnLID, const TPersonInput& prefill = {});
    int SavedPrnLID() const { return m_saved; }

    TPersonInput Input() const;
    // F6: checks, the duplicate question, the save; true when saved (the form is then closed).
    bool Save();
    bool FormKeyDown(QKeyEvent* event) override;
    void done(int result) override;

private:
    void Build();
    void Show(const TPersonInput& in);
    void FillStreets();
    void UpdateNewStreetNote();
    QWidget* FieldOf(const QString& member) const;
    bool Changed() const;

    QSqlDatabase m_db;
    TPersonRegister m_register;
    QVariant m_hspGID;
    int m_prnLID = 0;
    int m_saved = 0;
    TPersonInput m_shown; // what the form showed at opening, to tell a change
    bool m_closing = false;

    QLineEdit *edSurName, *edName, *edSecName, *edMdnName, *edHouse, *edFlat, *edPhone, *edPaspor, *edKod;
    QRadioButton *rbMale, *rbFemale;
    QLineEdit* edBirthday;
    QComboBox *edCity, *edStreet, *edArea, *edPost;
    QLabel* lblNewStreet;
    QPushButton *btnSave, *btnCancel;
};

// Installs the form as the main window's EditPerson entry.
void RegisterPersonEditWindow();
