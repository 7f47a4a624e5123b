#include "centre/Unit_CentreMigrations.h"
#include "base/Unit_Exceptions.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"

const std::vector<TCentreMigration>& TCentreMigrations::List()
{
    static const std::vector<TCentreMigration> steps{
        // The reports read each patient's documents in the order of this index; a database
        // made before had it on (RgnWst, PrnLID) alone. Made again under the same name.
        {1, "document-report-index",
         [](TPgConnection& db) {
             const QString made =
                 db.Exec("select pg_get_indexdef(to_regclass('document_rgnwst_prnlid'))").Scalar().toString();
             if (made.contains("docdate", Qt::CaseInsensitive))
                 return;
             db.Exec("drop index if exists Document_RgnWst_PrnLID");
             db.Exec(TCentreSchema::DocumentIndex());
         }},
    };
    return steps;
}

int TCentreMigrations::CurrentVersion()
{
    return List().back().Version;
}

QString TCentreMigrations::CreateStatement()
{
    return "create table if not exists CentreMigration (Version integer primary key, Name text not null, "
           "AppliedAt timestamptz not null default now())";
}

int TCentreMigrations::Version(TPgConnection& db)
{
    if (db.Exec("select to_regclass('centremigration') is null").Scalar().toString() == "t")
        return 0;
    return db.Exec("select coalesce(max(Version), 0) from CentreMigration").Scalar().toInt();
}

QStringList TCentreMigrations::Run(TPgConnection& db)
{
    // Most starts find the database current: no lock, no transaction.
    if (Version(db) == CurrentVersion())
        return {};
    TPgTransaction t(db);
    db.Exec("select pg_advisory_xact_lock($1)", {kLockKey});
    // Read again under the lock: another process may have just done the work.
    db.Exec(CreateStatement());
    const int version = Version(db);
    if (version > CurrentVersion())
        throw AppException(
            QString("Региональная база данных \"%1\" обновлена более новой версией velta-centre (версия %2, "
                    "эта программа знает версии до %3); она оставлена без изменений.")
                .arg(db.DatabaseName())
                .arg(version)
                .arg(CurrentVersion()));
    QStringList names;
    for (const TCentreMigration& m : List())
        if (m.Version > version) {
            m.Apply(db);
            db.Exec("insert into CentreMigration(Version, Name) values($1, $2)",
                    {m.Version, QString::fromLatin1(m.Name)});
            names << QString::fromLatin1(m.Name);
        }
    t.Commit();
    return names;
}

void TCentreMigrations::MarkAllApplied(TPgConnection& db)
{
    db.Exec(CreateStatement());
    for (const TCentreMigration& m : List())
        db.Exec("insert into CentreMigration(Version, Name) values($1, $2)", {m.Version, QString::fromLatin1(m.Name)});
}
