/*
 * Builds the SQL fragments the reports share and runs their statements on SQLite: TReportDb's city
 * condition and first-row-per-group query, and TReportSqliteDb's binding, date difference,
 * truncation, collation and whole-code range in SQLite's dialect. Select is where a statement
 * actually runs; the other methods only return text that a report splices into its own statement.
 */
#include "reports/Unit_ReportSqliteDb.h"
#include "data/Unit_Database.h"
#include <QRegularExpression>
#include <QSqlQuery>

TReportDb::~TReportDb() = default;

QString TReportDb::CityCondition(const QString& alias) const
{
    // Binding :citylid to -1 makes the condition true for every row, so one statement serves both
    // a single city and all cities.
    return QString("(:citylid = -1 or %1.CityLID = :citylid)").arg(alias);
}

QString TReportDb::FirstOfEach(const QString& columns, const QString& partition, const QString& order,
                               const QString& fromWhere) const
{
    // Numbers each partition's rows in the given order and keeps only rn = 1; fromWhere must bring
    // its own from clause.
    return QString("select * from (select %1, row_number() over (partition by %2 order by %3) as rn %4) w where rn = 1")
        .arg(columns, partition, order, fromWhere);
}

std::vector<QSqlRecord> TReportSqliteDb::Select(const QString& sql, const QVariantMap& bindings)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    TDatabase::Prepare(q, sql);
    // The driver refuses a value for a name the statement lacks: bind only those it names.
    static const QRegularExpression tail("[A-Za-z0-9_]");
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
        const QString& n = it.key();
        // A name counts only where no identifier character follows it, so a name that is the
        // prefix of a longer one is not bound on that match alone; the search goes on past such a
        // hit.
        for (qsizetype at = sql.indexOf(n); at >= 0; at = sql.indexOf(n, at + 1)) {
            const qsizetype end = at + n.size();
            if (end >= sql.size() || !tail.match(sql.mid(end, 1)).hasMatch()) {
                q.bindValue(n, it.value());
                break;
            }
        }
    }
    TDatabase::Exec(q);
    std::vector<QSqlRecord> rows;
    while (q.next())
        rows.push_back(q.record());
    return rows;
}

QString TReportSqliteDb::DaysBetween(const QString& later, const QString& earlier) const
{
    return QString("(julianday(%1) - julianday(%2))").arg(later, earlier);
}

QString TReportSqliteDb::Truncated(const QString& expr) const
{
    return QString("cast(%1 as integer)").arg(expr);
}

QString TReportSqliteDb::SortKey(const QString& column) const
{
    return QString("%1 collate %2").arg(column, QLatin1String(TDatabase::CaseInsensitiveCollation));
}

QString TReportSqliteDb::WholeCodeBetween(const QString& column, const QString& lo, const QString& hi) const
{
    // The text must equal its own integer form, so "12" is in range while "012", "12a" and "1.5"
    // are not.
    return QString("(%1 = cast(cast(%1 as integer) as text) and cast(%1 as integer) between %2 and %3)")
        .arg(column, lo, hi);
}
