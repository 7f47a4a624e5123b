#pragma once
// The settings object: reader and writer of the settings file, keeper of the four storage
// locations and the database aliases, holder of the login context. One lives for the whole
// run (AppInfo()); the start-up creates it before anything else.
#include "base/Unit_AliasRegistry.h"
#include "base/Unit_FileLocations.h"
#include "base/Unit_IniFile.h"
#include <QVariant>
#include <functional>
#include <memory>

extern const char* const kAppTitle; // "АИС VELTA (подсистема сбора анкетных данных)"

class TAppInfo : public TIniFile {
public:
    static constexpr const char* MainAlias = "AIS_VELTA_MAIN";
    static constexpr const char* PolyAlias = "AIS_VELTA_POLY";
    static constexpr const char* ImportKey = "AIS_VELTA_IMPORT";
    static constexpr const char* ExportKey = "AIS_VELTA_EXPORT";
    static constexpr const char* DatabaseFileName = "velta.db";

    // The program's own files as TFileLocations decided them.
    explicit TAppInfo(const TFileLocations& where);
    // A settings file of its own (tests, tools): the alias registry (unless given) and the
    // exchange log lie in the settings file's folder, the portable layout.
    explicit TAppInfo(const QString& settingsFile, const QString& aliasFile = QString(),
                      const QString& logFolder = QString());

    // Locations, each ending in "/" ("/" alone when unset).
    const QString& MainDBPath() const { return m_mainDBPath; }
    const QString& PolyDBPath() const { return m_polyDBPath; }
    const QString& ImportDBPath() const { return m_importDBPath; }
    const QString& ExportDBPath() const { return m_exportDBPath; }
    void SetMainDBPath(const QString& v) { m_mainDBPath = v; }
    void SetPolyDBPath(const QString& v) { m_polyDBPath = v; }
    void SetImportDBPath(const QString& v) { m_importDBPath = v; }
    void SetExportDBPath(const QString& v) { m_exportDBPath = v; }
    QString MainDatabaseFile() const { return m_mainDBPath + DatabaseFileName; }

    bool IsServer() const { return ReadBool("Settings", "IsServer", false); }
    // The folder of the exchange log "log.txt" (ending in "/"); the exchange creates it.
    const QString& LogFolder() const { return m_logFolder; }
    const QStringList& ExportTableList() const { return m_exportTableList; }
    TAliasRegistry& Aliases() { return m_aliases; }

    // Login context.
    bool LoggedIn = false;
    int UserGID = 0;
    int WstGID = 0;
    int HspGID = 0;
    int UserLevel = 0;

    void CheckAliases();
    // Reads the four locations from the aliases and the settings; true when they name
    // existing folders (the main and reference ones may be unset on a server), and then
    // writes them back in the current form.
    bool ReadLocations();
    void SaveLocations();
    // Writes the settings section "Workstation-To-Server Replicated Tables" with the tables
    // this workstation itself writes (DefaultExportTables) when the settings file has no such
    // section; an existing section, even an empty one, stays as the administrator left it.
    // True when it was written.
    bool EnsureExportTableSection();
    static const QStringList& DefaultExportTables();

    // Ensures exactly one trailing "/" is present (an empty text becomes "/").
    static QString IncludeTrailingSlash(const QString& path);

private:
    bool LocationsValid() const;

    TAliasRegistry m_aliases;
    QString m_logFolder;
    QString m_mainDBPath = "/";
    QString m_polyDBPath = "/";
    QString m_importDBPath = "/";
    QString m_exportDBPath = "/";
    QStringList m_exportTableList;
};
