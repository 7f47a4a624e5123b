/*
 * Implements the run-wide settings object on top of its INI file. The constructor reads the export
 * table list; the storage locations come from the alias registry and the settings file; the
 * start-up checks report through dialogs. CheckAliases adds the two alias sections when they are
 * absent; for a missing section AliasPath reads as empty, which CheckLocations turns into "/". The
 * hooks in Hooks stand for the settings window and the first-run imports, and the global pointer
 * set by SetAppInfo makes the object reachable as AppInfo().
 */
#include "app/Unit_GlobalObjects.h"
#include "app/Unit_Dialogs.h"
#include "app/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

const char* const kAppTitle = "АИС VELTA (подсистема сбора анкетных данных)";

namespace {
// Stored but not deleted here; AppInfo() returns null until SetAppInfo is called.
TAppInfo* g_appInfo = nullptr;

// Appended after the section's own keys, both in the constructor and in EnsureExportTableSection,
// so these tables are in the list even when the section is empty or absent.
const char* const kFixedExportTables[] = {"Brigade", "Brighsp", "Diagnosis", "Doctype", "Hospital", "Hosptype",
                                          "Medpreparat", "Medprepgroup", "Operator", "Region", "Workstation"};

// Gives the absolute folder of a file with a trailing slash. For "data/app.ini" that is the
// current directory's absolute path followed by "/data/".
QString FolderOf(const QString& file) { return TAppInfo::IncludeTrailingSlash(QFileInfo(file).absolutePath()); }
}

TAppInfo* AppInfo() { return g_appInfo; }
void SetAppInfo(TAppInfo* info) { g_appInfo = info; }

TAppInfo::TAppInfo(const TFileLocations& where) : TAppInfo(where.SettingsFile, where.AliasFile, where.LogFolder) {}

TAppInfo::TAppInfo(const QString& settingsFile, const QString& aliasFile, const QString& logFolder)
    : TIniFile(settingsFile),
      m_aliases(aliasFile.isEmpty() ? FolderOf(settingsFile) + "aliases.ini" : aliasFile),
      m_logFolder(logFolder.isEmpty() ? FolderOf(settingsFile) : IncludeTrailingSlash(logFolder))
{
    // The list is made of the section's key names; the values stored under them (such as "1") are
    // not read here.
    m_exportTableList = ReadSection("Workstation-To-Server Replicated Tables");
    for (const char* name : kFixedExportTables)
        m_exportTableList << QString::fromLatin1(name);
}

const QStringList& TAppInfo::DefaultExportTables()
{
    // The register, the questionnaires and their diagnoses, the deletions: what the
    // workstation writes and the centre needs. The reference books follow by themselves.
    static const QStringList tables{"Person", "Address", "City", "Street", "Post", "RegistrationArea", "Document",
                                    "PrimaryInspection", "ScriningCard", "PrimDiag", "MapDiag", "DeletedDocument"};
    return tables;
}

bool TAppInfo::EnsureExportTableSection()
{
    const QString section = "Workstation-To-Server Replicated Tables";
    if (SectionExists(section))
        return false;
    for (const QString& table : DefaultExportTables())
        WriteString(section, table, "1");
    // Rebuilt exactly as the constructor builds it, so the newly written section takes effect
    // without a new TAppInfo.
    m_exportTableList = ReadSection(section);
    for (const char* name : kFixedExportTables)
        m_exportTableList << QString::fromLatin1(name);
    return true;
}

QString TAppInfo::IncludeTrailingSlash(const QString& path)
{
    // Adds a slash only when one is missing: "C:/db" gives "C:/db/", "C:/db/" comes back unchanged
    // and "" gives "/".
    return path.endsWith('/') ? path : path + '/';
}

void TAppInfo::CheckAliases()
{
    if (!m_aliases.IsAlias(MainAlias))
        m_aliases.AddStandardAlias(MainAlias, QString(), "PARADOX");
    if (!m_aliases.IsAlias(PolyAlias))
        m_aliases.AddStandardAlias(PolyAlias, QString(), "DBASE");
}

bool TAppInfo::LocationsValid() const
{
    // "/" is what IncludeTrailingSlash makes of an empty setting, so here it marks a location as
    // unset.
    const auto set = [](const QString& p) { return p != "/"; };
    // Only a server may leave the main and poly locations unset; every workstation needs import
    // and export folders.
    if (!((set(m_mainDBPath) && set(m_polyDBPath)) || IsServer()))
        return false;
    if (!set(m_importDBPath) || !set(m_exportDBPath))
        return false;
    // On a server, an unset main or poly path is still "/" at this point, and it is tested as a
    // folder like the others.
    for (const QString& p : {m_mainDBPath, m_polyDBPath, m_importDBPath, m_exportDBPath})
        if (!QFileInfo(p).isDir())
            return false;
    return true;
}

bool TAppInfo::CheckLocations()
{
    m_mainDBPath = IncludeTrailingSlash(m_aliases.AliasPath(MainAlias));
    m_polyDBPath = IncludeTrailingSlash(m_aliases.AliasPath(PolyAlias));
    // The import and export folders live in the "Settings" section of the settings file; the main
    // and poly folders live in the alias registry.
    m_importDBPath = IncludeTrailingSlash(ReadString("Settings", ImportKey, QString()));
    m_exportDBPath = IncludeTrailingSlash(ReadString("Settings", ExportKey, QString()));
    // Valid paths are written back at once, so the stored forms end in a trailing slash.
    if (LocationsValid()) {
        SaveLocations();
        return true;
    }
    TDialogs::Error("Отсутствует или неверна информация о расположении Баз Данных. После нажатия кнопки ОК "
                    "появиться окно для настройки.");
    // An unset hook counts as a cancelled settings window. After a confirmed window, the paths
    // held at that moment are saved without another LocationsValid check.
    if (!Hooks.RunSettings || !Hooks.RunSettings()) {
        TDialogs::Error("Без указания Баз Данных дальнейшее выполнение программы невозможно!");
        return false;
    }
    SaveLocations();
    return true;
}

void TAppInfo::SaveLocations()
{
    // A failure while writing the aliases is kept, so the import and export keys are still
    // written; it is thrown again at the end.
    std::exception_ptr aliasFailure;
    try {
        // Each alias keeps its other parameters and only its PATH line is replaced. For example,
        // {"PATH=/old/", "DEFAULT DRIVER=PARADOX"} becomes {"PATH=/new/", "DEFAULT
        // DRIVER=PARADOX"}.
        for (const auto& [alias, path] : {std::pair{MainAlias, m_mainDBPath}, std::pair{PolyAlias, m_polyDBPath}}) {
            QStringList params;
            m_aliases.GetAliasParams(alias, params);
            bool replaced = false;
            // Key names compare case-insensitively, so a "path=..." line is replaced too; when no
            // line matches, a PATH line is appended.
            for (QString& line : params)
                if (line.section('=', 0, 0).compare("PATH", Qt::CaseInsensitive) == 0) {
                    line = "PATH=" + path;
                    replaced = true;
                }
            if (!replaced)
                params << "PATH=" + path;
            m_aliases.ModifyAlias(alias, params);
        }
    } catch (...) {
        aliasFailure = std::current_exception();
    }
    m_aliases.SaveConfigFile();
    WriteString("Settings", ImportKey, m_importDBPath);
    WriteString("Settings", ExportKey, m_exportDBPath);
    if (aliasFailure)
        std::rethrow_exception(aliasFailure);
}

bool TAppInfo::RunFirstRunImport(const std::function<bool()>& hook)
{
    // An unset hook gives false without being called. A std::exception thrown by the hook counts
    // as a failure; other exception types pass through.
    bool ok = false;
    try {
        ok = hook && hook();
    } catch (const std::exception&) {
        ok = false;
    }
    // Every failure, whether thrown or returned, shows the same error box.
    if (!ok)
        TDialogs::Error("Ошибка первого запуска приложения. \r\nДальнейшее выполнение приложения не возможно. "
                        "\r\nОбратитесь к разработчику.");
    return ok;
}

bool TAppInfo::CheckFirstRun()
{
    // Each count opens and closes its own read-only connection to the main database; a query that
    // returns no row counts as 0.
    const auto count = [this](const QString& sql) {
        TScopedConnection c("velta_firstrun", MainDatabaseFile(), TDatabase::ReadOnly);
        QSqlQuery q(c.Db());
        TDatabase::Exec(q, sql);
        return q.next() ? q.value(0).toInt() : 0;
    };
    try {
        // The Operator table must exist before it can be counted, and its absence ends the
        // start-up.
        if (!TDatabase::HasWorkstationTable(MainDatabaseFile(), "Operator")) {
            TDialogs::Error("Отсутствует таблица с данными об операторах. \r\nДальнейшее выполнение приложения не "
                            "возможно. \r\nОбратитесь к разработчику.");
            return false;
        }
        // With no operators, the script import runs first; the MedPreparat check that follows asks
        // for the server import when that table is empty.
        if (count("select count(UserGID) from operator") == 0) {
            TDialogs::Warning("Обнаружен первый запуск приложения. Необходимо \r\nвнести информацию об операторах. "
                              "После нажатия \r\nкнопки ОК выполните это действие.");
            if (!RunFirstRunImport(Hooks.RunScriptImport))
                return false;
        }
        if (count("select count(MprGID) from MedPreparat") == 0) {
            TDialogs::Warning("Обнаружен первый запуск приложения. Необходимо \r\nвнести информацию справочников. "
                              "После нажатия \r\nкнопки ОК выполните это действие.");
            if (!RunFirstRunImport(Hooks.RunServerImport))
                return false;
        }
    } catch (const std::exception& e) {
        // A damaged database: the start-up cannot go on.
        ShowExceptionMessage(e);
        return false;
    }
    return true;
}

void ShowExceptionMessage(const std::exception& e)
{
    TDialogs::Error(ExceptionText(e));
}

QVariant NormalizeValue(const QVariant& value)
{
    if (value.isNull())
        return value;
    // Trimmed before upper-casing (the same result, as no letter becomes a blank): text that is
    // already upper case and trimmed, as most of a registry is, is then never copied.
    const QString s = value.toString();
    const auto blankOrControl = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    // The indexes bound the text that is kept. For "  abc\t", b stops at 2 and e at 5, so "abc" is
    // taken and becomes "ABC".
    qsizetype b = 0, e = s.size();
    while (b < e && blankOrControl(s[b]))
        ++b;
    while (e > b && blankOrControl(s[e - 1]))
        --e;
    return QVariant(s.mid(b, e - b).toUpper());
}
