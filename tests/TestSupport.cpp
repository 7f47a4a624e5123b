/*
 * Builds the shared test setting: a temporary folder tree with an optional workstation database
 * and settings that point at it, a settings object made on demand and installed for the program,
 * and a connection named test to the database. One connection name serves every workstation, so
 * the destructor closes it and the next workstation's Db() opens its own file. Small helpers type
 * text and read asked dialogs, and RunAdminCommand runs the admin tool's command table inside this
 * process.
 */
#include "TestSupport.h"
#include "main/Unit_AdminCommands.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_AppContext.h"
#include "ui/Unit_Dialogs.h"
#include "data/Unit_Database.h"
#include "data/Unit_Schema.h"
#include <QDir>
#include <QLocale>
#include <QSqlQuery>
#include <QTest>

namespace TestSupport {

void TypeText(QWidget* w, const QString& text)
{
    // One key click per QChar, carrying the character as the event's text rather than as a key
    // code.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList AskedTexts()
{
    QStringList texts;
    for (const TDialogRequest& r : TDialogs::Asked())
        texts << r.text;
    return texts;
}

void InitEnvironment()
{
    // Set as the default, so every QLocale made afterwards takes the Russian formats.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TClock::SetFixed(FixedNow());
    TDialogs::SetTitle(QString::fromUtf8(kAppTitle));
}

QDateTime FixedNow()
{
    return QDateTime(QDate(2026, 12, 10), QTime(10, 0, 0));
}

TWorkstation::TWorkstation(bool withLocations, bool withDatabase)
{
    for (const char* sub : {"main", "poly", "import", "export"})
        QDir(m_dir.path()).mkpath(sub);
    if (withDatabase)
        TSchema::CreateWorkstationDatabase(MainFolder());
    if (withLocations) {
        TAliasRegistry aliases(AliasFile());
        aliases.AddStandardAlias(TAppInfo::MainAlias, MainFolder(), "PARADOX");
        aliases.AddStandardAlias(TAppInfo::PolyAlias, PolyFolder(), "DBASE");
        TIniFile ini(SettingsFile());
        ini.WriteString("Settings", TAppInfo::ImportKey, ImportFolder());
        ini.WriteString("Settings", TAppInfo::ExportKey, ExportFolder());
    }
    // Requests asked in an earlier case are dropped, so AskedTexts() sees only this case's.
    TDialogs::ClearAsked();
}

TWorkstation::~TWorkstation()
{
    // The global settings are cleared only if they are still this workstation's, so settings
    // installed by another are left alone.
    if (AppInfo() == m_info.get())
        SetAppInfo(nullptr);
    // Closing the shared connection lets the next workstation's Db() open its own database file.
    TDatabase::Close("test");
}

TAppInfo& TWorkstation::Info()
{
    // Made on first use with this workstation's four folders, then installed as the program's
    // settings.
    if (!m_info) {
        m_info = std::make_unique<TAppInfo>(SettingsFile(), AliasFile());
        m_info->SetMainDBPath(MainFolder());
        m_info->SetPolyDBPath(PolyFolder());
        m_info->SetImportDBPath(ImportFolder());
        m_info->SetExportDBPath(ExportFolder());
        SetAppInfo(m_info.get());
    }
    return *m_info;
}

QSqlDatabase TWorkstation::Db()
{
    // Opened only on the first call; later calls return the open connection whatever file it
    // holds, so it must be closed before another workstation's database is used.
    if (!QSqlDatabase::contains("test"))
        return TDatabase::Open("test", DatabaseFile());
    return QSqlDatabase::database("test");
}

void TWorkstation::Exec(const QString& sql)
{
    QSqlDatabase db = Db();
    TDatabase::Exec(db, sql);
}

QVariant TWorkstation::Scalar(const QString& sql)
{
    QSqlQuery q(Db());
    TDatabase::Exec(q, sql);
    // The first column of the first row, or a null QVariant when the query returns no row.
    return q.next() ? q.value(0) : QVariant();
}

} // namespace TestSupport

int RunAdminCommand(const QStringList& args, const QString& veltaExecutable)
{
    // The tool finds the workstation's settings beside itself: "velta" in its folder.
    if (QFileInfo(veltaExecutable).fileName() != "velta")
        qFatal("RunAdminCommand: the workstation program must be named velta");
    // velta-admin goes in front as the program's name, and the folder of veltaExecutable is passed
    // as the place where the settings are found.
    return RunCommandLine(AdminCommandTable(), QStringList{"velta-admin"} + args,
                          QFileInfo(veltaExecutable).absolutePath());
}
