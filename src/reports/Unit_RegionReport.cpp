/*
 * Turns the summary counters into the region report's lines and lays them out as a landscape
 * table. Conditions joins report 3's and report 4's counters into one list, so each group's counts
 * hold examined first, then report 3's, then report 4's; Report3 and Report4 map a named counter
 * to its slot there. CollectData names each group from CountGroups, adds polyclinics with no
 * documents, sorts and appends the total; LayOut then turns every line into strings through Cells
 * and feeds both the printed page and PrintedTable with them.
 */
#include "reports/Unit_RegionReport.h"
#include "reports/Unit_Report3.h"
#include "reports/Unit_Report4.h"
#include "reports/Unit_ReportHeader.h"
#include <algorithm>
#include <map>

namespace {
const double kHeadHeight = 16;
const double kRowHeight = 8;
} // namespace

size_t TRegionReport::Report4(TReport4::TCounter c)
{
    // Report 4's counters follow all of report 3's: with the 14 conditions
    // TReport3::CounterConditions returns, counter c sits at 14 + c.
    return TReport3::CounterConditions().size() + c;
}

std::vector<TCounterCondition> TRegionReport::Conditions() const
{
    // The order must stay report 3 then report 4, since Report3 and Report4 compute indices from
    // it.
    std::vector<TCounterCondition> c = TReport3::CounterConditions();
    for (const TCounterCondition& x : TReport4::CounterConditions())
        c.push_back(x);
    return c;
}

QStringList TRegionReport::TitleLines() const
{
    return {"Выявление артериальной гипертонии и факторы риска среди осмотренных", "по поликлиникам региона"};
}

void TRegionReport::CollectData()
{
    std::map<int, QString> names;
    // Names come only from Hospital rows with RgnWst = 0, trimmed; other groups fall back to a
    // numbered label.
    for (const QSqlRecord& r : Db().Select("select HspGID, MU from Hospital where RgnWst = 0", {}))
        names[r.value(0).toInt()] = r.value(1).toString().trimmed();
    auto nameOf = [&](int hsp) {
        // Negative identifiers, the -1 of GroupExpression for workstations without a polyclinic,
        // get a fixed label; an identifier with no name or an empty one gets a label with its
        // number.
        if (hsp < 0)
            return QStringLiteral("Рабочие места без поликлиники");
        const auto known = names.find(hsp);
        return known != names.end() && !known->second.isEmpty() ? known->second : QString("ЛПУ %1").arg(hsp);
    };
    const std::vector<TCounterCondition> conditions = Conditions();
    m_lines.clear();
    // One slot for examined plus one per condition, the size every group's counts must also have
    // for the sums below.
    TLine total{-2, QStringLiteral("Итого по региону"), std::vector<int>(conditions.size() + 1, 0)};
    for (const auto& [group, counts] : CountGroups(conditions)) {
        TLine line;
        // The group key is the text of coalesce(cw.HspGID, -1), read back as an int.
        line.hspGID = group.toInt();
        line.name = nameOf(line.hspGID);
        line.counts = counts;
        for (size_t i = 0; i < counts.size(); ++i)
            total.counts[i] += counts[i];
        m_lines.push_back(line);
    }
    // A polyclinic that examined nobody in the period is shown too, with its zeros.
    for (const QSqlRecord& r :
         Db().Select("select distinct HspGID from CentreWorkstation where HspGID is not null", {})) {
        const int hsp = r.value(0).toInt();
        // A polyclinic already present from the counts is not added twice, and distinct keeps one
        // listed by several CentreWorkstation rows to a single line.
        if (std::none_of(m_lines.begin(), m_lines.end(), [hsp](const TLine& l) { return l.hspGID == hsp; })) {
            m_lines.push_back({hsp, nameOf(hsp), std::vector<int>(conditions.size() + 1, 0)});
        }
    }
    // By name, ties by identifier, so polyclinics with the same name keep a fixed order; the total
    // is appended after sorting so it stays last.
    std::sort(m_lines.begin(), m_lines.end(),
              [](const TLine& a, const TLine& b) { return a.name == b.name ? a.hspGID < b.hspGID : a.name < b.name; });
    m_lines.push_back(total);
    // The total row's counts become m_counts, the member the other summary reports read their rows
    // from.
    m_counts = total.counts;
    Progress(100);
    PageLayout().SetTitle(TitleLines().join(' '));
    LayOut();
}

QStringList TRegionReport::Cells(const TLine& l) const
{
    const std::vector<int>& c = l.counts;
    const int examined = c[0];
    auto n = [&](size_t i) { return QString::number(c[i]); };
    const size_t hyper = Report4(TReport4::Hypertensive);
    // Yields 14 strings in the column order of LayOut; the hypertensive share is of the examined,
    // as Percent(30, 200) for 30 of 200.
    QStringList cells{l.name, QString::number(examined), n(hyper), Percent(c[hyper], examined)};
    // For each grade its count, then the share of that grade counted as taking drugs, so the
    // denominator is the grade's count, not the examined.
    for (const auto& [grade, drugs] :
         {std::pair{TReport4::Grade1, TReport4::Grade1Drugs}, std::pair{TReport4::Grade2, TReport4::Grade2Drugs},
          std::pair{TReport4::Grade3, TReport4::Grade3Drugs}})
        cells << n(Report4(grade)) << Percent(c[Report4(drugs)], c[Report4(grade)]);
    // Smokers and overweight use report 3's counters and are shares of the examined.
    for (const size_t factor : {Report3(TReport3::Smokers), Report3(TReport3::Overweight)})
        cells << n(factor) << Percent(c[factor], examined);
    return cells;
}

void TRegionReport::LayOut()
{
    TReportLayout& layout = PageLayout();
    // Assigning a fresh layout discards anything laid out before, so LayOut can run again without
    // duplicating bands.
    layout = TReportLayout(TReportLayout::Landscape, {10, 10, 10, 10});
    layout.SetTitle(TitleLines().join(' '));
    AddTitleMemo(layout, TitleLines(), 12, false);
    AddListHeader(layout, m_params, ScopeCaption().isEmpty() ? QStringLiteral("Регион") : ScopeCaption());
    // An empty 4 mm band separates the list header from the column header.
    layout.AddTitleBand(4);

    // The head: a group head over the runs that share one, as the patient lists print theirs.
    struct TColumn {
        QString group, head;
        double width;
    };
    // The widths sum to 275 mm; detail cells reuse them, one column per string from Cells.
    const std::vector<TColumn> columns = {
        {"", "Поликлиника", 53},
        {"", "Осмотрено", 18},
        {"Артериальная гипертония", "Абс.", 18},
        {"Артериальная гипертония", "%", 16},
        {"1 степень", "Абс.", 18},
        {"1 степень", "% леч.", 16},
        {"2 степень", "Абс.", 18},
        {"2 степень", "% леч.", 16},
        {"3 степень", "Абс.", 18},
        {"3 степень", "% леч.", 16},
        {"Курение", "Абс.", 18},
        {"Курение", "%", 16},
        {"Избыточная масса", "Абс.", 18},
        {"Избыточная масса", "%", 16},
    };
    TReportBand& header = layout.ColumnHeader();
    header.height = kHeadHeight;
    QStringList heads;
    double x = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const TColumn& c = columns[i];
        // A column with no group takes the full 16 mm height.
        if (c.group.isEmpty()) {
            header.Add({x, 0, c.width, kHeadHeight}, c.head).Framed().Center().Wrap().Bold().Size(9);
            heads << c.head;
        } else {
            // A group head is drawn once, at the first column of a run of equal groups, across the
            // run's total width in the top half; the smoking group spans 18 + 16 = 34 mm.
            if (i == 0 || columns[i - 1].group != c.group) {
                double w = 0;
                for (size_t j = i; j < columns.size() && columns[j].group == c.group; ++j)
                    w += columns[j].width;
                header.Add({x, 0, w, kHeadHeight / 2}, c.group).Framed().Center().Wrap().Bold().Size(9);
            }
            header.Add({x, kHeadHeight / 2, c.width, kHeadHeight / 2}, c.head).Framed().Center().Bold().Size(10);
            // The table has a single header row, so group and head are joined into one string.
            heads << c.group + " " + c.head;
        }
        x += c.width;
    }
    // PrintedTable gets the header row, then the same strings as each printed row, the total
    // included.
    TReportTable& table = PrintedTable();
    table.rows.clear();
    table.rows.push_back(heads);
    for (const TLine& line : m_lines) {
        const QStringList cells = Cells(line);
        TReportBand band{kRowHeight, {}};
        x = 0;
        for (int i = 0; i < cells.size(); ++i) {
            TReportCell& cell = band.Add({x, 0, columns[size_t(i)].width, kRowHeight}, cells[i]).Framed().Size(10);
            if (i == 0)
                cell.Align(Qt::AlignLeft | Qt::AlignVCenter).Wrap();
            else
                cell.Center();
            // Only the total line, hspGID -2, is bold.
            cell.Bold(line.hspGID == -2);
            x += columns[size_t(i)].width;
        }
        layout.AddDetail(band);
        table.rows.push_back(cells);
    }
}
