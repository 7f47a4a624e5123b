// The settings file, the alias registry, the location and first-run checks, and the
// start-up sequence.
#include "TestSupport.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_FileLocations.h"
#include "main/Unit_Startup.h"
#include "data/Unit_DataModule.h"
#include <QDir>
#include <QFile>
#include <optional>

using TestSupport::AskedTexts;
using TestSupport::TWorkstation;

namespace {
// Opening with WriteOnly replaces any earlier content. A failed open marks the test as failed
// through QVERIFY, which returns from this helper only, so the caller goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// A file that cannot be opened reads as an empty array, so a missing file and an empty one look
// the same to the checks.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Sets environment variables for one test and puts the old values back.
class TEnvironment {
public:
    // Keep runs before the change so that the value in force beforehand is what the destructor
    // puts back.
    void Set(const char* name, const QByteArray& value)
    {
        Keep(name);
        qputenv(name, value);
    }
    void Unset(const char* name)
    {
        Keep(name);
        qunsetenv(name);
    }
    // Walks the saved entries in the order they were taken. An entry with a value is set again;
    // one saved as unset is removed rather than set to an empty value.
    ~TEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            value ? qputenv(name, *value) : qunsetenv(name);
    }

private:
    // qEnvironmentVariableIsSet tells an unset variable from one set to an empty value, so the two
    // are restored differently. Only the name pointer is stored, so names must outlive the object,
    // as string literals do.
    void Keep(const char* name)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

// Text of the first box CheckLocations shows when the database locations are missing or invalid;
// compared word for word with AskedTexts.
const QString kLocationsInvalid = "Отсутствует или неверна информация о расположении Баз Данных. После нажатия "
                                  "кнопки ОК появиться окно для настройки.";
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test slot, so each test sees only the dialog requests it
    // caused itself.
    void init() { TDialogs::ClearAsked(); }

    void iniNamesIgnoreCaseAndJunkLines()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/x.ini";
        // The content has a junk line before any section, a line without '=', a line starting with
        // ';' that does contain '=', and a second header that differs from the first only in case.
        WriteFile(path, "garbage line\n[Settings]\nIsServer=1\nnot a pair\n; comment=1\n[settings]\nLastUser=ИВАНОВ\n");
        TIniFile ini(path);
        // The section and key are looked up in a different case from how they are written in the
        // file.
        QCOMPARE(ini.ReadBool("SETTINGS", "isserver", false), true);
        QCOMPARE(ini.ReadString("Settings", "lastuser", ""), QString("ИВАНОВ"));
        // The keys come back in their written spelling and from both headers, while the ';' line
        // and "not a pair" are not keys.
        QCOMPARE(ini.ReadSection("settings"), QStringList({"IsServer", "LastUser"}));
        // A key that is absent yields the default passed in, here -1.
        QCOMPARE(ini.ReadInteger("Settings", "Missing", -1), -1);
        // The write goes through a mixed-case section and key, and the check below reads it back
        // under the file's usual case.
        ini.WriteInteger("sEttings", "LASTHSPGID", 7);
        // Every write is on disk at once, and other lines survive it.
        TIniFile again(path);
        // A new TIniFile reads the file afresh, so this shows the value reached the disk and is
        // not merely held in the first object.
        QCOMPARE(again.ReadInteger("Settings", "LastHspGID", -1), 7);
        // Rewriting the file keeps lines the parser skipped.
        QVERIFY(ReadFile(path).contains("garbage line"));
        QCOMPARE(again.ReadSections().size(), 2);
    }

    void iniFileErrorsAreClear()
    {
        QTemporaryDir dir;
        // A folder named like a settings file, so the path exists but cannot be read as one.
        QDir(dir.path()).mkdir("dir.ini");
        try {
            // The constructor reads the file at once, so a path that cannot be read fails here
            // rather than at the first ReadString.
            TIniFile ini(dir.path() + "/dir.ini");
            QFAIL("a folder read as a settings file");
        } catch (const EFileError& e) {
            QVERIFY(e.Message().startsWith("Не удаётся прочитать файл настроек"));
        }
        // A plain file named "blocker" makes blocker/velta.ini impossible to create, since its
        // parent folder can never be made.
        WriteFile(dir.path() + "/blocker", "x");
        // Constructing for a file that does not exist is accepted; only the write below reports
        // the failure.
        TIniFile ini(dir.path() + "/blocker/velta.ini");
        try {
            ini.WriteString("Settings", "A", "1");
            QFAIL("write into a missing folder reported success");
        } catch (const EFileError& e) {
            QVERIFY(e.Message().startsWith("Не удаётся записать файл настроек"));
        }
    }

    // A program folder that can be written is portable; one that cannot (also for root: a
    // path under /proc, a "folder" that is a file, or a probe that says no) keeps its files
    // in the XDG folders.
    void fileLocations_data()
    {
        QTest::addColumn<QString>("exe"); // relative to the test's folder unless absolute
        QTest::addColumn<int>("probe");   // -1 the real probe, 0 or 1 its answer
        QTest::addColumn<bool>("portable");
        QTest::newRow("writable program folder") << "bin/velta" << -1 << true;
        // A program folder that does not exist yet still counts as writable and therefore
        // portable.
        QTest::newRow("program folder not made yet") << "new/bin/velta" << -1 << true;
        // Not writable even when the tests run as root.
        QTest::newRow("folder under /proc") << "/proc/velta-test/velta" << -1 << false;
        QTest::newRow("parent is a file") << "blocker/velta" << -1 << false;
        // The probe is overridden to answer no, so a folder that really is writable is still
        // treated as not portable.
        QTest::newRow("probe refuses") << "bin/velta" << 0 << false;
    }
    void fileLocations()
    {
        QFETCH(QString, exe);
        QFETCH(int, probe);
        QFETCH(bool, portable);
        QTemporaryDir dir;
        // Creates the writable bin folder used by two rows; "new/bin" is deliberately left
        // uncreated.
        QDir(dir.path()).mkpath("bin");
        WriteFile(dir.path() + "/blocker", "a file, not a folder");
        TEnvironment env;
        // Both XDG variables point into the temporary folder, so the non-portable rows never touch
        // the real user's folders. TEnvironment puts the old values back when the test ends.
        env.Set("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        env.Set("XDG_STATE_HOME", (dir.path() + "/state").toUtf8());
        // Absolute rows such as the /proc one are used as they are; the others are placed under
        // the temporary folder.
        const QString exePath = exe.startsWith('/') ? exe : dir.path() + "/" + exe;
        // A probe of -1 uses the one-argument For with the real writability check. Otherwise a
        // lambda answers probe == 1 for every path it is asked about.
        const TFileLocations where = probe < 0
                                         ? TFileLocations::For(exePath)
                                         : TFileLocations::For(exePath, [&](const QString&) { return probe == 1; });
        QCOMPARE(where.Portable, portable);
        const QString exeFolder = QFileInfo(exePath).absolutePath() + "/";
        if (portable) {
            // Portable files sit beside the program. For example, dir/bin/velta gives
            // dir/bin/velta.ini, dir/bin/aliases.ini and the log folder dir/bin/ with its trailing
            // slash.
            QCOMPARE(where.SettingsFile, exePath + ".ini");
            QCOMPARE(where.AliasFile, exeFolder + "aliases.ini");
            QCOMPARE(where.LogFolder, exeFolder);
        } else {
            // Non-portable files go to XDG_CONFIG_HOME/velta and the logs to
            // XDG_STATE_HOME/velta/, again with a trailing slash on the folder.
            QCOMPARE(where.SettingsFile, dir.path() + "/config/velta/velta.ini");
            QCOMPARE(where.AliasFile, dir.path() + "/config/velta/aliases.ini");
            QCOMPARE(where.LogFolder, dir.path() + "/state/velta/");
        }
        // The settings object uses what was decided; saving makes the folders it needs.
        TAppInfo info(where);
        QCOMPARE(info.FileName(), where.SettingsFile);
        QCOMPARE(info.LogFolder(), where.LogFolder);
        // The config folder under the temporary folder does not exist beforehand, so both files
        // appearing shows that CheckAliases and SaveLocations create the folders they need.
        if (!portable) {
            info.CheckAliases();
            info.SaveLocations();
            QVERIFY(QFileInfo(where.SettingsFile).isFile());
            QVERIFY(QFileInfo(where.AliasFile).isFile());
        }
    }

    // Without XDG_CONFIG_HOME and XDG_STATE_HOME (or with relative ones, which do not count)
    // the files go under the home folder.
    void fileLocationsDefaultToHome_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("unset") << false;
        QTest::newRow("relative values") << true;
    }
    void fileLocationsDefaultToHome()
    {
        QFETCH(bool, relative);
        QTemporaryDir home;
        TEnvironment env;
        // HOME points at a temporary folder, so the default paths can be compared exactly and the
        // real home is left alone.
        env.Set("HOME", home.path().toUtf8());
        if (relative) {
            // Relative XDG values must be ignored, giving the same paths as when they are unset.
            env.Set("XDG_CONFIG_HOME", "config");
            env.Set("XDG_STATE_HOME", "state");
        } else {
            env.Unset("XDG_CONFIG_HOME");
            env.Unset("XDG_STATE_HOME");
        }
        // A program under /proc is never portable, so the real probe sends the files to the
        // per-user folders.
        const TFileLocations where = TFileLocations::For("/proc/velta-test/velta");
        // With no usable XDG values, the files go to HOME/.config/velta and the logs to
        // HOME/.local/state/velta/.
        QCOMPARE(where.SettingsFile, home.path() + "/.config/velta/velta.ini");
        QCOMPARE(where.LogFolder, home.path() + "/.local/state/velta/");
        // The proposed database folder is built from HOME alone, for example HOME/velta/main/ for
        // "main", whatever the XDG values are.
        QCOMPARE(TFileLocations::ProposedFolder("main"), home.path() + "/velta/main/");
    }

    void exportTableList()
    {
        TWorkstation ws(false, false);
        // Person has an empty value and Address a value of 1; both must still be listed.
        WriteFile(ws.SettingsFile(), "[Workstation-To-Server Replicated Tables]\nPerson=\nAddress=1\n");
        TAppInfo info(ws.SettingsFile(), ws.AliasFile());
        // The keys from the file come first, in file order, followed by the fixed list of tables.
        QCOMPARE(info.ExportTableList(),
                 QStringList({"Person", "Address", "Brigade", "Brighsp", "Diagnosis", "Doctype", "Hospital", "Hosptype",
                              "Medpreparat", "Medprepgroup", "Operator", "Region", "Workstation"}));
        // A freshly built TAppInfo starts logged out.
        QCOMPARE(info.LoggedIn, false);
    }

    void freshMachineOpensSettingsWindow()
    {
        TStartupWindows startup;
        TWorkstation ws(false, false);
        TAppInfo info(ws.SettingsFile(), ws.AliasFile());
        // On a fresh machine CheckAliases creates both aliases with an empty PATH: MAIN with the
        // PARADOX driver and POLY with DBASE.
        info.CheckAliases();
        QStringList params;
        info.Aliases().GetAliasParams("AIS_VELTA_MAIN", params);
        QCOMPARE(params, QStringList({"PATH=", "DEFAULT DRIVER=PARADOX"}));
        params.clear();
        // The alias name is given in lower case and is still found.
        info.Aliases().GetAliasParams("ais_velta_poly", params);
        QCOMPARE(params, QStringList({"PATH=", "DEFAULT DRIVER=DBASE"}));

        int settingsRuns = 0;
        // Stands in for a settings window that the user closes without confirming.
        startup.RunSettings = [&] {
            ++settingsRuns;
            return false;
        };
        // CheckLocations opens the window exactly once, then gives up with two boxes: the
        // invalid-locations notice and the box saying the program cannot continue.
        QCOMPARE(CheckLocations(info, startup), false);
        QCOMPARE(settingsRuns, 1);
        QCOMPARE(AskedTexts(), QStringList({kLocationsInvalid,
                                            "Без указания Баз Данных дальнейшее выполнение программы невозможно!"}));
        // The empty alias path comes back as "/", which is the trailing slash added to an empty
        // text.
        QCOMPARE(info.MainDBPath(), QString("/"));
        // The first box is shown as an error.
        QCOMPARE(TDialogs::Asked().first().type, TBoxType::Error);
    }

    void settingsWindowConfirmedSavesLocations()
    {
        TStartupWindows startup;
        TWorkstation ws(false, false);
        TAppInfo info(ws.SettingsFile(), ws.AliasFile());
        info.CheckAliases();
        // Stands in for a confirmed settings window. It sets all four paths, saves them and
        // returns true.
        startup.RunSettings = [&] {
            // The window stores the texts as typed, without a trailing slash.
            info.SetMainDBPath(ws.Root() + "main");
            info.SetPolyDBPath(ws.PolyFolder());
            info.SetImportDBPath(ws.ImportFolder());
            info.SetExportDBPath(ws.ExportFolder());
            info.SaveLocations();
            return true;
        };
        QVERIFY(CheckLocations(info, startup));
        // The alias keeps the main path exactly as it was typed, without a trailing slash.
        QCOMPARE(info.Aliases().AliasPath("AIS_VELTA_MAIN"), ws.Root() + "main");
        // The export path is stored in the settings file under Settings/AIS_VELTA_EXPORT, not in
        // the alias registry.
        QCOMPARE(info.ReadString("Settings", "AIS_VELTA_EXPORT", ""), ws.ExportFolder());
        // The next start adds the slash and finds everything valid.
        TDialogs::ClearAsked();
        // A second TAppInfo reads both files again, as the next start of the program would.
        TAppInfo next(ws.SettingsFile(), ws.AliasFile());
        QVERIFY(CheckLocations(next, startup));
        // On reading, the stored path gains its trailing slash and so matches MainFolder.
        QCOMPARE(next.MainDBPath(), ws.MainFolder());
        QVERIFY(TDialogs::Asked().isEmpty());
    }

    void locationRules_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("poly");
        QTest::addColumn<bool>("valid");
        // For a workstation, both database paths must be set and must point to existing folders.
        QTest::newRow("all set") << false << "main"
                                 << "poly" << true;
        // An empty POLY path makes the locations invalid for a workstation.
        QTest::newRow("poly unset") << false << "main"
                                    << "" << false;
        // A path that is set but names a folder that does not exist is invalid.
        QTest::newRow("missing folder") << false << "main"
                                        << "nowhere" << false;
        // A server accepts empty database paths.
        QTest::newRow("server, databases unset") << true << ""
                                                 << "" << true;
        // A server still rejects a path that is set but missing on disk.
        QTest::newRow("server, missing folder") << true << "nowhere"
                                                << "" << false;
    }
    void locationRules()
    {
        TStartupWindows startup;
        QFETCH(bool, server);
        QFETCH(QString, main);
        QFETCH(QString, poly);
        QFETCH(bool, valid);
        TWorkstation ws(true, false);
        TAliasRegistry aliases(ws.AliasFile());
        // An empty row value writes a bare "PATH=". Any other value becomes an absolute path under
        // the workstation's root.
        aliases.ModifyAlias("AIS_VELTA_MAIN", {"PATH=" + (main.isEmpty() ? QString() : ws.Root() + main)});
        aliases.ModifyAlias("AIS_VELTA_POLY", {"PATH=" + (poly.isEmpty() ? QString() : ws.Root() + poly)});
        // Built after the aliases were rewritten, so it reads the values this row chose.
        TAppInfo info(ws.SettingsFile(), ws.AliasFile());
        info.WriteBool("Settings", "IsServer", server);
        QCOMPARE(CheckLocations(info, startup), valid);
        // An invalid result always comes with at least one box, and a valid one with none.
        QCOMPARE(TDialogs::Asked().isEmpty(), valid);
    }

    void firstRunChecks_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("importsSucceed");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("ok");
        const QString noOperators = "Обнаружен первый запуск приложения. Необходимо \r\nвнести информацию об "
                                    "операторах. После нажатия \r\nкнопки ОК выполните это действие.";
        const QString noMedicines = "Обнаружен первый запуск приложения. Необходимо \r\nвнести информацию "
                                    "справочников. После нажатия \r\nкнопки ОК выполните это действие.";
        const QString failed = "Ошибка первого запуска приложения. \r\nДальнейшее выполнение приложения не "
                               "возможно. \r\nОбратитесь к разработчику.";
        const QString noTable = "Отсутствует таблица с данными об операторах. \r\nДальнейшее выполнение "
                                "приложения не возможно. \r\nОбратитесь к разработчику.";
        // Both tables already have rows, so no box is shown and the imports are never needed.
        QTest::newRow("ready") << "operators,medicines" << false << QStringList() << true;
        QTest::newRow("only medicines missing") << "operators" << true << QStringList{noMedicines} << true;
        // Only an operator without a UserGID is inserted, and that counts as no operator at all.
        // With the imports unavailable, the notice is followed by the failure box.
        QTest::newRow("empty UserGID counts as none")
            << "blankoperator,medicines" << false << QStringList{noOperators, failed} << false;
        QTest::newRow("import not available") << "medicines" << false << QStringList{noOperators, failed} << false;
        // Both tables are empty and both imports succeed, so the result is two notices and a
        // successful check.
        QTest::newRow("both imported") << "" << true << QStringList{noOperators, noMedicines} << true;
        // Here the second TWorkstation argument is false, and the check stops at the box about the
        // missing operator table.
        QTest::newRow("no database") << "nodb" << true << QStringList{noTable} << false;
    }
    void firstRunChecks()
    {
        TStartupWindows startup;
        QFETCH(QString, fixture);
        QFETCH(bool, importsSucceed);
        QFETCH(QStringList, boxes);
        QFETCH(bool, ok);
        // The second argument is false only for the "nodb" row.
        TWorkstation ws(true, fixture != "nodb");
        // contains() matches substrings, but "blankoperator" has no trailing 's', so that row does
        // not also get a complete operator.
        if (fixture.contains("operators"))
            ws.Exec("insert into Operator(WstGID, UserGID, UserName, UserHash, UserLevel) values(1, 1, 'A', '0', 1)");
        if (fixture.contains("blankoperator"))
            ws.Exec("insert into Operator(WstGID, UserName) values(1, 'A')");
        if (fixture.contains("medicines"))
            ws.Exec("insert into MedPreparat(MprGID, MprName1) values(1, 'ЭНАЛАПРИЛ')");
        TAppInfo& info = ws.Info();
        // When the imports are not meant to succeed, both hooks keep their defaults; the "import
        // not available" row depends on those defaults ending in the failure box.
        if (importsSucceed) {
            startup.RunScriptImport = [] { return true; };
            startup.RunServerImport = [] { return true; };
        }
        // Clears whatever preparing the workstation recorded, so only the boxes from CheckFirstRun
        // are compared, in order.
        TDialogs::ClearAsked();
        QCOMPARE(CheckFirstRun(info, startup), ok);
        QCOMPARE(AskedTexts(), boxes);
    }

    void damagedDatabaseStopsWithEngineMessage()
    {
        TStartupWindows startup;
        TWorkstation ws(true, false);
        // Overwrites the database file with 4096 bytes of 'x', which SQLite rejects as not being a
        // database.
        WriteFile(ws.DatabaseFile(), QByteArray(4096, 'x'));
        QCOMPARE(CheckFirstRun(ws.Info(), startup), false);
        // Exactly one box, carrying the engine's own message; QVERIFY2 prints that text if the
        // check fails.
        QCOMPARE(TDialogs::Asked().size(), 1);
        QVERIFY2(TDialogs::LastText().contains("not a database"), qPrintable(TDialogs::LastText()));
    }

    void startupEndsInOrder()
    {
        TWorkstation ws;
        ws.Exec("insert into Operator(WstGID, UserGID, UserName, UserHash, UserLevel) values(1, 1, 'A', '0', 1)");
        ws.Exec("insert into MedPreparat(MprGID, MprName1) values(1, 'ЭНАЛАПРИЛ')");
        TAppInfo info(ws.SettingsFile(), ws.AliasFile());
        TStartupWindows w;
        int logins = 0;
        // A login window that is cancelled ends the start-up normally with result 0, after showing
        // the login once and no boxes.
        w.ShowLogin = [&] {
            ++logins;
            return false;
        };
        QCOMPARE(RunStartup(info, w), 0);
        QCOMPARE(TDialogs::LastText(), QString());
        QCOMPARE(logins, 1);
        QVERIFY(TDialogs::Asked().isEmpty());
        // RunStartup sets the application title even when the login is cancelled.
        QCOMPARE(TDialogs::Title(), QString("АИС VELTA (подсистема сбора анкетных данных)"));

        // After a login the data module is made before the main window runs.
        bool sawPatients = false;
        w.ShowLogin = [&] {
            info.LoggedIn = true;
            return true;
        };
        // Inside the main window the data module has its persons open and is the instance DM()
        // returns.
        w.RunMainWindow = [&](TDM& dm) { sawPatients = dm.PersonsOpen() && DM() == &dm; };
        QCOMPARE(RunStartup(info, w), 0);
        QVERIFY(sawPatients);
        // Once RunStartup returns, DM() no longer points at a data module.
        QVERIFY(DM() == nullptr);
    }

    void startupStopsWhenAliasRegistryCannotBeWritten()
    {
        TWorkstation ws(false, false);
        // A folder stands where the alias registry should be, so the registry cannot be read.
        QDir(ws.Root()).mkdir("aliases.ini"); // a folder where the registry should be
        try {
            // The TAppInfo constructor reads the registry, so it throws at once, and the message
            // names the file.
            TAppInfo info(ws.SettingsFile(), ws.AliasFile());
            QFAIL("an unreadable alias registry was accepted");
        } catch (const EFileError& e) {
            QVERIFY(e.Message().contains("aliases.ini"));
        }
        QFile::remove(ws.AliasFile());
        // Removes the blocking folder, so the rest of the test starts from a clean root.
        QDir(ws.Root()).rmdir("aliases.ini");
        // A registry in a folder that does not exist yet is accepted when TAppInfo is built.
        TAppInfo info(ws.SettingsFile(), ws.Root() + "missing/x/aliases.ini");
        // A file named "missing" is created only after construction, so the failure shows up once
        // start-up tries to write the registry.
        WriteFile(ws.Root() + "missing", "file in the way");
        TStartupWindows w;
        w.ShowLogin = [] { return true; };
        // Start-up ends with result 1, and its last box is the settings-file write error.
        QCOMPARE(RunStartup(info, w), 1);
        QVERIFY(TDialogs::LastText().startsWith("Не удаётся записать файл настроек"));
    }
};

VELTA_TEST_MAIN(TestSettings)
#include "test_settings.moc"
