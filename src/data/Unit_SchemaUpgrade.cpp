/*
 * Run first asks sqlite_master whether any index statement mentions unocase. When none does, it
 * returns without opening a transaction; otherwise it calls Apply inside one. Apply drops each
 * index whose statement holds a collate clause, recreates it under the same name with the clause
 * stripped by PlainIndexStatement, and upper-cases the Person names when one of those indexes was
 * on Person. The same regular expression decides both which indexes change and what is removed.
 */
#include "data/Unit_SchemaUpgrade.h"
#include "data/Unit_Database.h"
#include <QRegularExpression>
#include <QSqlQuery>

namespace {
const QRegularExpression& CollateClause()
{
    // Matches whitespace, "collate", whitespace, then unocase, with an optional quote or bracket
    // on either side, ignoring case. Example: ' COLLATE "UNOCASE"' is removed whole, leaving the
    // rest of the statement as it was.
    static const QRegularExpression re(QStringLiteral(R"(\s+collate\s+(["'`\[]?)unocase(["'`\]]?))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
} // namespace

QString TSchemaUpgrade::PlainIndexStatement(const QString& sql)
{
    return QString(sql).remove(CollateClause());
}

QStringList TSchemaUpgrade::Run(QSqlDatabase& db)
{
    {
        // Most files need nothing: no write lock is taken for them.
        QSqlQuery q(db);
        // "like" is only a coarse filter here; Apply checks each statement against the exact
        // clause.
        TDatabase::Exec(q, "select count(*) from sqlite_master where type = 'index' and sql like '%unocase%'");
        if (!q.next() || q.value(0).toInt() == 0)
            return {};
    }
    TDatabase::Transaction(db);
    try {
        const QStringList names = Apply(db);
        TDatabase::Commit(db);
        return names;
    } catch (...) {
        TDatabase::Rollback(db);
        throw;
    }
}

QStringList TSchemaUpgrade::Apply(QSqlDatabase& db)
{
    struct TIndex {
        QString name, table, sql;
    };
    std::vector<TIndex> old;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        TDatabase::Exec(q, "select name, tbl_name, sql from sqlite_master where type = 'index' and sql is not null "
                           "and sql like '%unocase%'");
        while (q.next())
            if (q.value(2).toString().contains(CollateClause()))
                old.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    }
    if (old.empty())
        return {};
    QStringList names;
    bool person = false;
    for (const TIndex& ix : old) {
        // Doubling any double quote keeps an index name that contains one as a single quoted
        // identifier.
        TDatabase::Exec(db, "drop index \"" + QString(ix.name).replace('"', "\"\"") + "\"");
        TDatabase::Exec(db, PlainIndexStatement(ix.sql));
        names << ix.name;
        person = person || ix.table.compare("Person", Qt::CaseInsensitive) == 0;
    }
    // upper() here is the connection's Unicode one; the names then sort in a binary
    // index as the collated index sorted them.
    if (person && TDatabase::TableExists(db, "Person"))
        TDatabase::Exec(db, "update Person set PrnSurName = upper(PrnSurName), PrnName = upper(PrnName), "
                            "PrnOtch = upper(PrnOtch), PrnMdnName = upper(PrnMdnName) "
                            "where PrnSurName <> upper(PrnSurName) or PrnName <> upper(PrnName) "
                            "or PrnOtch <> upper(PrnOtch) or PrnMdnName <> upper(PrnMdnName)");
    return names;
}
