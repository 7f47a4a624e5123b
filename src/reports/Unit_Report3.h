#pragma once
// Report 3: how often smoking, alcohol, overweight and underweight occur among the examined,
// among those with arterial hypertension and among those without. Every share is of the
// total examined.
#include "reports/Unit_SummaryReport.h"

class TReport3 : public TSummaryReport {
public:
    using TSummaryReport::TSummaryReport;
    // The report's counters in the order of Counts() after the total; other reports that
    // show its figures count with these.
    static std::vector<TCounterCondition> CounterConditions();
    // The counters by name: their index in Counts() (0 is the total examined).
    enum TCounter : size_t {
        Smokers = 1,
        Drinkers,
        Overweight,
        Underweight,
        Hypertensive,
        HypertensiveSmokers,
        HypertensiveDrinkers,
        HypertensiveOverweight,
        HypertensiveUnderweight,
        Healthy,
        HealthySmokers,
        HealthyDrinkers,
        HealthyOverweight,
        HealthyUnderweight,
    };

protected:
    std::vector<TCounterCondition> Conditions() const override;
    bool AreaNullCounts() const override { return true; }
    QStringList TitleLines() const override;
    void FillTable() override;
};
