#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_CentreMigrations.h"
#include "base/Unit_Exceptions.h"
#include "centre/Unit_PgConnection.h"

namespace {
bool Same(const char* a, const char* b)
{
    return QString::fromLatin1(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}
} // namespace

QString TCentreSchema::PgType(const TColumnDef& c)
{
    switch (c.type) {
    case TColumnType::Integer:
        return "integer";
    case TColumnType::SmallInt:
        return "smallint";
    case TColumnType::Boolean:
        return "smallint";
    case TColumnType::Real:
        return "double precision";
    case TColumnType::Date:
        return "date";
    case TColumnType::DateTime:
        return "timestamp";
    case TColumnType::Text:
        return QString("varchar(%1)").arg(c.width);
    }
    return "text";
}

QStringList TCentreSchema::KeyColumns(const TTableDef& t)
{
    if (t.primaryKey)
        return {"RgnWst", QString::fromLatin1(t.primaryKey)};
    if (Same(t.name, "Brighsp"))
        return {"RgnWst", "BrgGID", "HspGID"};
    // A workstation's operator table lists the operators of several workstations.
    if (Same(t.name, "Operator"))
        return {"RgnWst", "WstGID", "UserGID"};
    return {};
}

QStringList TCentreSchema::CreateStatements(const TTableDef& t)
{
    QStringList cols{"RgnWst integer not null"};
    for (const TColumnDef& c : t.columns)
        cols << QString("%1 %2").arg(QLatin1String(c.name), PgType(c));
    const QStringList key = KeyColumns(t);
    if (!key.isEmpty())
        cols << QString("primary key (%1)").arg(key.join(", "));
    QStringList sql{QString("create table %1 (%2)").arg(QLatin1String(t.name), cols.join(", "))};
    if (key.isEmpty() && TSchema::Column(QLatin1String(t.name), "DocLID"))
        sql << QString("create index %1_RgnWst_DocLID on %1 (RgnWst, DocLID)").arg(QLatin1String(t.name));
    // A region's reports go from patients to documents, and take each patient's first or
    // latest document: in this index's order (read forwards or backwards), with the kind
    // beside it, they need neither a sort of the period's documents nor the table's rows.
    if (Same(t.name, "Document"))
        sql << DocumentIndex();
    return sql;
}

QString TCentreSchema::DocumentIndex()
{
    return "create index Document_RgnWst_PrnLID on Document (RgnWst, PrnLID, DocDate, DocLID) include (DtpGID)";
}

QStringList TCentreSchema::CentreStatements()
{
    return {
        // Every workstation the centre commissioned (or first heard of in an export).
        "create table CentreWorkstation (WstGID integer primary key, WstName varchar(50), HspGID integer, "
        "BrgGID integer, Commissioned timestamp, FirstSeen timestamp)",
        // One row per archive received. Content is the archive's SHA-256: the same archive
        // received twice is found by it.
        "create table CentreArchive (ArcID serial primary key, WstGID integer not null, FileName text not null, "
        "PeriodStart timestamp, PeriodEnd timestamp, ReceivedAt timestamp not null, RowCounts text, "
        "Sealed boolean not null default false, Content varchar(64) not null unique)",
        "create index CentreArchive_WstGID on CentreArchive (WstGID, PeriodEnd)",
        // The region's counters: operators (UserGID) and anything else the centre hands out.
        "create table CentreCounter (Name varchar(50) primary key, LastValue integer not null)",
    };
}

bool TCentreSchema::Exists(TPgConnection& db)
{
    return db.Exec("select to_regclass('centrearchive') is not null").Scalar().toString() == "t";
}

void TCentreSchema::Create(TPgConnection& db)
{
    if (Exists(db))
        throw EPgError(
            QString("В базе данных \"%1\" уже есть таблицы регионального центра; она оставлена без изменений.")
                .arg(db.DatabaseName()));
    TPgTransaction t(db);
    CreateTables(db);
    t.Commit();
}

void TCentreSchema::CreateTables(TPgConnection& db)
{
    for (const TTableDef& table : TSchema::Tables())
        for (const QString& sql : CreateStatements(table))
            db.Exec(sql);
    for (const QString& sql : CentreStatements())
        db.Exec(sql);
    // Born current: every step of the versions' list counted as done.
    TCentreMigrations::MarkAllApplied(db);
}

void TCentreSchema::Require(TPgConnection& db)
{
    if (!Exists(db))
        throw AppException(QString("В базе данных \"%1\" нет схемы регионального центра: выполните velta-centre init")
                               .arg(db.DatabaseName()));
    TCentreMigrations::Run(db);
}
