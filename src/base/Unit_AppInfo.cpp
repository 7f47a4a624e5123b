/*
 * Implements the settings object over its INI file without any dialogs. The constructor builds the
 * export table list. ReadLocations resolves the four storage locations from the alias registry and
 * the "Settings" section and only reports whether they are valid. SaveLocations writes the
 * locations back. CheckAliases creates any missing alias section with an empty PATH, which reads
 * back as "/".
 */
#include "base/Unit_AppInfo.h"
#include <QDir>
#include <QFileInfo>

const char* const kAppTitle = "АИС VELTA (подсистема сбора анкетных данных)";

namespace {
// Appended to the exported list after the section's keys, even when the section is missing or
// empty.
const char* const kFixedExportTables[] = {"Brigade",  "Brighsp",  "Diagnosis",   "Doctype",
                                          "Hospital", "Hosptype", "Medpreparat", "Medprepgroup",
                                          "Operator", "Region",   "Workstation"};

QString FolderOf(const QString& file)
{
    return TAppInfo::IncludeTrailingSlash(QFileInfo(file).absolutePath());
}
} // namespace

TAppInfo::TAppInfo(const TFileLocations& where) : TAppInfo(where.SettingsFile, where.AliasFile, where.LogFolder) {}

// An empty alias file name puts "aliases.ini" beside the settings file. An empty log folder means
// the settings file's folder, and a given folder gets a trailing slash.
TAppInfo::TAppInfo(const QString& settingsFile, const QString& aliasFile, const QString& logFolder)
    : TIniFile(settingsFile),
      m_aliases(aliasFile.isEmpty() ? FolderOf(settingsFile) + "aliases.ini" : aliasFile),
      m_logFolder(logFolder.isEmpty() ? FolderOf(settingsFile) : IncludeTrailingSlash(logFolder))
{
    m_exportTableList = ReadSection("Workstation-To-Server Replicated Tables");
    for (const char* name : kFixedExportTables)
        m_exportTableList << QString::fromLatin1(name);
}

const QStringList& TAppInfo::DefaultExportTables()
{
    // The register, the questionnaires and their diagnoses, the deletions: what the
    // workstation writes and the centre needs. The reference books follow by themselves.
    static const QStringList tables{"Person",       "Address",          "City",     "Street",
                                    "Post",         "RegistrationArea", "Document", "PrimaryInspection",
                                    "ScriningCard", "PrimDiag",         "MapDiag",  "DeletedDocument"};
    return tables;
}

bool TAppInfo::EnsureExportTableSection()
{
    const QString section = "Workstation-To-Server Replicated Tables";
    // An existing section is left alone even when it has no keys; only a missing one is filled
    // with DefaultExportTables, each key set to "1".
    if (SectionExists(section))
        return false;
    for (const QString& table : DefaultExportTables())
        WriteString(section, table, "1");
    m_exportTableList = ReadSection(section);
    for (const char* name : kFixedExportTables)
        m_exportTableList << QString::fromLatin1(name);
    return true;
}

QString TAppInfo::IncludeTrailingSlash(const QString& path)
{
    // Adds one slash only when it is missing: "" gives "/" and "/db" gives "/db/".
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
    const auto set = [](const QString& p) { return p != "/"; };
    // Main and poly may stay "/" (unset) only on a server; import and export must be set on every
    // workstation.
    if (!((set(m_mainDBPath) && set(m_polyDBPath)) || IsServer()))
        return false;
    if (!set(m_importDBPath) || !set(m_exportDBPath))
        return false;
    for (const QString& p : {m_mainDBPath, m_polyDBPath, m_importDBPath, m_exportDBPath})
        if (!QFileInfo(p).isDir())
            return false;
    return true;
}

bool TAppInfo::ReadLocations()
{
    m_mainDBPath = IncludeTrailingSlash(m_aliases.AliasPath(MainAlias));
    m_polyDBPath = IncludeTrailingSlash(m_aliases.AliasPath(PolyAlias));
    m_importDBPath = IncludeTrailingSlash(ReadString("Settings", ImportKey, QString()));
    m_exportDBPath = IncludeTrailingSlash(ReadString("Settings", ExportKey, QString()));
    // Invalid locations stay in the fields and nothing is written; the caller has to obtain new
    // paths and call SaveLocations itself.
    if (!LocationsValid())
        return false;
    SaveLocations();
    return true;
}

void TAppInfo::SaveLocations()
{
    std::exception_ptr aliasFailure;
    try {
        // Only the PATH parameter of each alias changes, matched by name case-insensitively. An
        // alias without one gets it appended, so {"DEFAULT DRIVER=DBASE"} becomes {"DEFAULT
        // DRIVER=DBASE", "PATH=/db/"}.
        for (const auto& [alias, path] : {std::pair{MainAlias, m_mainDBPath}, std::pair{PolyAlias, m_polyDBPath}}) {
            QStringList params;
            m_aliases.GetAliasParams(alias, params);
            bool replaced = false;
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
        // An alias failure is held back until the import and export keys are written, and is then
        // rethrown.
        aliasFailure = std::current_exception();
    }
    m_aliases.SaveConfigFile();
    WriteString("Settings", ImportKey, m_importDBPath);
    WriteString("Settings", ExportKey, m_exportDBPath);
    if (aliasFailure)
        std::rethrow_exception(aliasFailure);
}
