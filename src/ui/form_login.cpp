/*
 * Logs an operator in with a name, a password and a polyclinic picked from a list, and also lets
 * him change his password in the same dialog. The constructor fills the polyclinic list and starts
 * in login mode; SetMode shows the fields of a mode and resizes the window to match. btnOKClick
 * checks the name and password against the main database and copies the operator's identity into
 * the shared AppInfo. It then accepts a login, or stores the new password. ShowLogin runs the
 * dialog modally and lets the polyclinic chosen in the list replace the derived one. LoadSettings
 * and SaveSettings keep the last name and polyclinic in the settings section.
 */
#include "ui/form_login.h"
#include "access/Unit_HospitalList.h"
#include "access/Unit_Security.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_AppInfo.h"
#include "ui/Unit_AppContext.h"
#include "ui/Widget_ControlUtils.h"
#include "ui_form_login.h"
#include <QApplication>
#include <QKeyEvent>

namespace {
// The section and keys under which the last user name and polyclinic are stored.
const char* const kSection = "settings";
const char* const kLastUser = "LastUser";
const char* const kLastHspGID = "LastHspGID";
// The window has a fixed size. The password change mode is taller (210 instead of 185) to make
// room for the two rows of the new password.
const int kLoginWidth = 499;
const int kLoginHeight = 185;
const int kChangeHeight = 210;
} // namespace

TLoginForm::TLoginForm(QWidget* parent) : TCommonForm(parent), ui(std::make_unique<Ui::LoginForm>())
{
    ui->setupUi(this);
    // A dialog of fixed size that stays above other windows.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    // All four fields turn input to upper case. The three password fields also hide what is typed.
    for (QLineEdit* e : {ui->edUserName, ui->edPassword, ui->edNewPassword, ui->edRetypePassword})
        SetUpperCaseInput(e);
    for (QLineEdit* e : {ui->edPassword, ui->edNewPassword, ui->edRetypePassword})
        SetPasswordInput(e);
    connect(ui->btnOK, &QPushButton::clicked, this, &TLoginForm::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // focusChanged comes from the whole application, so the default button follows the focus.
    // UpdateDefaultButton ignores widgets of other windows.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { UpdateDefaultButton(now); });
    FillHospitalList();
    SetMode(ModeLogin);
}

TLoginForm::~TLoginForm()
{
    DetachWindowHandlers(this);
}

void TLoginForm::FillHospitalList()
{
    try {
        // Without AppInfo the list is read from an empty path. Each entry shows MU and carries
        // HspGID as its data, which SelectedHspGID and LoadSettings look up.
        for (const THospitalItem& h : ReadHospitalList(AppInfo() ? AppInfo()->MainDatabaseFile() : QString()))
            ui->edHospital->addItem(h.MU, h.HspGID);
    } catch (const std::exception& e) {
        // The operator still learns why the list is empty; the login itself may work.
        ShowExceptionMessage(e);
    }
}

void TLoginForm::SetMode(int mode)
{
    // Any value other than ModePasswordChange falls back to login; for example, SetMode(5) gives
    // ModeLogin.
    m_mode = mode == ModePasswordChange ? ModePasswordChange : ModeLogin;
    const bool change = m_mode == ModePasswordChange;
    // In change mode the name cannot be edited, so the password is changed for the operator who
    // was already typed in.
    ui->edUserName->setReadOnly(change);
    ui->lblHospital->setVisible(!change);
    ui->edHospital->setVisible(!change);
    ui->lblNewPassword->setVisible(change);
    ui->edNewPassword->setVisible(change);
    ui->lblRetypePassword->setVisible(change);
    ui->edRetypePassword->setVisible(change);
    // The size is 499×210 in change mode and 499×185 for login.
    setFixedSize(kLoginWidth, change ? kChangeHeight : kLoginHeight);
    setWindowTitle((change ? QStringLiteral("Смена пароля: ") : QStringLiteral("Регистрация: "))
                   + QString::fromUtf8(kAppTitle));
}

int TLoginForm::SelectedHspGID() const
{
    const QVariant key = ui->edHospital->currentData();
    // The result is -1 when the list is empty or has no current entry, since currentData is then
    // invalid.
    return key.isValid() ? key.toInt() : -1;
}

void TLoginForm::LoadSettings()
{
    TCommonForm::LoadSettings();
    if (TAppInfo* info = AppInfo()) {
        ui->edUserName->setText(info->ReadString(kSection, kLastUser, QString()));
        // A stored polyclinic that is not in the list, or none stored (-1), falls back to the
        // first entry. With an empty list, at stays -1 and nothing is selected.
        int at = ui->edHospital->findData(info->ReadInteger(kSection, kLastHspGID, -1));
        if (at < 0 && ui->edHospital->count() > 0)
            at = 0;
        ui->edHospital->setCurrentIndex(at);
    }
    // With a remembered name, the cursor starts in the password field.
    if (!ui->edUserName->text().isEmpty())
        ui->edPassword->setFocus();
}

void TLoginForm::SaveSettings()
{
    if (TAppInfo* info = AppInfo()) {
        info->WriteString(kSection, kLastUser, ui->edUserName->text());
        info->WriteInteger(kSection, kLastHspGID, SelectedHspGID());
    }
    TCommonForm::SaveSettings();
}

bool TLoginForm::FormKeyDown(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in a filled name field moves on to the password instead of confirming. With an empty
    // name, Enter goes to the base handling.
    if (enter && focusWidget() == ui->edUserName && !ui->edUserName->text().isEmpty()) {
        ui->edPassword->setFocus(Qt::TabFocusReason);
        return true;
    }
    return TCommonForm::FormKeyDown(event);
}

void TLoginForm::UpdateDefaultButton(QWidget* focused)
{
    // The focus can leave the application (null) or move to another window. In both cases the
    // default button stays as it was.
    if (!focused || focused->window() != this)
        return;
    // Enter confirms only from the last field of the mode; elsewhere it moves on.
    QWidget* last = m_mode == ModeLogin ? ui->edPassword : ui->edRetypePassword;
    ui->btnOK->setDefault(focused == last);
}

void TLoginForm::btnOKClick()
{
    // A value refused by the field being edited keeps the dialog open.
    if (!CommitEditing())
        return;
    TAppInfo* info = AppInfo();
    TOperatorIdentity identity;
    bool known = false;
    try {
        // Both modes first check the current password. A thrown error is shown, and known stays
        // false, so the access-denied message follows it.
        known =
            info && Authenticate(ui->edUserName->text(), ui->edPassword->text(), identity, info->MainDatabaseFile());
    } catch (const std::exception& e) {
        ShowExceptionMessage(e);
    }
    if (!known) {
        TDialogs::Error(QStringLiteral("Отказано в доступе."));
        return;
    }
    // The identity reaches AppInfo in both modes, before the new passwords are compared.
    info->UserGID = identity.UserGID;
    info->WstGID = identity.WstGID;
    info->HspGID = identity.HspGID;
    info->UserLevel = identity.UserLevel;
    if (m_mode == ModeLogin) {
        accept();
        return;
    }
    // A mismatch keeps the dialog open, so the operator can type the two passwords again.
    if (ui->edNewPassword->text() != ui->edRetypePassword->text()) {
        TDialogs::Warning(QStringLiteral("Новый пароль не совпадает с повторенным!"));
        return;
    }
    bool changed = false;
    try {
        // A false result or a thrown error both end in the refusal message. The dialog then stays
        // open.
        changed = ChangePassword(info->UserGID, ui->edNewPassword->text(), info->MainDatabaseFile());
    } catch (const std::exception& e) {
        ShowExceptionMessage(e);
    }
    if (changed) {
        TDialogs::Information(QStringLiteral("Пароль изменен успешно."));
        accept();
    } else {
        TDialogs::Error(QStringLiteral("Отказано в смене пароля."));
    }
}

bool TLoginForm::ShowLogin()
{
    SetMode(ModeLogin);
    const bool confirmed = exec() == QDialog::Accepted;
    if (TAppInfo* info = AppInfo()) {
        // A cancelled dialog leaves LoggedIn false.
        info->LoggedIn = confirmed;
        // The polyclinic chosen here wins over the one of the operator's workstation; with an
        // empty list there is no choice, and the derived one stays.
        if (confirmed && SelectedHspGID() != -1)
            info->HspGID = SelectedHspGID();
    }
    if (confirmed) {
        // The dialog comes back as a plain window. repaint draws the loading note at once, before
        // the program goes on to load the patient list.
        ui->StatusBar->showMessage(QStringLiteral(" Загрузка списка пациентов. Ждите..."));
        show();
        repaint();
    }
    return confirmed;
}
