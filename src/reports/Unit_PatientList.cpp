/*
 * Builds a printed list of patients from the latest document of one source per patient, either
 * primary-inspection sheets or screening cards (m_source 1 or 2). CollectData assembles one SQL
 * statement from the report database helpers, keeps its rows in m_records and calls LayOut. LayOut
 * builds the landscape page, the column header and one detail band, then adds a detail per row and
 * copies each detail's cell texts into PrintedTable behind a row of CSV heads. While rows are laid
 * out, Field finds columns through a name-to-index map reached by a thread-local pointer.
 */
#include "reports/Unit_PatientList.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "reports/Unit_ReportHeader.h"
#include <string>
#include <string_view>
#include <unordered_map>

namespace {
// Header height in the layout's units; a grouped column splits it into a group row and a head row
// of 7 each.
const double kHeaderHeight = 14;
const double kDetailHeight = 13.5;

// is_transparent together with std::equal_to<> lets find take a std::string_view made from a const
// char* without building a std::string for each lookup.
struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The places of the columns of the list being laid out, by name: set while a list lays out
// its rows, which all come from one statement and have the same columns.
thread_local const std::unordered_map<std::string, int, TNameHash, std::equal_to<>>* t_places = nullptr;
} // namespace

// The map is used only when it is set and holds the name; any other name, or a call outside
// LayOut, falls back to QSqlRecord's lookup. Map keys are lower case, so a name in other letter
// case misses the map and is looked up by QSqlRecord instead.
QVariant TPatientList::Field(const QSqlRecord& r, const char* name)
{
    // QSqlRecord's own lookup by name compares the name with every column's, and a list
    // reads a dozen columns of each of its rows.
    if (t_places) {
        const auto known = t_places->find(std::string_view(name));
        if (known != t_places->end())
            return r.value(known->second);
    }
    return r.value(QLatin1StringView(name));
}

QString TPatientList::FullName(const QSqlRecord& r)
{
    return Field(r, "prnsurname").toString() + "\n" + Field(r, "prnname").toString() + "\n"
           + Field(r, "prnotch").toString();
}

QString TPatientList::AddressText(const QSqlRecord& r)
{
    const QString room = Field(r, "adrroomnum").toString();
    // The flat appears only when the room number reads as a positive integer. "12" gives "кв.12",
    // while "0", an empty value or "12a" give nothing.
    const QString flat = room.trimmed().toInt() > 0 ? "кв." + room : QString();
    return Field(r, "cityname").toString() + "\n" + Field(r, "strname").toString() + "\nд."
           + Field(r, "adrhousnum").toString() + " " + flat;
}

QString TPatientList::Mark(const QVariant& value, double threshold)
{
    // A null value is never marked. Otherwise, with threshold 5, the value 5.5 gives V and 4.9 an
    // empty string.
    return !value.isNull() && value.toDouble() >= threshold ? QStringLiteral("V") : QString();
}

QString TPatientList::Flag(const QVariant& value)
{
    // Only a value of exactly 1 is marked; 0, 2 and null give an empty cell.
    return !value.isNull() && value.toInt() == 1 ? QStringLiteral("V") : QString();
}

void TPatientList::SetSource(int source)
{
    // Only 1 and 2 are accepted, because CollectData puts the value straight into the DtpGID
    // condition.
    if (source != 1 && source != 2)
        throw AppException(QString::fromUtf8("Неизвестный источник данных отчёта: %1.").arg(source));
    m_source = source;
}

QString TPatientList::SourceLine() const
{
    return Sheets() ? QStringLiteral("(по данным листов первичного обследования)")
                    : QStringLiteral("(по данным карт скрининга)");
}

QString TPatientList::PreviewTitle() const
{
    return TitleLines().join(' ');
}

void TPatientList::CollectData()
{
    const TReportDb& db = Db();
    const QString table = Sheets() ? "primaryinspection pi" : "scriningcard sc";
    // Age in years is the days between :now_date and p.prndate divided by 365.0, so 7300 days
    // gives 20.0. The same expression fills {age} in the select list and the age bounds in the
    // where clause.
    const QString age = QString("(%1/365.0)").arg(db.DaysBetween(":now_date", "p.prndate"));
    // Documents are grouped by PrnLID and ordered DocDate desc, then DocLID desc, so on a tie of
    // dates the larger DocLID comes first.
    const QString latest = db.FirstOfEach(db.Key("Document") + "DocLID, PrnLID, DocDate", db.Key("Document") + "PrnLID",
                                          "DocDate desc, DocLID desc",
                                          QString("from Document%1 where DtpGID = %2 and %3")
                                              .arg(db.FullScan())
                                              .arg(m_source)
                                              .arg(db.InScope("Document")));
    // Three arg calls fill the placeholders in order: %1 to %9, then %10 to %18, then %19 with the
    // person key before the final p.prnlid, and %8 gets an empty string. Each multi-argument arg
    // replaces the lowest-numbered placeholders left, so the text has to keep this numbering.
    QString sql =
        QString("with latest as (%1) "
                "select p.prnsurname, p.prnname, p.prnotch, %2"
                " from latest d%8"
                " join %3 on %4.doclid = d.doclid%10"
                " join person p on d.prnlid = p.prnlid%9"
                " join address a on a.adrlid = p.adrlid%11"
                " join city c on c.citylid = a.citylid%12"
                " join street s on s.strlid = a.strlid%13"
                " join registrationarea ra on ra.arealid = p.arealid%14"
                " where %15"
                " and (%5 >= :age_min and %5 <= :age_max)"
                " and ((p.prnsex = :sex) or (:sex = 2))"
                " and %6 and %7"
                " order by %16, %17, %18, %19p.prnlid")
            .arg(latest, SelectColumns().replace("{age}", age), table, Doc(), age, Areas().Condition("ra.areacode", db),
                 ListConditions(), QString(), db.Same("p", "d"))
            .arg(db.Same(Doc(), "d"), db.Same("a", "p"), db.Same("c", "a"), db.Same("s", "a"), db.Same("ra", "p"),
                 db.CityCondition("c"), db.SortKey("p.prnsurname"), db.SortKey("p.prnname"), db.SortKey("p.prnotch"))
            .arg(db.Key("p"));
    m_records = Select(sql);
    Progress(100);
    PageLayout().SetTitle(PreviewTitle());
    LayOut();
}

void TPatientList::LayOut()
{
    TReportLayout& layout = PageLayout();
    // Assigning a fresh layout drops whatever an earlier LayOut added, so LayOut can run again on
    // the same records.
    layout = TReportLayout(TReportLayout::Landscape, {10, 10, RightMargin(), 10});
    // A page that has fallen out of the folder can be put back in its place.
    layout.SetPageNumbers(true);
    layout.SetTitle(PreviewTitle());
    AddTitleMemo(layout, TitleLines(), TitlePointSize(), false);
    AddListHeader(layout, m_params, ScopeCaption());

    const std::vector<TListColumn> columns = Columns();
    TReportBand& header = layout.ColumnHeader();
    header.height = kHeaderHeight;
    TReportBand detail{kDetailHeight, {}};
    QStringList csvHeads;
    // x is each column's left edge, the sum of the widths before it.
    double x = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const TListColumn& c = columns[i];
        if (c.group.isEmpty()) {
            header.Add({x, 0, c.width, kHeaderHeight}, c.head).Framed().Center().Wrap().Bold().Size(c.headPointSize);
            csvHeads << c.head;
        } else {
            // The group head spans the run of columns that share it.
            if (i == 0 || columns[i - 1].group != c.group) {
                double w = 0;
                for (size_t j = i; j < columns.size() && columns[j].group == c.group; ++j)
                    w += columns[j].width;
                header.Add({x, 0, w, kHeaderHeight / 2}, c.group).Framed().Center().Bold();
            }
            header.Add({x, kHeaderHeight / 2, c.width, kHeaderHeight / 2}, c.head)
                .Framed()
                .Center()
                .Wrap()
                .Bold()
                .Size(c.headPointSize);
            // The CSV head joins group and head, because the CSV has a single header row.
            csvHeads << c.group + " " + c.head;
        }
        TReportCell& cell = detail.Add({x, 0, c.width, kDetailHeight}).Framed().Size(10).Expression(c.text);
        // Mark columns are centred, number columns are left-aligned and shrink, and other text
        // columns wrap.
        if (c.mark)
            cell.Center();
        else if (c.number)
            cell.Align(Qt::AlignLeft | Qt::AlignVCenter).Shrink();
        else
            cell.Align(Qt::AlignLeft | Qt::AlignVCenter).Wrap(); // a long name or street wraps, the row grows
        x += c.width;
    }
    TReportTable& table = PrintedTable();
    table.rows.clear();
    table.rows.push_back(csvHeads);
    std::unordered_map<std::string, int, TNameHash, std::equal_to<>> places;
    // Built from the first record only, since all rows come from one statement and share its
    // column order; an empty list leaves the map empty.
    if (!m_records.empty())
        for (int i = 0; i < m_records.front().count(); ++i)
            places.emplace(m_records.front().fieldName(i).toLower().toStdString(), i);
    // Sets t_places for the loop below and clears it on every exit, including an exception from
    // AddDetail, so Field never reaches the map after it is gone.
    struct TPlacesInUse {
        explicit TPlacesInUse(const decltype(places)* p) { t_places = p; }
        ~TPlacesInUse() { t_places = nullptr; }
    } inUse(&places);
    for (size_t r = 0; r < m_records.size(); ++r) {
        // Rows are numbered from 1. The CSV row is taken from Details().back(), the detail just
        // added, so both outputs match cell for cell.
        layout.AddDetail(detail, m_records[r], int(r) + 1);
        QStringList cells;
        for (const TReportCell& c : layout.Details().back().cells)
            cells << c.text;
        table.rows.push_back(cells);
    }
}
