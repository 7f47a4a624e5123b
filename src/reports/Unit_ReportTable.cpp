/*
 * Declares every report kind in one table, built on first use, and turns a typed request into the
 * parameter list a report reads and then into the report itself. Lookups go by key or by wizard
 * choice and return references into that table, which stay valid while the program runs.
 * ReportItems puts the eight common items first and the kind's own items after them; CreateReport
 * checks the period and then calls the kind's factory.
 */
#include "reports/Unit_ReportTable.h"
#include "base/Unit_Exceptions.h"
#include "reports/Unit_RegionReport.h"
#include "reports/Unit_Report1.h"
#include "reports/Unit_Report2.h"
#include "reports/Unit_Report3.h"
#include "reports/Unit_Report4.h"
#include "reports/Unit_Report5.h"
#include "reports/Unit_Report6.h"
#include "reports/Unit_Report7.h"
#include "reports/Unit_ReportSqliteDb.h"

namespace {
template <class T> auto Make()
{
    // Every kind's factory has one signature; this adapts a concrete report's constructor to it
    // and returns the result as the base type.
    return [](std::shared_ptr<TReportDb> db, const QStringList& params, int decimals, TProgressCallback progress) {
        return std::unique_ptr<TReport>(std::make_unique<T>(std::move(db), params, decimals, std::move(progress)));
    };
}

QStringList NoItems(int)
{
    return {};
}

// A list of one grade of hypertension: its pressure bounds and its title.
std::function<QStringList(int)> GradeList(const char* hiFrom, const char* hiTo, const char* lowFrom, const char* lowTo,
                                          const char* title)
{
    // Items in order: hiFrom, hiTo, lowFrom, lowTo, the title and the source number.
    return [=](int source) {
        return QStringList{hiFrom, hiTo, lowFrom, lowTo, QString::fromUtf8(title), QString::number(source)};
    };
}

std::vector<TReportKind> Kinds()
{
    const char* grade1 = "Список лиц с АГ, I степень АД 140-159/90-99";
    const char* grade2 = "Список лиц с АГ, II степень АД 160-179/100-109";
    const char* grade3 = "Список лиц с АГ, III степень АД >=180/110";
    const char* everyone = "Все обследуемые с указанием степени АГ";
    // Choices 6, 7 and 8 share TReport6 and differ only in the bounds and title their items carry.
    return {
        {"1", 1, "Результаты активного выявления гипертонии по поликлинике, терапевтическому участку", true, false,
         NoItems, Make<TReport1>()},
        {"2", 2,
         "Приём гипотензивных препаратов последние две недели у лиц имеющих артериальную гипертонию среди осмотренных "
         "за "
         "отчётный период по поликлинике, терапевтическому участку",
         true, false, NoItems, Make<TReport2>()},
        {"3", 3, "Частота встречаемости факторов риска среди осмотренных", true, false, NoItems, Make<TReport3>()},
        {"4", 4,
         "Уровни артериального давления у больных артериальной гипертонией в зависимости от степени (артериальной "
         "гипертонии по классификации ВОЗ)",
         true, false, NoItems, Make<TReport4>()},
        {"5", 5, "Список лиц, имеющих факторы риска, угрожаемые по ССЗ с № АД", true, true,
         [](int source) { return QStringList{QString::number(source)}; }, Make<TReport5>()},
        {"6", 6, QString::fromUtf8(grade1), true, true, GradeList("140", "159", "90", "99", grade1), Make<TReport6>()},
        {"7", 7, QString::fromUtf8(grade2), true, true, GradeList("160", "179", "100", "109", grade2),
         Make<TReport6>()},
        {"8", 8, QString::fromUtf8(grade3), true, true, GradeList("180", "999", "110", "999", grade3),
         Make<TReport6>()},
        {"9", 9, QString::fromUtf8(everyone), true, true,
         [everyone](int source) {
             return QStringList{QString::fromUtf8(everyone), QString::number(source)};
         },
         Make<TReport7>()},
        // Reports 3 and 4 side by side per polyclinic: it takes report 3's parameters.
        {"region", 0, "Выявление артериальной гипертонии и факторы риска среди осмотренных по поликлиникам региона",
         false, false, NoItems, Make<TRegionReport>()},
    };
}
} // namespace

const std::vector<TReportKind>& ReportKinds()
{
    // A function-local static is built once, on the first call, even when several threads call at
    // the same time.
    static const std::vector<TReportKind> kinds = Kinds();
    return kinds;
}

const TReportKind& ReportKind(const QString& key)
{
    QStringList keys;
    // Keys are gathered while searching so an unknown key's message lists them all; "10" gives "1,
    // 2, 3, 4, 5, 6, 7, 8, 9, region".
    for (const TReportKind& k : ReportKinds()) {
        if (k.key == key)
            return k;
        keys << k.key;
    }
    throw AppException(QString::fromUtf8("Неизвестный отчёт \"%1\": укажите один из %2.").arg(key, keys.join(", ")));
}

const TReportKind* ReportKindOfChoice(int choice)
{
    for (const TReportKind& k : ReportKinds())
        if (choice != 0 && k.choice == choice)
            return &k;
    return nullptr;
}

QStringList ReportItems(const TReportKind& kind, const TReportRequest& r)
{
    // With no city the list starts with "*" and identifier "0".
    QStringList items = r.cityName.isEmpty() ? QStringList{"*", "0"} : QStringList{r.cityName, r.cityLID};
    // Blanks are dropped from the areas, so "1 - 5, 7" becomes "1-5,7". Counting sex, the list
    // holds eight items; report 5 over cards adds a ninth, "2".
    items << QString(r.areas).remove(' ') << ShortDateText(r.from) << ShortDateText(r.to) << r.ageMin << r.ageMax
          << QString::number(r.sex);
    return items + kind.ownItems(r.source);
}

std::unique_ptr<TReport> CreateReport(const TReportKind& kind, std::shared_ptr<TReportDb> db,
                                      const TReportRequest& request, int decimals, TProgressCallback progress)
{
    // The period is checked before the report is made, so a reversed period throws before any
    // factory runs.
    CheckReportPeriod(request.from, request.to);
    return kind.make(std::move(db), ReportItems(kind, request), decimals, std::move(progress));
}

QStringList ChoiceItems(int choice, int source)
{
    const TReportKind* kind = ReportKindOfChoice(choice);
    return kind ? kind->ownItems(source) : QStringList();
}

std::unique_ptr<TReport> CreateReport(int choice, QSqlDatabase db, const QStringList& params, int decimals,
                                      TProgressCallback progress)
{
    // Wraps the connection in the SQLite report database, which the report then shares.
    return CreateReport(choice, std::make_shared<TReportSqliteDb>(std::move(db)), params, decimals,
                        std::move(progress));
}

std::unique_ptr<TReport> CreateReport(int choice, std::shared_ptr<TReportDb> db, const QStringList& params,
                                      int decimals, TProgressCallback progress)
{
    const TReportKind* kind = ReportKindOfChoice(choice);
    // The parameter list goes to the factory as given, without the period check; an unknown choice
    // gives nullptr.
    return kind ? kind->make(std::move(db), params, decimals, std::move(progress)) : nullptr;
}
