/*
 * Defines report 3's fourteen counters and prints them in three sections: all examined, those with
 * hypertension and those without. CounterConditions is static, so TRegionReport reuses the same
 * list in the same order; FillTable reads the counters by their TCounter names.
 */
#include "reports/Unit_Report3.h"
#include "documents/Unit_Hypertension.h"

std::vector<TCounterCondition> TReport3::Conditions() const
{
    return CounterConditions();
}

std::vector<TCounterCondition> TReport3::CounterConditions()
{
    const TCounterCondition H = TCounterCondition::BothKinds(THypertension::SheetCondition());
    const TCounterCondition S{"PI.Smoking=1", "SC.Smoking=1"};
    // On a card any of the three drink fields counts; overweight is above 24.9 and underweight
    // below 19.0, so 19.0 to 24.9 falls in neither.
    const TCounterCondition A{"PI.Spirits>=1", "SC.AlkBeer=1 or SC.AlkWine=1 or SC.AlkVodka=1"};
    const TCounterCondition O{"PI.IndexKetle>24.9", "SC.IndexKetle>24.9"};
    const TCounterCondition U{"PI.IndexKetle<19.0", "SC.IndexKetle<19.0"};
    // Brackets each side and joins them with and, negating the first when asked: both(H, S, true)
    // gives not (H) and (PI.Smoking=1) for sheets, and the card text is built the same way.
    auto both = [](const TCounterCondition& a, const TCounterCondition& b, bool negateA) {
        const char* f = negateA ? "not (%1) and (%2)" : "(%1) and (%2)";
        return TCounterCondition{QString(f).arg(a.sheet, b.sheet), QString(f).arg(a.card, b.card)};
    };
    // The plain negation of H, used for the Healthy counter.
    const TCounterCondition notH{"not (" + H.sheet + ")", "not (" + H.card + ")"};
    // In the order of TCounter.
    return {S,
            A,
            O,
            U,
            H,
            both(H, S, false),
            both(H, A, false),
            both(H, O, false),
            both(H, U, false),
            notH,
            both(H, S, true),
            both(H, A, true),
            both(H, O, true),
            both(H, U, true)};
}

QStringList TReport3::TitleLines() const
{
    return {"Частота встречаемости факторов риска среди осмотренных"};
}

void TReport3::FillTable()
{
    auto counted = [this](const QString& number, const QString& caption, TCounter index) {
        AddRow(number, caption, Count(index), Share(index));
    };
    // Adds an empty row between the sections.
    auto blank = [this] { AddRow("", "", "", ""); };
    const QString overweight = " ФР Избыточная масса тела (Индекс Кетле>24.9)";
    const QString underweight = " ФР Недостаточная масса тела (Индекс Кетле<19.0)";
    // Section heading rows leave the count and share cells empty.
    AddRow("1.  ", " Частота встречаемости факторов риска\n среди осмотренных", "", "", 2);
    AddRow("1.1 ", " Общее количество осмотренных", QString::number(Total()), TotalShare());
    counted("1.2 ", " ФР Курение", Smokers);
    counted("1.3", " ФР Употребление алкоголя", Drinkers);
    counted("1.4 ", overweight, Overweight);
    counted("1.5 ", underweight, Underweight);
    blank();
    AddRow("2.", " Частота встречаемости факторов риска среди выявленных лиц с артериальной гипертонией", "", "", 2);
    counted("2.1 ", " Количество вывленных лиц с артериальной гипертонией", Hypertensive);
    counted("2.2 ", " ФР Курение", HypertensiveSmokers);
    counted("2.3", " ФР Употребление алкоголя", HypertensiveDrinkers);
    counted("2.4 ", overweight, HypertensiveOverweight);
    counted("2.5 ", underweight, HypertensiveUnderweight);
    blank();
    AddRow("3.",
           " Частота встречаемости факторов риска среди выявленных лиц не имеющих артериальной гипертонии (здоровых)",
           "", "", 2);
    counted("3.1 ", " Количество вывленных лиц без артериальной гипертонии", Healthy);
    counted("3.2 ", " ФР Курение", HealthySmokers);
    counted("3.3", " ФР Употребление алкоголя", HealthyDrinkers);
    counted("3.4 ", "ФР Избыточная масса тела (Индекс Кетле>24.9)", HealthyOverweight);
    counted("3.5 ", underweight, HealthyUnderweight);
    blank();
}
