#pragma once
// The workstation's reports over the regional PostgreSQL database (see reports/Unit_ReportDb.h):
// the same statements, with dates subtracted as dates, names folded by ICU, and every join
// kept within one workstation's rows (RgnWst). The scope is the set of workstations whose
// documents the report counts: the whole region, one polyclinic's or one workstation's.
#include "reports/Unit_ReportDb.h"
#include <QList>

class TPgConnection;

class TCentreReportDb : public TReportDb {
public:
    // workstations: the scope's workstation numbers; empty for the whole region.
    TCentreReportDb(TPgConnection& db, QList<int> workstations);

    std::vector<QSqlRecord> Select(const QString& sql, const QVariantMap& bindings) override;
    // The "set local" statements every report statement runs under, in its own transaction.
    static QStringList StatementSettings();
    QString DaysBetween(const QString& later, const QString& earlier) const override;
    QString Truncated(const QString& expr) const override;
    QString SortKey(const QString& column) const override;
    QString WholeCodeBetween(const QString& column, const QString& lo, const QString& hi) const override;
    QString FirstOfEach(const QString& columns, const QString& partition, const QString& order,
                        const QString& fromWhere) const override;
    QString Key(const QString& alias) const override;
    QString RowIdentity(const QString& alias, const QString& column) const override;
    QString Same(const QString& a, const QString& b) const override;
    QString InScope(const QString& alias) const override;
    QString CityCondition(const QString& alias) const override;
    QVariantMap Bindings() const override;

    // A text upper-cased as the workstation's collation compares it (Cyrillic included).
    static QString Fold(const QString& expr);
    // ":name" placeholders as $1, $2 ... and the values in that order (a name used twice is
    // one parameter). Quoted texts and "::" are left alone.
    static QString Numbered(const QString& sql, const QVariantMap& bindings, QVariantList& values);

private:
    TPgConnection& m_db;
    QList<int> m_workstations;
};
