#pragma once
// The region's comparison of its polyclinics for the period: one row per polyclinic and a
// total row, with the figures of reports 3 and 4 side by side: examined, hypertensive (count
// and share of the examined), grades 1 to 3 with the share of each grade that took drugs,
// smokers and overweight (count and share of the examined). Counted with the same rules and
// the same counters as reports 3 and 4, grouped by the polyclinic of the workstation the
// document came from, so the total row is what those reports give for the whole region.
// It reads a regional database (its workstations' polyclinics), so only the centre offers it.
#include "reports/Unit_Report3.h"
#include "reports/Unit_Report4.h"
#include "reports/Unit_SummaryReport.h"

class TRegionReport : public TSummaryReport {
public:
    using TSummaryReport::TSummaryReport;

    struct TLine {
        int hspGID = -1; // -1 for workstations the centre knows no polyclinic of; -2 the total
        QString name;
        std::vector<int> counts; // [0] examined, then report 3's counters, then report 4's
    };
    const std::vector<TLine>& Lines() const { return m_lines; }
    // The index in counts of report 3's and report 4's named counters.
    static size_t Report3(TReport3::TCounter c) { return c; }
    static size_t Report4(TReport4::TCounter c);

protected:
    std::vector<TCounterCondition> Conditions() const override;
    bool AreaNullCounts() const override { return true; }
    QStringList TitleLines() const override;
    void FillTable() override {}
    QString GroupExpression() const override { return QStringLiteral("coalesce(cw.HspGID, -1)"); }
    QString GroupJoins() const override
    {
        return QStringLiteral(" left join CentreWorkstation cw on cw.WstGID = Doc.RgnWst");
    }
    void CollectData() override;

private:
    QStringList Cells(const TLine& line) const;
    void LayOut();
    std::vector<TLine> m_lines;
};
