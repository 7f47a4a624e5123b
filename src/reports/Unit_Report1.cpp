#include "reports/Unit_Report1.h"

void TReport1::RunReport(QSqlDatabase db, const QStringList& params, int decimals, TProgressCallback progress)
{
    TReport1 report(std::move(db), params, decimals, std::move(progress));
    ::RunReport(report);
}

std::vector<TCounterCondition> TReport1::Conditions() const
{
    return {
        {"PI.AlsUrAlbum<>0 or PI.AlsUrRed<>0 or PI.AlsUrLeucs<>0 or PI.AlsBlHb<>0 or PI.AlsBlCOE<>0 or PI.AlsBlRed<>0"
         " or PI.AlsBlChol<>0 or PI.AlsBlGluk<>0 or PI.EKGHemChng=1 or PI.EKGDeprSt=1 or PI.EKGNegT=1"
         " or PI.EyeAngGip=1 or PI.EyeAngAter=1",
         "SC.BloodGluk<>0 or SC.Holest<>0 or SC.HolestLPVP<>0 or SC.Trigliceridy<>0 or SC.Gemoglobin<>0"
         " or SC.Eritrocity<>0 or SC.COE<>0"},
        TCounterCondition::BothKinds("PI.Dispanser=2"),
        TCounterCondition::BothKinds("PI.Dispanser=1"),
    };
}

QStringList TReport1::TitleLines() const
{
    return {"Результаты активного выявления артериальной гипертонии по поликлинике,", "терапевтическому участку"};
}

int TReport1::RoundHalfEven(int part, int whole)
{
    if (whole == 0)
        return 0;
    const qint64 num = qint64(part) * 100;
    qint64 q = num / whole;
    const qint64 twice = 2 * (num % whole);
    if (twice > whole || (twice == whole && q % 2 != 0))
        ++q;
    return int(q);
}

void TReport1::FillTable()
{
    const int investigated = 1, fresh = 2, before = 3;
    const QString registered = Total() == 0 ? "0" : QString::number(m_counts[fresh] + m_counts[before]);
    AddRow("  1  ", " Общее количество осмотренных", QString::number(Total()), TotalShare());
    AddRow("  2  ", " Количество выявленных лиц с артериальной\n гипертонией", "0", "0", 2);
    AddRow("  3  ", " Количество обследованных лиц с артериальной\n гипертонией", Count(investigated),
           Share(investigated), 2);
    AddRow("  4  ", " Количество впервые взятых на\n диспансерный отчёт", Count(fresh), Share(fresh), 2);
    AddRow("  5  ", " Количество состоявших ранее на диспансерном\n учёте", Count(before), Share(before), 2);
    AddRow("  6  ", " Итого: Количество находящихся на диспансерном\n учёте", registered,
           Percent(m_counts[fresh] + m_counts[before], Total()), 2);
}

int TReport1::CountPersons(bool withHypertension)
{
    const TReportDb& db = Db();
    const QString age = QString("(%1/365.0)").arg(db.DaysBetween(":now_date", "p.prndate"));
    // A patient is one person of one workstation: in the region the local identifier alone
    // repeats.
    const QString person = db.RowIdentity("p", "prnlid");
    QString sql = QString("select count(distinct %1) from person p, document d, address a, city c, registrationarea ra")
                      .arg(person);
    const TReportDb::TLatestDate latest = db.LatestDocumentDate("d", "p");
    if (withHypertension)
        sql += ", primdiag pd" + latest.from;
    sql += " where d.prnlid = p.prnlid" + db.Same("d", "p") + " and a.adrlid = p.adrlid" + db.Same("a", "p") +
           " and c.citylid = a.citylid" + db.Same("c", "a") + " and ra.arealid = p.arealid" + db.Same("ra", "p") +
           " and " + db.InScope("d") +
           " and (p.prnsex = :sex or :sex = 2)"
           " and " + Areas().Condition("ra.areacode", db) +
           " and (" + age + " >= :age_min and " + age + " <= :age_max)"
           " and (d.DocDate>=:start and d.DocDate<=:stop)"
           " and " + db.CityCondition("c");
    if (withHypertension)
        sql += " and " + latest.condition + " and pd.doclid = d.doclid" + db.Same("pd", "d") + " and (pd.diaggid = 9)";
    const std::vector<QSqlRecord> rows = Select(sql);
    return rows.empty() ? 0 : rows.front().value(0).toInt();
}

void TReport1::ExtraSteps()
{
    m_examined = CountPersons(false);
    m_hypertensive = CountPersons(true);
    m_rows[0].cells[2] = QString::number(m_examined);
    m_rows[1].cells[2] = QString::number(m_hypertensive);
    m_rows[1].cells[3] = QString::number(RoundHalfEven(m_hypertensive, m_examined));
}
