#include "centre/Unit_CentreReportDb.h"
#include "base/Unit_Exceptions.h"
#include "centre/Unit_PgConnection.h"
#include <QSqlField>

TCentreReportDb::TCentreReportDb(TPgConnection& db, QList<int> workstations)
    : m_db(db),
      m_workstations(std::move(workstations))
{}

QString TCentreReportDb::Numbered(const QString& sql, const QVariantMap& bindings, QVariantList& values)
{
    QString out;
    QStringList names;
    out.reserve(sql.size());
    auto isName = [](QChar c) { return c.isLetterOrNumber() || c == '_'; };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == '\'') {
            const qsizetype end = sql.indexOf('\'', i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += sql.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            out += "::";
            ++i;
            continue;
        }
        if (c == ':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            qsizetype end = i + 1;
            while (end < sql.size() && isName(sql[end]))
                ++end;
            const QString name = sql.mid(i, end - i);
            if (!bindings.contains(name))
                throw EDatabaseError(QString("Параметр %1 отчёта не задан.").arg(name));
            qsizetype index = names.indexOf(name);
            if (index < 0) {
                names << name;
                const QVariant v = bindings.value(name);
                values << (v.isNull() ? QVariant() : QVariant(v.toString()));
                index = names.size() - 1;
            }
            out += QString("$%1").arg(index + 1);
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out;
}

QStringList TCentreReportDb::StatementSettings()
{
    // A report reads most of the region's register in one statement. The planner's guess of
    // the rows that pass the report's filters (an age computed from the birth date, the area
    // codes) and of the rows that join on a workstation's number and a local identifier is far
    // too low: it would then join half a million rows one by one through the indexes, or join
    // two tables on the workstation's number alone before the table that links them. Hash
    // joins, in the order the statement writes them (each table joined by its full key to one
    // before it), and the memory to sort the period's documents, for this statement alone.
    return {
        "set local enable_nestloop = off", "set local join_collapse_limit = 1", "set local work_mem = '256MB'",
        "set local jit = off",
        // Groups by patient are read in the order of the documents' index, not hashed: half a
        // million patients' groups in a hash table cost twice the ordered pass.
        "set local enable_hashagg = off",
        // Parallel workers are the server's setting (max_parallel_workers_per_gather): the
        // hash joins share the scans of the register among them. On two cores one worker
        // beside the statement's own process is best; more only compete for the cores.
    };
}

std::vector<QSqlRecord> TCentreReportDb::Select(const QString& sql, const QVariantMap& bindings)
{
    QVariantList values;
    const QString text = Numbered(sql, bindings, values);
    const bool own = !m_db.InTransaction();
    if (own)
        m_db.Begin();
    TPgResult result;
    try {
        for (const QString& setting : StatementSettings())
            m_db.Exec(setting);
        result = m_db.Exec(text, values);
        if (own)
            m_db.Commit();
    } catch (...) {
        if (own)
            m_db.Rollback();
        throw;
    }
    QSqlRecord shape;
    for (const QString& name : result.Names())
        shape.append(QSqlField(name, QMetaType(QMetaType::QString)));
    std::vector<QSqlRecord> rows;
    rows.reserve(size_t(result.Rows()));
    for (int r = 0; r < result.Rows(); ++r) {
        QSqlRecord row = shape;
        for (int c = 0; c < result.Columns(); ++c)
            row.setValue(c, result.Value(r, c));
        rows.push_back(row);
    }
    return rows;
}

QString TCentreReportDb::DaysBetween(const QString& later, const QString& earlier) const
{
    // In floating point, as the workstation's julianday() difference: the age's fraction
    // compares exactly as there.
    return QString("cast(cast(%1 as date) - cast(%2 as date) as double precision)").arg(later, earlier);
}

// A fraction cast to integer rounds in PostgreSQL; the workstation's cast truncates.
QString TCentreReportDb::Truncated(const QString& expr) const
{
    return QString("cast(trunc(%1) as integer)").arg(expr);
}

QString TCentreReportDb::Fold(const QString& expr)
{
    return QString("upper(cast(%1 as text) collate \"und-x-icu\")").arg(expr);
}

// The workstation compares upper-cased texts code point by code point.
QString TCentreReportDb::SortKey(const QString& column) const
{
    return Fold(column) + " collate \"C\"";
}

QString TCentreReportDb::WholeCodeBetween(const QString& column, const QString& lo, const QString& hi) const
{
    // The cast alone would fail on a code that is not a number: test the writing first.
    return QString(
               "(case when %1 ~ '^(0|-?[1-9][0-9]{0,17})$' then cast(%1 as bigint) between %2 and %3 else false end)")
        .arg(column, lo, hi);
}

// distinct on lets the planner expect one row per group (a numbered row "= 1" it expects
// almost never, and then joins the rest row by row). The groups are ordered in the direction
// of the first ordering column, so that a latest-first choice reads the documents' index
// backwards instead of sorting them.
QString TCentreReportDb::FirstOfEach(const QString& columns, const QString& partition, const QString& order,
                                     const QString& fromWhere) const
{
    QString groups = partition;
    if (order.section(',', 0, 0).trimmed().endsWith(" desc", Qt::CaseInsensitive)) {
        QStringList items;
        for (const QString& item : partition.split(',', Qt::SkipEmptyParts))
            items << item.trimmed() + " desc";
        groups = items.join(", ");
    }
    return QString("select distinct on (%2) %1 %4 order by %5, %3").arg(columns, partition, order, fromWhere, groups);
}

QString TCentreReportDb::Key(const QString& alias) const
{
    return alias + ".RgnWst, ";
}

// The workstation's number above the 32 bits of the local identifier.
QString TCentreReportDb::RowIdentity(const QString& alias, const QString& column) const
{
    return QString("(cast(%1.RgnWst as bigint) * 4294967296 + %1.%2)").arg(alias, column);
}

QString TCentreReportDb::Same(const QString& a, const QString& b) const
{
    return QString(" and %1.RgnWst = %2.RgnWst").arg(a, b);
}

QString TCentreReportDb::InScope(const QString& alias) const
{
    // The region's own books stand at 0; every workstation's rows elsewhere.
    if (m_workstations.isEmpty())
        return alias + ".RgnWst <> 0";
    return QString("%1.RgnWst = any(cast(:scope_wsts as integer[]))").arg(alias);
}

QString TCentreReportDb::CityCondition(const QString& alias) const
{
    // Each workstation's city of that name (its first, as the workstation picks it).
    return QString("(:citylid = -1 or (%1.RgnWst, %1.CityLID) in (select cn.RgnWst, min(cn.CityLID) from City cn"
                   " where %2 = %3 group by cn.RgnWst))")
        .arg(alias, Fold("cn.CityName"), Fold(":cityname"));
}

QVariantMap TCentreReportDb::Bindings() const
{
    QStringList list;
    for (int w : m_workstations)
        list << QString::number(w);
    return {{":scope_wsts", "{" + list.join(',') + "}"}};
}
