/*
 * Runs the checks that come before the workstation's main window, reaching the operator only
 * through TDialogs and the TStartupWindows hooks. RunStartup calls them in order: aliases and
 * locations, the first-run checks on the workstation database, then the title, the login, the data
 * module and the main window. A failed check ends the run with 1 before any later step. An unset
 * settings, import or login hook counts as refused, while an unset title or main-window hook is
 * skipped.
 */
#include "main/Unit_Startup.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_AppInfo.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_Database.h"
#include <QSqlQuery>
#include <memory>

namespace {
// An unset hook, a false result and an exception all give the same single error box and false; the
// exception's own text is not shown.
bool RunFirstRunImport(const std::function<bool()>& hook)
{
    bool ok = false;
    try {
        ok = hook && hook();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok)
        TDialogs::Error("Ошибка первого запуска приложения. \r\nДальнейшее выполнение приложения не возможно. "
                        "\r\nОбратитесь к разработчику.");
    return ok;
}
} // namespace

bool CheckLocations(TAppInfo& info, const TStartupWindows& windows)
{
    if (info.ReadLocations())
        return true;
    TDialogs::Error("Отсутствует или неверна информация о расположении Баз Данных. После нажатия кнопки ОК "
                    "появиться окно для настройки.");
    if (!windows.RunSettings || !windows.RunSettings()) {
        TDialogs::Error("Без указания Баз Данных дальнейшее выполнение программы невозможно!");
        return false;
    }
    // Saved only after the settings window was confirmed, so a cancelled window leaves the stored
    // locations as they were.
    info.SaveLocations();
    return true;
}

bool CheckFirstRun(TAppInfo& info, const TStartupWindows& windows)
{
    const QString file = info.MainDatabaseFile();
    // Each count opens its own read-only connection that lives only for the lambda's scope, so
    // none is held while an import hook writes to the same file. A query with no row counts as 0.
    const auto count = [&file](const QString& sql) {
        TScopedConnection c("velta_firstrun", file, TDatabase::ReadOnly);
        QSqlQuery q(c.Db());
        TDatabase::Exec(q, sql);
        return q.next() ? q.value(0).toInt() : 0;
    };
    try {
        if (!TDatabase::HasWorkstationTable(file, "Operator")) {
            TDialogs::Error("Отсутствует таблица с данными об операторах. \r\nДальнейшее выполнение приложения не "
                            "возможно. \r\nОбратитесь к разработчику.");
            return false;
        }
        // Operators are checked first, and MedPreparat is counted only after the script import has
        // run.
        if (count("select count(UserGID) from operator") == 0) {
            TDialogs::Warning("Обнаружен первый запуск приложения. Необходимо \r\nвнести информацию об операторах. "
                              "После нажатия \r\nкнопки ОК выполните это действие.");
            if (!RunFirstRunImport(windows.RunScriptImport))
                return false;
        }
        if (count("select count(MprGID) from MedPreparat") == 0) {
            TDialogs::Warning("Обнаружен первый запуск приложения. Необходимо \r\nвнести информацию справочников. "
                              "После нажатия \r\nкнопки ОК выполните это действие.");
            if (!RunFirstRunImport(windows.RunServerImport))
                return false;
        }
    } catch (const std::exception& e) {
        // A damaged database: the start-up cannot go on.
        ShowExceptionMessage(e);
        return false;
    }
    return true;
}

int RunStartup(TAppInfo& info, const TStartupWindows& windows)
{
    try {
        info.CheckAliases();
        if (!CheckLocations(info, windows))
            return 1;
    } catch (const std::exception& e) {
        // The settings file or the alias registry cannot be written.
        ShowExceptionMessage(e);
        return 1;
    }
    if (!CheckFirstRun(info, windows))
        return 1;
    TDialogs::SetTitle(QString::fromUtf8(kAppTitle));
    if (windows.SetTitle)
        windows.SetTitle();

    if (!windows.ShowLogin || !windows.ShowLogin())
        return 0;

    std::unique_ptr<TDM> dm;
    try {
        // The data module is made only after a successful login; if it cannot be made the login
        // window is closed before the error is shown.
        dm = std::make_unique<TDM>(info);
    } catch (const std::exception& e) {
        if (windows.CloseLogin)
            windows.CloseLogin();
        ShowExceptionMessage(e);
        return 1;
    }
    // With no main window the login window is still closed, and the run ends with 0.
    if (windows.RunMainWindow)
        windows.RunMainWindow(*dm);
    else if (windows.CloseLogin)
        windows.CloseLogin();
    return 0;
}
