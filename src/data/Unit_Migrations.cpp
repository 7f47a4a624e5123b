#include "data/Unit_Migrations.h"
#include "base/Unit_Clock.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "data/Unit_DatabaseTools.h"
#include "data/Unit_Schema.h"
#include "data/Unit_SchemaUpgrade.h"
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

const std::vector<TMigration>& TWorkstationMigrations::List()
{
    static const std::vector<TMigration> steps{
        // Indexes made with the program's own collation become plain ones; names upper-cased.
        {1, "plain-indexes", [](QSqlDatabase& db) { TSchemaUpgrade::Apply(db); }},
        // Deletions travel to the centre: the table of deleted documents.
        {2, "deleted-documents", [](QSqlDatabase& db) { TSchema::AddMissingTables(db); }},
        // The search field finds patients by birth date.
        {3, "person-birth-date-index",
         [](QSqlDatabase& db) { TDatabase::Exec(db, "create index if not exists Person_PrnDate on Person(PrnDate)"); }},
    };
    return steps;
}

int TWorkstationMigrations::CurrentVersion()
{
    // Assumes List is non-empty and sorted ascending, so that the last step carries the highest
    // version.
    return List().back().Version;
}

int TWorkstationMigrations::Version(QSqlDatabase& db)
{
    QSqlQuery q(db);
    TDatabase::Exec(q, "pragma user_version");
    return q.next() ? q.value(0).toInt() : 0;
}

bool TWorkstationMigrations::IsWorkstationDatabase(QSqlDatabase& db)
{
    // Both tables must exist for the file to count as a workstation database.
    return TDatabase::TableExists(db, "Person") && TDatabase::TableExists(db, "Document");
}

void TWorkstationMigrations::RefuseNewer(QSqlDatabase& db, const QString& file)
{
    const int version = Version(db);
    if (version > CurrentVersion())
        throw EDatabaseNewer(QString("База данных \"%1\" записана более новой версией программы (версия схемы %2, эта "
                                     "программа знает версии до %3). Установите новую версию VELTA; файл оставлен без "
                                     "изменений.")
                                 .arg(file)
                                 .arg(version)
                                 .arg(CurrentVersion()));
}

QString TWorkstationMigrations::BackupName(const QString& file, int version, const QDateTime& moment)
{
    const QFileInfo f(file);
    // For example, ws.db at version 2 gives ws_before_v3_ followed by the moment in
    // yyyyMMdd_hhmmss form and .db, in the same folder. completeBaseName strips only the last
    // suffix.
    return f.absoluteDir().filePath(QString("%1_before_v%2_%3.db")
                                        .arg(f.completeBaseName())
                                        .arg(version + 1)
                                        .arg(moment.toString("yyyyMMdd_hhmmss")));
}

QStringList TWorkstationMigrations::Run(QSqlDatabase& db, const QString& file)
{
    const int version = Version(db);
    RefuseNewer(db, file);
    // A current file gets no backup and no transaction, and the returned list of applied step
    // names is empty.
    if (version == CurrentVersion())
        return {};
    // The copy first: should a step fail in a way SQLite cannot take back, the file of
    // before is there, named after the version it was.
    if (!file.isEmpty())
        TDatabaseTools::Backup(file, BackupName(file, version, TClock::Now()));
    QStringList names;
    // Inside a caller's transaction the steps join it, and the caller decides whether to commit or
    // roll back.
    const bool own = !TDatabase::InTransaction(db);
    if (own)
        TDatabase::Transaction(db);
    try {
        for (const TMigration& m : List())
            if (m.Version > version) {
                m.Apply(db);
                names << QString::fromLatin1(m.Name);
            }
        // Set inside the same transaction as the steps, so it takes the highest known version
        // together with them.
        TDatabase::Exec(db, QString("pragma user_version = %1").arg(CurrentVersion()));
        if (own)
            TDatabase::Commit(db);
    } catch (...) {
        if (own)
            TDatabase::Rollback(db);
        // The original exception is rethrown after the rollback, so the caller sees why the step
        // failed.
        throw;
    }
    return names;
}
