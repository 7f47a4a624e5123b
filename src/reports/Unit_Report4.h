#pragma once
// Report 4: blood pressure grades (WHO classification) among the examined with arterial
// hypertension, and drug intake within each grade. Grades take the higher class of the two
// pressures; shares of a grade's drug intake are of the grade.
#include "reports/Unit_SummaryReport.h"

class TReport4 : public TSummaryReport {
public:
    using TSummaryReport::TSummaryReport;
    // The report's counters in the order of Counts() after the total; other reports that
    // show its figures count with these.
    static std::vector<TCounterCondition> CounterConditions();
    // The counters by name: their index in Counts() (0 is the total examined); each grade is
    // followed by those of its patients who took drugs.
    enum TCounter : size_t { Hypertensive = 1, Grade1, Grade1Drugs, Grade2, Grade2Drugs, Grade3, Grade3Drugs };

protected:
    std::vector<TCounterCondition> Conditions() const override;
    bool AreaNullCounts() const override { return true; }
    QStringList TitleLines() const override;
    void FillTable() override;
};
