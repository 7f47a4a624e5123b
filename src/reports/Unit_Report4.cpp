/*
 * Counts the hypertensive examined by blood pressure grade and, within each grade, those who took
 * drugs, then lays the counts out as the report's rows. CounterConditions builds one condition per
 * counter, each grade's condition including the hypertension condition. FillTable reads the
 * resulting m_counts by TCounter index, so the list order and the enum order must agree.
 */
#include "reports/Unit_Report4.h"
#include "documents/Unit_Hypertension.h"

std::vector<TCounterCondition> TReport4::Conditions() const
{
    return CounterConditions();
}

std::vector<TCounterCondition> TReport4::CounterConditions()
{
    // A grade is tested only for a hypertensive document, its drug count only within it.
    const QString h = "(" + THypertension::SheetCondition() + ")";
    // A grade needs one pressure at or above its lower bound and both below its upper bounds. For
    // example, 150/85 is grade 1, while 150/105 fails grade 1 on the diastolic and is grade 2.
    const QString g1 = h + " and (PI.ObjCAD>=140 or PI.ObjDAD>=90) and PI.ObjCAD<160 and PI.ObjDAD<100";
    const QString g2 = h + " and (PI.ObjCAD>=160 or PI.ObjDAD>=100) and PI.ObjCAD<180 and PI.ObjDAD<110";
    const QString g3 = h + " and (PI.ObjCAD>=180 or PI.ObjDAD>=110)";
    // Appended to a grade's condition, this counts that grade's patients who took drugs, the
    // counter right after the grade in TCounter.
    const QString drugs = " and PI.PinPrepAD=1";
    std::vector<TCounterCondition> c;
    // In the order of TCounter.
    for (const QString& s : {h, g1, g1 + drugs, g2, g2 + drugs, g3, g3 + drugs})
        c.push_back(TCounterCondition::BothKinds(s));
    return c;
}

QStringList TReport4::TitleLines() const
{
    return {"Уровни артериального давления у больных артериальной гипертонией в",
            "зависимости от степени (артериальной гипертонии по классификации", "ВОЗ)"};
}

void TReport4::FillTable()
{
    const bool any = Total() > 0;
    // A figure shows "0" unless the total, the hypertensive count and, for a grade, the grade's
    // own count are all above zero; in that case Share and the counts are not consulted.
    const bool hyper = any && m_counts[Hypertensive] > 0;
    auto grade = [&](int index) { return hyper && m_counts[index] > 0; };
    auto count = [&](int index, bool shown) { return shown ? QString::number(m_counts[index]) : QStringLiteral("0"); };
    auto share = [&](int index, bool shown) { return shown ? Share(index) : QStringLiteral("0"); };

    AddRow(" 1.  ", " Общее количество осмотренных", QString::number(Total()), TotalShare());
    AddRow(" 2.", " Количество выявленных лиц с артериальной гипертонией", count(Hypertensive, hyper),
           share(Hypertensive, hyper), 2);
    AddRow(" 3.", " Количество больных АГ 1 степени (\"мягкой\" АГ)\n САД 140-159 мм рт.ст. и или ДАД 90-99 мм рт.ст.",
           count(Grade1, grade(Grade1)), share(Grade1, grade(Grade1)), 2);
    AddRow(" 4.",
           " Количество больных АГ 2 степени (\"умеренной\" АГ)\n САД 160-179 мм рт.ст. и или ДАД 100-109 мм рт.ст.",
           count(Grade2, grade(Grade2)), share(Grade2, grade(Grade2)), 2);
    AddRow(" 5.", " Количество больных АГ 3 степени (\"тяжёлая\" АГ)\n САД >= 180 мм рт.ст. и или ДАД >= 110 мм рт.ст.",
           count(Grade3, grade(Grade3)), share(Grade3, grade(Grade3)), 2);
    // The heading row spans the full width, 177, which the five widths of each grade row below
    // also add up to.
    m_rows.push_back({{"\nПринимали гипотензивные препараты в последние 2 недели из общего\n"
                       "количества больных артериальной гипертонией"},
                      {177},
                      3,
                      true});
    auto sub = [&](const QString& number, const QString& caption, int index) {
        const bool shown = grade(index);
        // The drug share is of the grade, not of the total: grade 1 with 10 patients, 4 of them on
        // drugs, shows 40.
        const QString drugs = shown ? Percent(m_counts[index + 1], m_counts[index]) : QStringLiteral("0");
        m_rows.push_back(
            {{number, caption, count(index, shown), count(index + 1, shown), drugs}, {7, 99, 23, 24, 24}, 3, true});
    };
    sub(" 6.", " Больные АГ 1 степени (\"мягкой\" АГ)\n САД 140-159 мм рт.ст.  и или ДАД 90-99 мм рт.ст.", Grade1);
    sub(" 7.", " Больные АГ 2 степени (\"умеренной\" АГ)\n САД 160-179 мм рт.ст. и или ДАД 100-109 мм  рт.ст.", Grade2);
    sub(" 8.", " Больные АГ 3 степени (\"тяжёлой\" АГ)\n САД >= 180 мм рт.ст. и или ДАД >= 110 мм  рт.ст.", Grade3);
}
