/*
 * Fills report 1 from two sources: the summary counters of Conditions for rows 3 to 6 and
 * CountPersons' own statement for rows 1 and 2. FillTable adds all six rows, with placeholders in
 * row 2, and ExtraSteps then runs CountPersons and overwrites the count of row 1 and the count and
 * share of row 2. RoundHalfEven computes that share in integers.
 */
#include "reports/Unit_Report1.h"

std::vector<TCounterCondition> TReport1::Conditions() const
{
    // Three counters in this order: any abnormal lab, ECG or eye finding (on a card, lab values
    // only), Dispanser=2 and Dispanser=1; FillTable addresses them as 1, 2 and 3.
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
    // With whole 0 the share is 0; otherwise it rounds on the exact remainder: 1 of 8 gives 12 rem
    // 4, twice 4 equals 8 and 12 is even, so 12; 3 of 8 gives 37 rem 4, and 37 is odd, so 38.
    if (whole == 0)
        return 0;
    // qint64 keeps part × 100 from overflowing int.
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
    // Row 6 adds new and earlier registrations; with no one examined it prints 0 directly.
    const QString registered = Total() == 0 ? "0" : QString::number(m_counts[fresh] + m_counts[before]);
    AddRow("  1  ", " Общее количество осмотренных", QString::number(Total()), TotalShare());
    // Row 2's two zeros are placeholders that ExtraSteps replaces.
    AddRow("  2  ", " Количество выявленных лиц с артериальной\n гипертонией", "0", "0", 2);
    AddRow("  3  ", " Количество обследованных лиц с артериальной\n гипертонией", Count(investigated),
           Share(investigated), 2);
    AddRow("  4  ", " Количество впервые взятых на\n диспансерный учёт", Count(fresh), Share(fresh), 2);
    AddRow("  5  ", " Количество состоявших ранее на диспансерном\n учёте", Count(before), Share(before), 2);
    AddRow("  6  ", " Итого: Количество находящихся на диспансерном\n учёте", registered,
           Percent(m_counts[fresh] + m_counts[before], Total()), 2);
}

void TReport1::CountPersons()
{
    const TReportDb& db = Db();
    // Days to :now_date over 365.0, so the age is today's, not the age at the document.
    const QString age = QString("(%1/365.0)").arg(db.DaysBetween(":now_date", "p.prndate"));
    const QString inPeriod = "d.DocDate>=:start and d.DocDate<=:stop";
    // Per patient (a patient is one person of one workstation: in the region the local
    // identifier alone repeats), in one pass over the documents: examined, a document in the
    // period; latest, the date of his latest document. He is counted with hypertension when
    // that latest date falls in the period and a document of the period of that date carries
    // the diagnosis 9 (h: the patients and dates of such documents).
    const QString perPatient =
        QString("select %1d.prnlid, max(case when %2 then 1 else 0 end) as examined, max(d.docdate) as latest"
                " from document d where %3 group by %1d.prnlid")
            .arg(db.Key("d"), inPeriod, db.InScope("d"));
    // Only documents of the period with primary diagnosis 9 count; the same Key prefix on both
    // sides of the in matches a diagnosis to its document by the full key.
    const QString withDiagnosis =
        QString("select distinct %1d9.prnlid, d9.docdate from document d9"
                " where %3 and (%1d9.doclid) in (select %2pd.doclid from primdiag pd where pd.diaggid = 9)"
                " and d9.DocDate>=:start and d9.DocDate<=:stop")
            .arg(db.Key("d9"), db.Key("pd"), db.InScope("d9"));
    // The second arg fills %9 and %10, the lowest markers left after the first. count(*) counts
    // examined patients passing the sex (:sex 2 accepts both), area, age and city filters. latest
    // is taken over all documents in scope, so a patient whose latest document falls after :stop
    // is not counted hypertensive even with diagnosis 9 in the period; coalesce gives 0 when
    // nobody passes.
    const QString sql = QString("select count(*), coalesce(sum(case when g.latest>=:start and g.latest<=:stop"
                                " and h.prnlid is not null then 1 else 0 end), 0)"
                                " from (%1) g"
                                " left join (%9) h on h.prnlid = g.prnlid and h.docdate = g.latest%10"
                                " join person p on p.prnlid = g.prnlid%2"
                                " join address a on a.adrlid = p.adrlid%3"
                                " join city c on c.citylid = a.citylid%4"
                                " join registrationarea ra on ra.arealid = p.arealid%5"
                                " where g.examined = 1"
                                " and (p.prnsex = :sex or :sex = 2)"
                                " and %6"
                                " and (%7 >= :age_min and %7 <= :age_max)"
                                " and %8")
                            .arg(perPatient, db.Same("p", "g"), db.Same("a", "p"), db.Same("c", "a"),
                                 db.Same("ra", "p"), Areas().Condition("ra.areacode", db), age, db.CityCondition("c"))
                            .arg(withDiagnosis, db.Same("h", "g"));
    const std::vector<QSqlRecord> rows = Select(sql);
    // An empty result leaves both counts at 0.
    m_examined = rows.empty() ? 0 : rows.front().value(0).toInt();
    m_hypertensive = rows.empty() ? 0 : rows.front().value(1).toInt();
}

void TReport1::ExtraSteps()
{
    CountPersons();
    // Needs FillTable's rows: row 1's count cell and row 2's count and share cells, indices 2 and
    // 3, are overwritten.
    m_rows[0].cells[2] = QString::number(m_examined);
    m_rows[1].cells[2] = QString::number(m_hypertensive);
    m_rows[1].cells[3] = QString::number(RoundHalfEven(m_hypertensive, m_examined));
}
