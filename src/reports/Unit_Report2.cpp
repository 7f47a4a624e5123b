/*
 * Defines report 2 as two counters, hypertension by THypertension's sheet condition and drug
 * intake in the last two weeks, and prints the examined total with each counter's count and share.
 */
#include "reports/Unit_Report2.h"
#include "documents/Unit_Hypertension.h"

std::vector<TCounterCondition> TReport2::Conditions() const
{
    return {
        TCounterCondition::BothKinds(THypertension::SheetCondition()),
        TCounterCondition::BothKinds("PI.PinPrepAD=1"),
    };
}

QStringList TReport2::TitleLines() const
{
    return {"Приём гипотензивных препаратов последние две недели у лиц имеющих",
            "артериальную гипертонию среди осмотренных за отчётный период по", "поликлинике, терапевтическому участку"};
}

void TReport2::FillTable()
{
    // Count(1) and Count(2) follow the order of Conditions.
    AddRow("  1  ", " Общее количество осмотренных", QString::number(Total()), TotalShare());
    AddRow("  2  ", " Количество выявленных лиц с артериальной\n гипертонией", Count(1), Share(1), 2);
    AddRow("  3  ", " Количество принимавших гипотензивные препараты  последние две недели", Count(2), Share(2), 2);
}
