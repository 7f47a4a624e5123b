// The login window (login and password change), the settings window and the small
// dialogs, driven as the operator drives them, over a real workstation database.
#include "TestSupport.h"
#include "access/Unit_Security.h"
#include "ui/form_login.h"
#include "ui/Unit_Dialogs.h"
#include "ui/Widget_Application.h"
#include "ui/kaStickingBevel.h"
#include "ui/FormAbout.h"
#include "ui/FormExportParams.h"
#include "ui/FormWait.h"
#include "ui/form_SetSettings.h"
#include <QCalendarWidget>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

using namespace TestSupport;

namespace {
// Stored in upper case. The login tests type them in lower case and still succeed, because the
// form upper-cases what is typed.
const QString kUser = "ИВАНОВ";
const QString kPassword = "ПАРОЛЬ";

// Shows the window, makes it active and waits for that. It returns false if activation times out,
// so callers wrap it in QVERIFY.
bool Activate(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

QLineEdit* Edit(QWidget* w, const char* name)
{
    return Child<QLineEdit>(w, name);
}
QPushButton* Button(QWidget* w, const char* name)
{
    return Child<QPushButton>(w, name);
}

// Two polyclinics; the operator's workstation belongs to the second.
void AddOperator(TWorkstation& ws)
{
    ws.Exec("insert into Hospital (HspGID, MU) values (1, 'Поликлиника № 1'), (2, 'Поликлиника № 2')");
    ws.Exec("insert into Workstation (WstGID, WstName, HspGID) values (10, 'РМ 10', 2)");
    ws.Exec(QString("insert into Operator (WstGID, UserGID, UserName, UserHash, UserLevel) "
                    "values (10, 5, '%1', '%2', 1)")
                .arg(kUser, PasswordHashText(kPassword)));
}

// Acts on a modal window once its exec() runs; closes it if the action left it open, so
// that a failing test cannot hang the run.
void WhenModal(QDialog* dialog, std::function<void()> action)
{
    QTimer::singleShot(0, dialog, [dialog, action] {
        action();
        // Rejecting makes exec() return even when the action failed early, so the run cannot
        // block.
        if (dialog->isVisible())
            dialog->reject();
    });
}
} // namespace

class TestLoginSettings : public QObject {
    Q_OBJECT
private slots:
    void init() { TDialogs::ClearAsked(); }

    // --- login window ---------------------------------------------------------------

    void loginConfirmedFillsContext()
    {
        TWorkstation ws;
        TAppInfo& info = ws.Info();
        AddOperator(ws);
        TLoginForm form;
        bool wasModal = false;
        WhenModal(&form, [&] {
            wasModal = form.isModal();
            // The text is typed in lower case; LastUser is later stored upper-cased as kUser.
            TypeText(Edit(&form, "edUserName"), "иванов"); // upper case as typed
            TypeText(Edit(&form, "edPassword"), "пароль");
            // Index 0 is polyclinic 1. The operator's workstation belongs to 2, and HspGID must
            // follow the choice made in the window.
            Child<QComboBox>(&form, "edHospital")->setCurrentIndex(0);
            QTest::mouseClick(Button(&form, "btnOK"), Qt::LeftButton);
        });
        QVERIFY(form.ShowLogin());
        QVERIFY(wasModal);
        QVERIFY(TDialogs::Asked().isEmpty());
        QVERIFY(info.LoggedIn);
        QCOMPARE(info.UserGID, 5);
        QCOMPARE(info.WstGID, 10);
        QCOMPARE(info.UserLevel, 1);
        QCOMPARE(info.HspGID, 1); // the choice in the window, not the workstation's 2
        // Left on screen, modeless, with its loading note.
        QVERIFY(form.isVisible());
        // isModal was true during exec (wasModal) and false after success.
        QVERIFY(!form.isModal());
        QCOMPARE(Child<QStatusBar>(&form, "StatusBar")->currentMessage(),
                 QString(" Загрузка списка пациентов. Ждите..."));
        QCOMPARE(info.ReadString("settings", "LastUser", ""), kUser);
        QCOMPARE(info.ReadInteger("settings", "LastHspGID", -1), 1);
    }

    // Three cases, all expected to give the same single error box.
    void loginRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << kUser << "ПАРОЛЬ2";
        QTest::newRow("unknown operator") << "ПЕТРОВ" << kPassword;
        QTest::newRow("empty password") << kUser << "";
    }
    // A refused login keeps the window open with the password still in its field. Only Cancel ends
    // exec, and ShowLogin then returns false.
    void loginRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        TWorkstation ws;
        TAppInfo& info = ws.Info();
        AddOperator(ws);
        TLoginForm form;
        bool openAfterRefusal = false;
        WhenModal(&form, [&] {
            Edit(&form, "edUserName")->setText(user);
            Edit(&form, "edPassword")->setText(password);
            QTest::mouseClick(Button(&form, "btnOK"), Qt::LeftButton);
            // Checked between the two clicks: after the refusal, the form must still be visible
            // and the password text unchanged.
            openAfterRefusal = form.isVisible() && Edit(&form, "edPassword")->text() == password;
            QTest::mouseClick(Button(&form, "btnCancel"), Qt::LeftButton);
        });
        QVERIFY(!form.ShowLogin());
        QVERIFY(openAfterRefusal);
        QCOMPARE(AskedTexts(), QStringList{"Отказано в доступе."});
        QCOMPARE(TDialogs::Asked().first().type, TBoxType::Error);
        QVERIFY(!info.LoggedIn);
        QVERIFY(!form.isVisible());
        // LastUser is written even for an unknown operator such as ПЕТРОВ.
        QCOMPARE(info.ReadString("settings", "LastUser", "-"), user); // written whatever the result
    }

    // Enter in the password field presses OK; Esc cancels.
    void loginKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("enter") << int(Qt::Key_Return) << true;
        QTest::newRow("esc") << int(Qt::Key_Escape) << false;
    }
    // A stored LastUser makes the form start in the password field. There, Enter submits and Esc
    // cancels, neither raising a box.
    void loginKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, loggedIn);
        TWorkstation ws;
        ws.Info().WriteString("settings", "LastUser", kUser);
        AddOperator(ws);
        TLoginForm form;
        QWidget* focusAtStart = nullptr;
        WhenModal(&form, [&] {
            // Activated inside the lambda, because the form only shows once ShowLogin's exec has
            // begun.
            QVERIFY(Activate(&form));
            focusAtStart = QApplication::focusWidget();
            TypeText(focusAtStart, kPassword);
            QTest::keyClick(focusAtStart, Qt::Key(key));
        });
        QCOMPARE(form.ShowLogin(), loggedIn);
        QCOMPARE(focusAtStart, Edit(&form, "edPassword")); // a known name sends the focus on
        QVERIFY(TDialogs::Asked().isEmpty());
    }

    // Enter in an empty user name moves on rather than refusing, and Down moves as Enter does. The
    // focus frame follows the focused widget.
    void enterMovesThroughFieldsAndFrameFollows()
    {
        TWorkstation ws;
        ws.Info();
        AddOperator(ws);
        TLoginForm form;
        QVERIFY(Activate(&form));
        QLineEdit* user = Edit(&form, "edUserName");
        QCOMPARE(QApplication::focusWidget(), user);
        QTest::keyClick(user, Qt::Key_Return); // empty name: on like any field
        QCOMPARE(QApplication::focusWidget(), Edit(&form, "edPassword"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), Child<QComboBox>(&form, "edHospital"));
        QCOMPARE(form.FocusFrame()->StickTo(), Child<QComboBox>(&form, "edHospital"));
        QVERIFY(form.FocusFrame()->isVisible());
        // OK is not a default button: the form itself decides what Enter does in each field.
        QVERIFY(!Button(&form, "btnOK")->isDefault());
    }

    // When the stored polyclinic is unknown, the first entry is chosen. With no stored user, the
    // focus starts in the name field instead of the password.
    void lastUserAndPolyclinic_data()
    {
        QTest::addColumn<QString>("lastUser");
        QTest::addColumn<int>("lastHspGID");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("focus");
        QTest::newRow("both restored") << kUser << 2 << 2 << "edPassword";
        QTest::newRow("unknown polyclinic: first") << kUser << 99 << 1 << "edPassword";
        QTest::newRow("first start") << "" << -1 << 1 << "edUserName";
    }
    void lastUserAndPolyclinic()
    {
        QFETCH(QString, lastUser);
        QFETCH(int, lastHspGID);
        QFETCH(int, selected);
        QFETCH(QString, focus);
        TWorkstation ws;
        TAppInfo& info = ws.Info();
        AddOperator(ws);
        if (!lastUser.isEmpty()) {
            info.WriteString("settings", "LastUser", lastUser);
            info.WriteInteger("settings", "LastHspGID", lastHspGID);
        }
        TLoginForm form;
        QVERIFY(Activate(&form));
        QCOMPARE(Edit(&form, "edUserName")->text(), lastUser);
        // The expected index works here because the hospital ids 1 and 2 match the captions "№ 1"
        // and "№ 2".
        QCOMPARE(form.SelectedHspGID(), selected);
        QCOMPARE(Child<QComboBox>(&form, "edHospital")->currentText(), QString("Поликлиника № %1").arg(selected));
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    // Password-change mode is 25 px taller. It hides the polyclinic row, shows the new and retyped
    // password fields, and makes the name read-only.
    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("login") << int(TLoginForm::ModeLogin) << 185 << "Регистрация: ";
        QTest::newRow("password change") << int(TLoginForm::ModePasswordChange) << 210 << "Смена пароля: ";
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(int, height);
        QFETCH(QString, prefix);
        TWorkstation ws;
        ws.Info();
        TLoginForm form;
        form.SetMode(mode);
        form.show();
        const bool change = mode == TLoginForm::ModePasswordChange;
        QCOMPARE(form.size(), QSize(499, height));
        QCOMPARE(form.windowTitle(), prefix + "АИС VELTA (подсистема сбора анкетных данных)");
        QCOMPARE(Edit(&form, "edUserName")->isReadOnly(), change);
        QCOMPARE(Child<QComboBox>(&form, "edHospital")->isVisible(), !change);
        QCOMPARE(Child<QLabel>(&form, "lblHospital")->isVisible(), !change);
        QCOMPARE(Edit(&form, "edNewPassword")->isVisible(), change);
        QCOMPARE(Edit(&form, "edRetypePassword")->isVisible(), change);
        // All four fields are limited to 20 characters in both modes.
        for (const char* name : {"edUserName", "edPassword", "edNewPassword", "edRetypePassword"})
            QCOMPARE(Edit(&form, name)->maxLength(), 20);
        QCOMPARE(Edit(&form, "edPassword")->echoMode(), QLineEdit::Password);
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    // Each case lists the boxes in order, whether the form closes, and the password whose hash
    // must remain stored.
    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("retype");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("storedPassword");
        QTest::newRow("success") << kPassword << "НОВЫЙ"
                                 << "НОВЫЙ" << false << QStringList{"Пароль изменен успешно."} << true << "НОВЫЙ";
        QTest::newRow("mismatch") << kPassword << "НОВЫЙ"
                                  << "НОВЫЕ" << false << QStringList{"Новый пароль не совпадает с повторенным!"}
                                  << false << kPassword;
        QTest::newRow("old password wrong")
            << "СТАРЫЙ"
            << "НОВЫЙ"
            << "НОВЫЙ" << false << QStringList{"Отказано в доступе."} << false << kPassword;
        // The trigger's abort message comes first, then the form's own refusal.
        QTest::newRow("change refused") << kPassword << "НОВЫЙ"
                                        << "НОВЫЙ" << true << QStringList{"locked.", "Отказано в смене пароля."}
                                        << false << kPassword;
    }
    void passwordChange()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, retype);
        QFETCH(bool, locked);
        QFETCH(QStringList, boxes);
        QFETCH(bool, closed);
        QFETCH(QString, storedPassword);
        TWorkstation ws;
        TAppInfo& info = ws.Info();
        AddOperator(ws);
        info.WriteString("settings", "LastUser", kUser);
        // SQLite's raise(abort) makes every update of Operator fail with the message 'locked.'.
        if (locked)
            ws.Exec("create trigger lockOperator before update on Operator begin select raise(abort, 'locked.'); end");
        TLoginForm form;
        form.SetMode(TLoginForm::ModePasswordChange);
        form.show();
        QCOMPARE(Edit(&form, "edUserName")->text(), kUser);
        // Fields are filled with setText, not typed, so these cases test the OK handler alone.
        Edit(&form, "edPassword")->setText(oldPassword);
        Edit(&form, "edNewPassword")->setText(newPassword);
        Edit(&form, "edRetypePassword")->setText(retype);
        QTest::mouseClick(Button(&form, "btnOK"), Qt::LeftButton);
        QCOMPARE(AskedTexts(), boxes);
        QCOMPARE(form.isVisible(), !closed);
        // A form left open has result 0, which is QDialog::Rejected.
        QCOMPARE(form.result(), closed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // The new password stays in its field whatever the outcome.
        QCOMPARE(Edit(&form, "edNewPassword")->text(), newPassword);
        QCOMPARE(ws.Scalar("select UserHash from Operator where UserGID = 5").toString(),
                 PasswordHashText(storedPassword));
    }

    // In the change mode Enter leads from the old password through the new one to OK.
    void passwordChangeByEnter()
    {
        TWorkstation ws;
        ws.Info().WriteString("settings", "LastUser", kUser);
        AddOperator(ws);
        TLoginForm form;
        form.SetMode(TLoginForm::ModePasswordChange);
        QVERIFY(Activate(&form));
        for (const char* text : {"ПАРОЛЬ", "НОВЫЙ", "НОВЫЙ"}) {
            TypeText(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(AskedTexts(), QStringList{"Пароль изменен успешно."});
        QCOMPARE(ws.Scalar("select UserHash from Operator where UserGID = 5").toString(), PasswordHashText("НОВЫЙ"));
    }

    // --- settings window ------------------------------------------------------------

    void settingsEscapeChangesNothing()
    {
        TWorkstation ws;
        TAppInfo& info = ws.Info();
        const QString before = info.ImportDBPath();
        TDialogs::SetNextPath("/tmp/elsewhere");
        // Runs inside RunSettings' modal exec and rejects afterwards if the form is still open, so
        // the test cannot hang.
        QTimer::singleShot(0, [] {
            auto form = qobject_cast<TSetSettingsForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QTest::keyClick(form, '3');
            QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
            if (form->isVisible())
                form->reject();
        });
        QVERIFY(!RunSettings());
        QCOMPARE(info.ImportDBPath(), before);
        // The stored key still holds the workstation's own import folder.
        QCOMPARE(info.ReadString("Settings", TAppInfo::ImportKey, ""), ws.ImportFolder());
    }

    // F6, then Cancel in the confirmation: still open; F6 and OK: saved.
    void settingsConfirmation()
    {
        TWorkstation ws;
        TAppInfo& info = ws.Info();
        TDialogs::SetNextPath("/tmp/velta-export");
        bool openAfterCancel = false;
        QTimer::singleShot(0, [&] {
            auto form = qobject_cast<TSetSettingsForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QTest::keyClick(form, '4');
            TDialogs::SetNextAnswer(TButton::Cancel);
            QTest::keyClick(form->focusWidget(), Qt::Key_F6);
            // The chosen "/tmp/velta-export" shows with a trailing slash.
            openAfterCancel = form->isVisible() && form->Location(TSetSettingsForm::ExportDB) == "/tmp/velta-export/";
            TDialogs::SetNextAnswer(TButton::OK);
            QTest::keyClick(form->focusWidget(), Qt::Key_F6);
            if (form->isVisible())
                form->reject();
        });
        QVERIFY(RunSettings());
        QVERIFY(openAfterCancel);
        // The browse request is logged too, so only Message requests are counted as questions.
        QList<TDialogRequest> questions;
        for (const TDialogRequest& r : TDialogs::Asked())
            if (r.kind == TDialogRequest::Message)
                questions << r;
        QCOMPARE(questions.size(), 2);
        QCOMPARE(questions[0].text, QString("Подтверждаете сохранение настроек?"));
        QCOMPARE(questions[0].buttons, TButton::OK | TButton::Cancel);
        QCOMPARE(info.ExportDBPath(), QString("/tmp/velta-export/"));
        QCOMPARE(info.ReadString("Settings", TAppInfo::ExportKey, ""), QString("/tmp/velta-export/"));
        // The main database path is left as the workstation had it.
        QCOMPARE(info.MainDBPath(), ws.MainFolder());
    }

    // A machine without settings: the window proposes folders under the home folder and
    // makes them when confirmed; one that cannot be made keeps the window open.
    void settingsProposeHomeFolders_data()
    {
        QTest::addColumn<bool>("homeWritable");
        QTest::newRow("home folders made") << true;
        QTest::newRow("home cannot hold them") << false;
    }
    // Runs with HOME redirected and a fresh TAppInfo on the workstation's settings and alias
    // files. The form proposes main, import and export folders under HOME/velta, and poly shows as
    // "/". Confirming makes the folders; if they cannot be made, a box appears and the form stays
    // open.
    void settingsProposeHomeFolders()
    {
        QFETCH(bool, homeWritable);
        TWorkstation ws(false, false);
        // "blocker" is created as a plain file, so no folder can be made beneath it.
        const QString home = homeWritable ? ws.Root() + "home" : ws.Root() + "blocker";
        if (!homeWritable) {
            QFile f(home);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.toUtf8());
        TAppInfo info(ws.SettingsFile(), ws.AliasFile());
        SetAppInfo(&info);
        info.CheckAliases();
        QStringList shown;
        bool openAfterFailure = false;
        QTimer::singleShot(0, [&] {
            auto form = qobject_cast<TSetSettingsForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            for (int i = 0; i < 4; ++i)
                shown << form->Location(TSetSettingsForm::TLocation(i));
            TDialogs::SetNextAnswer(TButton::OK);
            QTest::keyClick(form->focusWidget(), Qt::Key_F6);
            openAfterFailure = form->isVisible();
            if (form->isVisible())
                form->reject();
        });
        const bool confirmed = RunSettings();
        // HOME and the app info are restored before any comparison, because a failing QCOMPARE
        // returns at once.
        SetAppInfo(nullptr);
        qputenv("HOME", oldHome);
        // The order is the TLocation order 0 to 3: main, poly, import, export. Poly is unset, so
        // it shows as "/".
        QCOMPARE(shown, QStringList({home + "/velta/main/", "/", home + "/velta/import/", home + "/velta/export/"}));
        QCOMPARE(confirmed, homeWritable);
        QCOMPARE(openAfterFailure, !homeWritable);
        for (const char* sub : {"main", "import", "export"})
            QCOMPARE(QFileInfo(home + "/velta/" + sub).isDir(), homeWritable);
        if (homeWritable) {
            QCOMPARE(info.Aliases().AliasPath(TAppInfo::MainAlias), home + "/velta/main/");
            QCOMPARE(info.ReadString("Settings", TAppInfo::ExportKey, ""), home + "/velta/export/");
        } else {
            // The main folder is the first one attempted, and the failure names it.
            QCOMPARE(TDialogs::LastText(), QString("Не удаётся создать папку \"%1/velta/main/\".").arg(home));
            QCOMPARE(info.ReadString("Settings", TAppInfo::ExportKey, ""), QString());
        }
    }

    // Each digit opens a folder browser with its own title and fills the edit. For import and
    // export, the server page's mirror edit is filled too.
    void settingsBrowse_data()
    {
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("mirror");
        QTest::addColumn<QString>("button");
        QTest::newRow("1 main") << '1' << "/data/velta"
                                << "База данных  \"АИС VELTA\""
                                << "edMainDB"
                                << ""
                                << "btnMainBrowse";
        QTest::newRow("2 poly") << '2' << "/data/poly/"
                                << "База данных  \"ПОЛИКЛИНИКА\""
                                << "edPolyDB"
                                << ""
                                << "btnPolyBrowse";
        QTest::newRow("3 import") << '3' << "/data/in"
                                  << "Папка \"ИМПОРТ\""
                                  << "edImportDB"
                                  << "edServerImport"
                                  << "btnImportBrowse";
        QTest::newRow("4 export") << '4' << "/data/out//"
                                  << "Папка \"ЭКСПОРТ\""
                                  << "edExportDB"
                                  << "edServerExport"
                                  << "btnExportBrowse";
    }
    void settingsBrowse()
    {
        QFETCH(char, key);
        QFETCH(QString, chosen);
        QFETCH(QString, title);
        QFETCH(QString, edit);
        QFETCH(QString, mirror);
        QFETCH(QString, button);
        TWorkstation ws;
        ws.Info();
        TSetSettingsForm form;
        form.show();
        TDialogs::SetNextPath(chosen);
        QTest::keyClick(&form, key);
        QCOMPARE(TDialogs::Asked().size(), 1);
        QCOMPARE(TDialogs::Asked()[0].kind, TDialogRequest::BrowseFolder);
        QCOMPARE(TDialogs::Asked()[0].text, title);
        QCOMPARE(form.focusWidget()->objectName(), button);
        // Trailing slashes are cut and one is added: "/data/velta" gives "/data/velta/", and
        // "/data/out//" gives "/data/out/".
        const QString expected = QString(chosen).remove(QRegularExpression("/+$")) + "/";
        QCOMPARE(Edit(&form, edit.toLatin1())->text(), expected);
        if (!mirror.isEmpty())
            QCOMPARE(Edit(&form, mirror.toLatin1())->text(), expected);

        // An empty path from the browser means cancel, and the field keeps its value.
        TDialogs::SetNextPath(""); // cancelled: nothing changes
        QTest::mouseClick(Button(&form, button.toLatin1()), Qt::LeftButton);
        QCOMPARE(Edit(&form, edit.toLatin1())->text(), expected);
    }

    // OK is enabled only when none of the four locations is empty; "/" counts as set.
    void settingsOKEnabling_data()
    {
        QTest::addColumn<QStringList>("locations");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all set") << QStringList{"/a/", "/b/", "/c/", "/d/"} << true;
        QTest::newRow("unset shown as slash") << QStringList{"/", "/", "/", "/"} << true;
        QTest::newRow("one empty") << QStringList{"/a/", "", "/c/", "/d/"} << false;
        QTest::newRow("nothing") << QStringList{"", "", "", ""} << false;
    }
    void settingsOKEnabling()
    {
        QFETCH(QStringList, locations);
        QFETCH(bool, enabled);
        TWorkstation ws;
        ws.Info();
        TSetSettingsForm form;
        // A fresh form starts with OK disabled, before any location has been set.
        QVERIFY(!Button(&form, "btnOK")->isEnabled());
        for (int i = 0; i < 4; ++i)
            form.SetLocation(TSetSettingsForm::TLocation(i), locations[i]);
        QCOMPARE(Button(&form, "btnOK")->isEnabled(), enabled);
        form.show();
        TDialogs::SetNextAnswer(TButton::OK);
        // With OK disabled, F6 asks nothing and the form stays.
        QTest::keyClick(&form, Qt::Key_F6);
        QCOMPARE(form.isVisible(), !enabled);
        QCOMPARE(TDialogs::Asked().size(), enabled ? 1 : 0);
    }

    // IsServer selects the page, hides the other tab and sets the height: 300 for a workstation,
    // 220 for a server. The first focus and the focus frame go to that page's first button.
    void settingsPages_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("firstButton");
        QTest::newRow("workstation") << false << 300 << "tsWorkstation"
                                     << "btnMainBrowse";
        QTest::newRow("server") << true << 220 << "tsServer"
                                << "Button2";
    }
    void settingsPages()
    {
        QFETCH(bool, server);
        QFETCH(int, height);
        QFETCH(QString, page);
        QFETCH(QString, firstButton);
        TWorkstation ws;
        ws.Info().WriteBool("Settings", "IsServer", server);
        TSetSettingsForm form;
        QVERIFY(Activate(&form));
        QCOMPARE(form.size(), QSize(586, height));
        QCOMPARE(form.windowTitle(), QString("Настройка параметров"));
        auto pages = Child<QTabWidget>(&form, "PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), page);
        QCOMPARE(pages->isTabVisible(0), !server);
        QCOMPARE(pages->isTabVisible(1), server);
        QCOMPARE(QApplication::focusWidget()->objectName(), firstButton);
        QCOMPARE(form.FocusFrame()->StickTo()->objectName(), firstButton);
    }

    // On a server the digit keys address the server page's own buttons: 1 import, 2 export.
    void settingsServerDigits()
    {
        TWorkstation ws;
        ws.Info().WriteBool("Settings", "IsServer", true);
        TSetSettingsForm form;
        form.show();
        TDialogs::SetNextPath("/srv/out");
        QTest::keyClick(&form, '2');
        QCOMPARE(form.focusWidget()->objectName(), QString("Button1"));
        QCOMPARE(Edit(&form, "edServerExport")->text(), QString("/srv/out/"));
        // The server page's export edit sets the same ExportDB location as the workstation page.
        QCOMPARE(form.Location(TSetSettingsForm::ExportDB), QString("/srv/out/"));
        QTest::keyClick(&form, '3');
        QTest::keyClick(&form, '4');
        QCOMPARE(TDialogs::Asked().size(), 1);
    }

    // The path edits take no tab focus; a click on one sends the focus to its browse button.
    void settingsFocusRedirection_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("button");
        QTest::newRow("main") << "edMainDB"
                              << "btnMainBrowse";
        QTest::newRow("export") << "edExportDB"
                                << "btnExportBrowse";
    }
    void settingsFocusRedirection()
    {
        QFETCH(QString, edit);
        QFETCH(QString, button);
        TWorkstation ws;
        ws.Info();
        TSetSettingsForm form;
        QVERIFY(Activate(&form));
        // The focus is moved away first, so the click is what brings it to the button.
        Button(&form, "btnCancel")->setFocus();
        QLineEdit* e = Edit(&form, edit.toLatin1());
        QVERIFY(!(e->focusPolicy() & Qt::TabFocus));
        QTest::mouseClick(e, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget()->objectName(), button);
    }

    void settingsCaptions()
    {
        TWorkstation ws;
        ws.Info();
        TSetSettingsForm form;
        // The two spaces after "данных" and the spaces inside the quotes are part of the expected
        // captions.
        const QList<std::pair<const char*, QString>> captions = {
            {"Label1", "База данных  \" АИС VELTA \" : "},
            {"Label2", "База данных  \" ПОЛИКЛИНИКА \" : "},
            {"Label3", "\" ИМПОРТ \" : "},
            {"Label6", "\" ЭКСПОРТ \" : "},
        };
        for (const auto& [name, text] : captions)
            QCOMPARE(Child<QLabel>(&form, name)->text(), text);
        QCOMPARE(Button(&form, "btnOK")->text(), QString("F6 - Сохранить"));
        QCOMPARE(Button(&form, "btnCancel")->text(), QString("ESC - Отмена"));
        QCOMPARE(Button(&form, "Button1")->text(), QString("[2] - Найти..."));
    }

    // --- small dialogs --------------------------------------------------------------

    void aboutShowsWhereTheFilesAre()
    {
        // lblFiles shows the settings file and, as the exchange log folder, the workstation root.
        TWorkstation ws;
        ws.Info();
        TfmAbout about;
        QCOMPARE(Child<QLabel>(&about, "lblFiles")->text(),
                 QString("Файл настроек:\n%1\nПапка журнала обмена:\n%2").arg(ws.SettingsFile(), ws.Root()));
    }

    // Repeated ShowWait(true) calls reuse one fmWait window and replace its text. One
    // ShowWait(false) removes the window and the wait cursor, even after two shows.
    void waitWindowIsSingle()
    {
        auto waitWindows = [] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                n += w->objectName() == "fmWait";
            return n;
        };
        ShowWait(true, "Подготовка отчета");
        ShowWait(true, "Подготовка второго отчета");
        QCOMPARE(waitWindows(), 1);
        QCOMPARE(CurrentWait()->Text(), QString("Подготовка второго отчета"));
        QVERIFY(CurrentWait()->isVisible());
        QVERIFY(CurrentWait()->width() <= 600);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        ShowWait(false);
        QCOMPARE(waitWindows(), 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // A second ShowWait(false) with nothing shown must leave no override cursor.
        ShowWait(false); // no window: only the cursor
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void longWaitTextWraps()
    {
        // Ten repetitions make a long text. The width stays capped at 600 px, so the text has to
        // wrap and the window grows taller.
        ShowWait(true, QString("Очень длинный текст ожидания ").repeated(10));
        QVERIFY(CurrentWait()->width() <= 600);
        QVERIFY(CurrentWait()->height() > 2 * 19);
        ShowWait(false);
    }

    void exportQuestionPicker_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("click") << true;
        QTest::newRow("focus") << false;
    }
    // The custom date counts as chosen once the picker gets a mouse click or keyboard focus.
    void exportQuestionPicker()
    {
        QFETCH(bool, byMouse);
        TfmExportParams form;
        QVERIFY(Activate(&form));
        QVERIFY(!form.CustomDateChosen());
        auto picker = Child<QDateTimeEdit>(&form, "edCustomExportDate");
        if (byMouse)
            QTest::mouseClick(picker, Qt::LeftButton);
        else
            picker->setFocus(Qt::TabFocusReason);
        QVERIFY(form.CustomDateChosen());
    }

    // The picker shows the date only; the time of day of its value stays.
    void exportQuestionKeepsTimeOfDay()
    {
        TfmExportParams form;
        QVERIFY(Activate(&form));
        // The form starts with this fixed date and time.
        QCOMPARE(form.CustomDateTime(), QDateTime(QDate(2005, 5, 25), QTime(11, 17, 54)));
        auto picker = Child<QDateTimeEdit>(&form, "edCustomExportDate");
        QVERIFY(!picker->displayFormat().contains('h'));
        picker->setFocus();
        // The long display format may start with the weekday, so the day-of-month section is
        // looked up by type rather than assumed to be first.
        int day = 0; // the long format names the weekday first; step the day of the month
        for (int i = 0; i < picker->sectionCount(); ++i)
            if (picker->sectionAt(i) == QDateTimeEdit::DaySection)
                day = i;
        picker->setCurrentSectionIndex(day);
        // Up on the day section steps 25 May to 26 May, and 11:17:54 stays.
        QTest::keyClick(picker, Qt::Key_Up);
        QCOMPARE(form.CustomDateTime(), QDateTime(QDate(2005, 5, 26), QTime(11, 17, 54)));
        // A calendar pick replaces only the date; the time of day is kept.
        emit picker->calendarWidget()->clicked(QDate(2006, 1, 31)); // a day picked in the calendar
        QCOMPARE(form.CustomDateTime(), QDateTime(QDate(2006, 1, 31), QTime(11, 17, 54)));
    }
    // Each window goes while a field has the focus; nothing reaches its handlers then.
    void windowsCloseWithTheFocusInAField()
    {
        TWorkstation ws;
        AddOperator(ws);
        ws.Info();
        auto login = std::make_unique<TLoginForm>();
        login->show();
        QVERIFY(Activate(login.get()));
        Edit(login.get(), "edPassword")->setFocus();
        // Two characters are typed so the password field holds unsaved input when its form is
        // destroyed.
        TypeText(Edit(login.get(), "edPassword"), "12");
        login.reset();
        auto settings = std::make_unique<TSetSettingsForm>();
        settings->show();
        QVERIFY(Activate(settings.get()));
        settings->findChild<QLineEdit*>()->setFocus();
        settings.reset();
        QCOMPARE(AskedTexts(), QStringList());
    }
};

int main(int argc, char** argv)
{
    // The application object is built before InitEnvironment. QTest::qExec then runs each private
    // slot, calling init before each one.
    TVeltaApplication app(argc, argv);
    TestSupport::InitEnvironment();
    TestLoginSettings tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_login_settings.moc"
