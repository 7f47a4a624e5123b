/*
 * Lists patients whose systolic and diastolic pressures both lie in bands given as parameters, on
 * a sheet (pi) or card (sc) row stamped within the period. ParseParameters reads the bands, title
 * and source, ExtraBindings binds the bands, and ListConditions names them. The aliases hi and low
 * let TReport7 read the pressures from either kind.
 */
#include "reports/Unit_Report6.h"

void TReport6::ParseParameters()
{
    TPatientList::ParseParameters();
    // Items 8 to 11 are the systolic band's bounds and then the diastolic's; item 12 is the title
    // and item 13 the document kind.
    m_maxStart = ParseWholeNumber(Item(8));
    m_maxStop = ParseWholeNumber(Item(9));
    m_minStart = ParseWholeNumber(Item(10));
    m_minStop = ParseWholeNumber(Item(11));
    m_title = Item(12);
    SetSource(ParseWholeNumber(Item(13)));
}

QVariantMap TReport6::ExtraBindings() const
{
    return {{":max_start", m_maxStart}, {":max_stop", m_maxStop}, {":min_start", m_minStart}, {":min_stop", m_minStop}};
}

QString TReport6::SelectColumns() const
{
    return Sheets() ? "p.prndate, c.cityname, s.strname, a.adrhousnum, a.adrroomnum, pi.dispanser, pi.smoking,"
                      " pi.alsblchol holesterin, pi.indexketle, pi.alsblgluk sahar, pi.objcad hi, pi.objdad low"
                    : "p.prndate, c.cityname, s.strname, a.adrhousnum, a.adrroomnum, sc.dispanser, sc.smoking,"
                      " sc.holest holesterin, sc.indexketle, sc.bloodgluk sahar, sc.adsredhi hi, sc.adsredlow low";
}

QString TReport6::MadeInPeriod(const QString& alias)
{
    // The stamp holds the time of day: the period's end date reaches to its midnight.
    return QString("(%1.crdate >= :start and %1.crdate < :stop_next)").arg(alias);
}

QString TReport6::ListConditions() const
{
    // between includes both bounds: with bands 140-159 and 90-99, 150/99 is listed and 150/100 is
    // not.
    return Sheets()
               ? "(pi.objcad between :max_start and :max_stop) and (pi.objdad between :min_start and :min_stop) and "
                     + MadeInPeriod("pi")
               : "(sc.adsredhi between :max_start and :max_stop) and (sc.adsredlow between :min_start and :min_stop) "
                 "and "
                     + MadeInPeriod("sc");
}

QStringList TReport6::TitleLines() const
{
    return {m_title, SourceLine()};
}

std::vector<TListColumn> TReport6::CommonColumns(const QString& sugarHead)
{
    return {
        {"", "№ п/п", 12, [](const QSqlRecord&, int n) { return QString::number(n); }, 11, false, true},
        {"", "Ф.И.О.", 51, [](const QSqlRecord& r, int) { return FullName(r); }},
        {"", "Дата рождения", 21,
         [](const QSqlRecord& r, int) {
             // Only the first ten characters, the ISO date, are read, so a value carrying a time
             // of day still parses; anything else leaves the cell empty.
             const QDate d = QDate::fromString(Field(r, "prndate").toString().left(10), Qt::ISODate);
             return d.isValid() ? ShortDateText(d) : QString();
         }},
        {"", "Адрес", 54, [](const QSqlRecord& r, int) { return AddressText(r); }},
        {"", "Состоит на \"Д\" учете", 20, [](const QSqlRecord& r, int) { return Flag(Field(r, "dispanser")); }, 11,
         true},
        {"Факторы риска", "Курение", 17, [](const QSqlRecord& r, int) { return Flag(Field(r, "smoking")); }, 11, true},
        {"Факторы риска", "Повышен. холестерин", 23,
         [](const QSqlRecord& r, int) { return Mark(Field(r, "holesterin"), 6.75); }, 8, true},
        {"Факторы риска", "Ожирение", 20, [](const QSqlRecord& r, int) { return Mark(Field(r, "indexketle"), 29); }, 11,
         true},
        {"Факторы риска", sugarHead, 17, [](const QSqlRecord& r, int) { return Mark(Field(r, "sahar"), 5.5); }, 8,
         true},
    };
}

std::vector<TListColumn> TReport6::Columns() const
{
    std::vector<TListColumn> c = CommonColumns("Повышен. сахар");
    c.push_back({"", "Примечание", 34, [](const QSqlRecord&, int) { return QString(); }});
    return c;
}
