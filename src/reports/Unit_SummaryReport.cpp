/*
 * Counts a summary report's patients in one SQL statement and lays the resulting table out as
 * printed bands. CollectData fixes the order: the subclass's conditions go to CountGroups, which
 * builds and runs the statement. FillTable then turns m_counts into m_rows, and ExtraSteps and the
 * title follow. LayOut emits a header row and one band per row, and copies each row into the
 * printed table as well.
 */
#include "reports/Unit_SummaryReport.h"
#include "data/Unit_Database.h"
#include "reports/Unit_ReportHeader.h"

TCounterCondition TCounterCondition::BothKinds(const QString& sheet)
{
    QString card = sheet;
    // The specific field renames must run before the general PI. to SC. swap, which would
    // otherwise turn PI.ObjCAD into SC.ObjCAD and leave it unmatched; "PI.ObjCAD >= 140 and
    // PI.PinPrepAD = 1" becomes "SC.ADSredHi >= 140 and SC.Preparat = 1".
    card.replace("PI.ObjCAD", "SC.ADSredHi")
        .replace("PI.ObjDAD", "SC.ADSredLow")
        .replace("PI.PinPrepAD", "SC.Preparat");
    card.replace("PI.", "SC.");
    return {sheet, card};
}

QString TSummaryReport::AgeExpression(const TReportDb& db)
{
    // Age in years as a real number, not truncated: 7300 days gives 20.0, so the age bounds are
    // compared against fractions of a year.
    return QString("(%1 / 365.0)").arg(db.DaysBetween("Doc.DocDate", "Per.PrnDate"));
}

QString TSummaryReport::BaseFilter(const TReportDb& db)
{
    // A sex outside 0 and 1, such as 2, keeps both sexes; both ends of the period are inclusive.
    return QString("%1"
                   " and (:sex not in (0, 1) or Per.PrnSex = :sex)"
                   " and %2 >= :age_min and %2 <= :age_max"
                   " and Doc.DocDate >= :start and Doc.DocDate <= :stop")
        .arg(db.CityCondition("City"), AgeExpression(db));
}

std::vector<std::pair<QVariant, std::vector<int>>>
TSummaryReport::CountGroups(const std::vector<TCounterCondition>& conditions)
{
    // One pass over both kinds: a counter's condition is the sheet's or the card's as the
    // document is one or the other.
    const QString group = GroupExpression();
    // Result columns: the group value when grouped, then count(*), then one sum per condition;
    // coalesce turns the null sum over no rows into 0.
    QStringList sums{"count(*)"};
    if (!group.isEmpty())
        sums.prepend(group + " as grp");
    for (const TCounterCondition& c : conditions)
        sums << QString("coalesce(sum(case when (Doc.DtpGID = 1 and (%1)) or (Doc.DtpGID = 2 and (%2)) then 1 else 0 "
                        "end), 0)")
                    .arg(c.sheet, c.card);
    const TReportDb& db = Db();
    QString area = Areas().Condition("RA.AreaCode", db);
    // An empty code is empty whether it is stored as null or as '' (a server's book may carry
    // either; the table engine the register came from did not tell them apart).
    if (AreaNullCounts())
        area = "(" + area + " or coalesce(RA.AreaCode, '') = '')";
    // The earliest document of the period per patient, ties broken by the smaller identifier,
    // with the fields the filter reads.
    const QString firstRows = db.FirstOfEach(
        db.Key("d") + "d.DocLID, d.DtpGID, d.PrnLID, d.DocDate", db.Key("d") + "d.PrnLID", "d.DocDate, d.DocLID",
        QString("from Document d%1 where d.DocDate >= :start and d.DocDate <= :stop and %2")
            .arg(db.FullScan(), db.InScope("d")));
    const QString sql =
        QString("with first as (%4) "
                "select %1 from first Doc"
                " join Person Per on Per.PrnLID = Doc.PrnLID%5"
                " join RegistrationArea RA on Per.AreaLID = RA.AreaLID%6"
                " join Address Ad on Per.AdrLID = Ad.AdrLID%7"
                " join City on Ad.CityLID = City.CityLID%8"
                " left join PrimaryInspection PI on Doc.DtpGID = 1 and PI.DocLID = Doc.DocLID%9"
                " left join ScriningCard SC on Doc.DtpGID = 2 and SC.DocLID = Doc.DocLID%10%11"
                " where ((Doc.DtpGID = 1 and PI.DocLID is not null) or (Doc.DtpGID = 2 and SC.DocLID is not null))"
                " and %2 and %3%12")
            .arg(sums.join(", "), area, BaseFilter(db), firstRows, db.Same("Per", "Doc"), db.Same("RA", "Per"),
                 db.Same("Ad", "Per"), db.Same("City", "Ad"), db.Same("PI", "Doc"))
            .arg(db.Same("SC", "Doc"), GroupJoins(), group.isEmpty() ? QString() : QString(" group by grp"));
    std::vector<std::pair<QVariant, std::vector<int>>> groups;
    // When grouped, the group value takes column 0 and the counts shift one column to the right.
    const int first = group.isEmpty() ? 0 : 1;
    for (const QSqlRecord& r : Select(sql)) {
        std::vector<int> counts(conditions.size() + 1, 0);
        for (size_t i = 0; i < counts.size(); ++i)
            counts[i] = r.value(int(i) + first).toInt();
        groups.push_back({first ? r.value(0) : QVariant(), counts});
    }
    return groups;
}

std::vector<int> TSummaryReport::CountFirstDocuments(const std::vector<TCounterCondition>& conditions)
{
    const auto groups = CountGroups(conditions);
    // Without grouping, the aggregate yields one row; an empty result still gives a zero for every
    // counter.
    return groups.empty() ? std::vector<int>(conditions.size() + 1, 0) : groups.front().second;
}

void TSummaryReport::CollectData()
{
    const std::vector<TCounterCondition> conditions = Conditions();
    m_counts = CountFirstDocuments(conditions);
    // Counting is a single statement, so progress jumps straight to complete.
    Progress(100);
    // Cleared so that a repeated build does not append the rows twice.
    m_rows.clear();
    FillTable();
    ExtraSteps();
    PageLayout().SetTitle(TitleLines().join(' '));
    LayOut();
}

void TSummaryReport::AddRow(const QString& number, const QString& caption, const QString& abs, const QString& pct,
                            int lines)
{
    // The widths total 177 mm and are placed from x = 7 mm in LayOut.
    m_rows.push_back({{number, caption, abs, pct}, {7, 122, 24, 24}, lines, true});
}

void TSummaryReport::LayOut()
{
    TReportLayout& layout = PageLayout();
    AddTitleMemo(layout, TitleLines(), 12, true);
    AddSummaryHeader(layout, m_params, AreaNullCounts(), ScopeCaption());
    TReportTable& table = PrintedTable();
    table.rows.push_back({"№", "Показатели", "Абс.", "%"});
    for (const TSummaryRow& row : m_rows) {
        // One millimetre beyond the lines' height; a three-line row is 3 * kLineHeight + 1 mm
        // tall.
        const double height = row.lines * kLineHeight + 1;
        TReportBand band{height, {}};
        double x = 7;
        for (int i = 0; i < row.cells.size(); ++i) {
            const double w = row.widths[size_t(i)];
            TReportCell& c = band.Add({x, 0, w, height}, row.cells[i]).Framed(row.framed);
            // Captions read from the left; numbers stand centred in their cells.
            if (row.cells.size() == 1)
                c.Center().Wrap();
            else if (i == 1)
                c.Align(Qt::AlignLeft | Qt::AlignVCenter).Wrap();
            else
                c.Center();
            x += w;
        }
        layout.AddDetail(band);
        table.rows.push_back(row.cells);
    }
}
