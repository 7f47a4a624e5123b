#pragma once
// The reports over the workstation's own SQLite database.
#include "reports/Unit_ReportDb.h"
#include <QSqlDatabase>

class TReportSqliteDb : public TReportDb {
public:
    explicit TReportSqliteDb(QSqlDatabase db) : m_db(std::move(db)) {}

    std::vector<QSqlRecord> Select(const QString& sql, const QVariantMap& bindings) override;
    QString DaysBetween(const QString& later, const QString& earlier) const override;
    QString Truncated(const QString& expr) const override;
    QString SortKey(const QString& column) const override;
    QString WholeCodeBetween(const QString& column, const QString& lo, const QString& hi) const override;
    // The period holds a large share of all documents: one scan of the table and a sort
    // beat visiting every row through the patient index.
    QString FullScan() const override { return QStringLiteral(" not indexed"); }

private:
    QSqlDatabase m_db;
};
