/*
 * Lists patients whose cholesterol, blood sugar or body-mass index reach a bound, reading either
 * the sheet (pi) or the card (sc) columns as Sheets() chooses. SelectColumns gives both kinds the
 * same aliases (holesterin, sahar, indexketle and the family fields by name), so Columns reads one
 * set of names whichever kind was selected. ListConditions decides who is listed; the columns then
 * mark each factor against bounds of their own.
 */
#include "reports/Unit_Report5.h"

namespace {
// These are the family history fields, selected under their own names and read back by the same
// names in the family column, one set for sheets and one for cards.
const char* const kSheetFamily[] = {"hypfather", "hypmother", "inffather",    "infmother",
                                    "insfather", "insmother", "diabetfather", "diabetmother"};
const char* const kCardFamily[] = {"fatherhyper",  "motherhyper",  "fatherstenokardia", "motherstenokardia",
                                   "fatheradhi",   "motheradhi",   "fatherinfarkt",     "motherinfarkt",
                                   "fatherdiabet", "motherdiabet", "fathertuber",       "mothertuber",
                                   "fatherpochki", "motherpochki"};
} // namespace

void TReport5::ParseParameters()
{
    TPatientList::ParseParameters();
    // Item 8 of the parameter list picks the document kind; a non-number throws AppException.
    SetSource(ParseWholeNumber(Item(8)));
}

QString TReport5::SelectColumns() const
{
    const QString years = Db().Truncated("{age}");
    // god is the current year less the whole age in years, and vozrast is the whole age itself.
    QString s =
        QString("(:now_year - %1) god, %1 vozrast, c.cityname, s.strname, a.adrhousnum, a.adrroomnum, ").arg(years);
    if (Sheets()) {
        s += "pi.alsblchol holesterin, pi.indexketle, pi.alsblgluk sahar";
        for (const char* f : kSheetFamily)
            s += QString(", pi.%1").arg(QLatin1String(f));
    } else {
        s += "sc.holest holesterin, sc.indexketle, sc.bloodgluk sahar";
        for (const char* f : kCardFamily)
            s += QString(", sc.%1").arg(QLatin1String(f));
    }
    return s;
}

QString TReport5::ListConditions() const
{
    // A row passes with any one of the three values at or over its bound, and with the document's
    // date within the period, both ends included.
    return Sheets() ? "((pi.alsblchol >= 5.2)or(pi.alsblgluk >= 5.6)or(pi.indexketle >= 29))"
                      " and (d.docdate>=:start and d.docdate<=:stop)"
                    : "((sc.holest >= 5.2)or(sc.bloodgluk >= 5.6)or(sc.indexketle >= 29))"
                      " and (d.DocDate>=:start and d.DocDate<=:stop)";
}

QStringList TReport5::TitleLines() const
{
    return {"Список лиц, имеющих факторы риска, угрожаемые по ССЗ с № АД", SourceLine()};
}

std::vector<TListColumn> TReport5::Columns() const
{
    auto god = [](int from, int to) {
        return [from, to](const QSqlRecord& r, int) {
            const int age = Field(r, "vozrast").toInt();
            // The null test keeps a missing age, which toInt would read as 0, out of the first
            // band. Each row shows god only in the column of its age band, e.g. age 45 only under
            // 40-49.
            return !Field(r, "vozrast").isNull() && age >= from && age <= to ? Field(r, "god").toString() : QString();
        };
    };
    const bool sheets = Sheets();
    // Marks V when any relative's field gives Flag a non-empty text; the loop stops at the first
    // such field.
    auto family = [sheets](const QSqlRecord& r, int) {
        if (sheets) {
            for (const char* f : kSheetFamily)
                if (!Flag(Field(r, f)).isEmpty())
                    return QStringLiteral("V");
        } else {
            for (const char* f : kCardFamily)
                if (!Flag(Field(r, f)).isEmpty())
                    return QStringLiteral("V");
        }
        return QString();
    };
    return {
        {"", "№ п/п", 13, [](const QSqlRecord&, int n) { return QString::number(n); }, 11, false, true},
        {"", "Ф.И.О.", 51, [](const QSqlRecord& r, int) { return FullName(r); }},
        {"Возраст", "до 39", 12, god(INT_MIN, 39)},
        {"Возраст", "40-49", 12, god(40, 49)},
        {"Возраст", "> 50", 12, god(50, INT_MAX)},
        {"", "Адрес", 60, [](const QSqlRecord& r, int) { return AddressText(r); }},
        {"Факторы риска", "Повышен.\nхолестерин", 22,
         [](const QSqlRecord& r, int) { return Mark(Field(r, "holesterin"), 6.75); }, 8, true},
        {"Факторы риска", "Повышен.\nсахар", 20, [](const QSqlRecord& r, int) { return Mark(Field(r, "sahar"), 5.5); },
         8, true},
        {"Факторы риска", "Ожирение", 21, [](const QSqlRecord& r, int) { return Mark(Field(r, "indexketle"), 29); }, 11,
         true},
        {"Факторы риска", "Наследст. ССЗ", 15, family, 8, true},
        {"", "Примечание", 43, [](const QSqlRecord&, int) { return QString(); }},
    };
}
