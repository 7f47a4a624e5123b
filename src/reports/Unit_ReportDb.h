#pragma once
// Where a report's statements run and the few places their SQL depends on the engine. The
// counting rules are written once, in the report classes; they ask this object for the
// pieces that differ between the workstation's SQLite file and the regional PostgreSQL
// database:
//   - dates: SQLite subtracts julianday() values, PostgreSQL subtracts dates;
//   - truncating a fraction to a whole number (SQLite's cast truncates, PostgreSQL's rounds);
//   - the collation that sorts names without regard to case;
//   - "a text that is a whole number written without leading zeros" for area ranges
//     (SQLite's cast never fails, PostgreSQL's does);
//   - the regional database holds every workstation's rows side by side: a local identifier
//     is unique only together with the workstation's number (RgnWst), so joins and
//     groupings carry that column too, and the driving table is limited to the report's
//     workstations;
//   - the city filter: a city identifier is local to its workstation, so the region picks
//     each workstation's city of that name.
// The statements themselves run through Select, with named parameters (":name").
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <vector>

class TReportDb {
public:
    virtual ~TReportDb();

    // Rows of a statement with named parameters bound from bindings (a name the text does
    // not use is ignored). Throws EDatabaseError with the engine's text.
    virtual std::vector<QSqlRecord> Select(const QString& sql, const QVariantMap& bindings) = 0;

    // Days from earlier to later, both dates (or date texts).
    virtual QString DaysBetween(const QString& later, const QString& earlier) const = 0;
    // A number truncated towards zero to an integer.
    virtual QString Truncated(const QString& expr) const = 0;
    // A text column in the order of the case-insensitive name collation.
    virtual QString SortKey(const QString& column) const = 0;
    // The condition "column is a whole number without leading zeros or signs other than
    // '-', between lo and hi" (lo, hi: parameter names).
    virtual QString WholeCodeBetween(const QString& column, const QString& lo, const QString& hi) const = 0;
    // A hint that the table is read in one scan (after its name and alias).
    virtual QString FullScan() const { return {}; }
    // The first row of each group: columns of the rows fromWhere ("from ... where ...")
    // gives, one row per value of partition, the first in order. The statement's columns
    // are named as in columns (without their table alias); it may carry more.
    virtual QString FirstOfEach(const QString& columns, const QString& partition, const QString& order,
                                const QString& fromWhere) const;

    // The identifier of a row among all the database holds: "alias.RgnWst, " before a local
    // identifier in select lists, partitions and orderings; empty on a workstation.
    virtual QString Key(const QString& /*alias*/) const { return {}; }
    // One value telling apart the rows of alias by their local identifier column.
    virtual QString RowIdentity(const QString& alias, const QString& column) const { return alias + "." + column; }
    // " and a.RgnWst = b.RgnWst": the join condition's part for rows of one workstation.
    virtual QString Same(const QString& /*a*/, const QString& /*b*/) const { return {}; }
    // The condition limiting the driving table (alias) to the report's workstations.
    virtual QString InScope(const QString& /*alias*/) const { return QStringLiteral("1=1"); }
    // The city condition on alias (a City row): every city for :citylid = -1.
    virtual QString CityCondition(const QString& alias) const;
    // Bindings of the pieces above.
    virtual QVariantMap Bindings() const { return {}; }
};
