// The wizard's nine choices and the report each one runs.
#include "reports/Unit_Report1.h"
#include "reports/Unit_Report2.h"
#include "reports/Unit_Report3.h"
#include "reports/Unit_Report4.h"
#include "reports/Unit_Report5.h"
#include "reports/Unit_Report6.h"
#include "reports/Unit_Report7.h"
#include "reports/Unit_ReportSqliteDb.h"

// Returns the extra report parameters for choices 5 to 9, with the source number always last.
// Choices 6 to 8 put four bound texts first, matching the ranges in their list title, and then the
// title. For example, choice 7 with source 2 gives {"160","179","100","109", title, "2"}. Choices
// 1 to 4 and any other value get an empty list.
QStringList ChoiceItems(int choice, int source)
{
    // The source is converted to text once, because every non-empty list ends with it.
    const QString s = QString::number(source);
    switch (choice) {
    case 5: return {s};
    case 6: return {"140", "159", "90", "99", "Список лиц с АГ, I степень АД 140-159/90-99", s};
    case 7: return {"160", "179", "100", "109", "Список лиц с АГ, II степень АД 160-179/100-109", s};
    case 8: return {"180", "999", "110", "999", "Список лиц с АГ, III степень АД >=180/110", s};
    case 9: return {"Все обследуемые с указанием степени АГ", s};
    default: return {};
    }
}

// Wraps the Qt connection in a TReportSqliteDb and passes everything to the TReportDb overload, so
// both overloads pick their report class the same way.
std::unique_ptr<TReport> CreateReport(int choice, QSqlDatabase db, const QStringList& params, int decimals,
                                      TProgressCallback progress)
{
    return CreateReport(choice, std::make_shared<TReportSqliteDb>(std::move(db)), params, decimals, std::move(progress));
}

std::unique_ptr<TReport> CreateReport(int choice, std::shared_ptr<TReportDb> db, const QStringList& params,
                                      int decimals, TProgressCallback progress)
{
    // Choices 6, 7 and 8 build the same TReport6 and differ only in the bounds and title that
    // ChoiceItems gives them. Choice 9 builds TReport7. An unknown choice returns nullptr, which
    // the caller must check before using the report.
    switch (choice) {
    case 1: return std::make_unique<TReport1>(std::move(db), params, decimals, std::move(progress));
    case 2: return std::make_unique<TReport2>(std::move(db), params, decimals, std::move(progress));
    case 3: return std::make_unique<TReport3>(std::move(db), params, decimals, std::move(progress));
    case 4: return std::make_unique<TReport4>(std::move(db), params, decimals, std::move(progress));
    case 5: return std::make_unique<TReport5>(std::move(db), params, decimals, std::move(progress));
    case 6:
    case 7:
    case 8: return std::make_unique<TReport6>(std::move(db), params, decimals, std::move(progress));
    case 9: return std::make_unique<TReport7>(std::move(db), params, decimals, std::move(progress));
    default: return nullptr;
    }
}
