#include "centre/Unit_CentreCommand.h"
#include "base/Unit_CommandTable.h"
#include "base/Unit_Exceptions.h"
#include "centre/Unit_CentreRegionReport.h"
#include "centre/Unit_CentreReportDb.h"
#include "centre/Unit_CentreReportScope.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"
#include "reports/Unit_ReportCommand.h"
#include <QTextStream>

namespace {

int WholeNumber(const QString& option, const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw AppException(QString("%1: \"%2\" не является целым числом.").arg(option, text));
    return v;
}

} // namespace

int CentreReport(const TCommandCall& call)
{
    QStringList args = call.Args();
    const QString conninfo = TakeDatabase(args);
    if (args.size() != 1)
        throw AppException("Укажите номер отчёта (1-9) или region.");
    const bool region = args[0] == "region";
    bool ok = false;
    const int choice = region ? 0 : args[0].toInt(&ok);
    if (!region && (!ok || choice < 1 || choice > 9))
        throw AppException(QString("Неизвестный отчёт \"%1\": укажите номер от 1 до 9 или region.").arg(args[0]));
    const int hospital = call.IsSet("hospital") ? WholeNumber("--hospital", call.Value("hospital")) : 0;
    const int wst = call.IsSet("wst") ? WholeNumber("--wst", call.Value("wst")) : 0;
    const TReportOptions options = TReportOptions::FromCall(call);
    if (hospital && wst)
        throw AppException("Укажите либо --hospital, либо --wst.");
    if (region && (hospital || wst))
        throw AppException("Сравнение поликлиник строится по всему региону: --hospital и --wst к нему не относятся.");

    TPgConnection db(conninfo);
    TCentreSchema::Require(db);
    const TCentreReportScope scope = hospital ? TCentreReportScope::Hospital(db, hospital)
                                     : wst    ? TCentreReportScope::Workstation(db, wst)
                                              : TCentreReportScope::Region();
    const QStringList city = options.city.isEmpty() ? QStringList() : scope.FindCity(db, options.city);
    auto source = std::make_shared<TCentreReportDb>(db, scope.workstations);
    // The region's page takes the summary reports' parameters.
    const QStringList items = options.Items(city, region ? 3 : choice);
    std::unique_ptr<TReport> report =
        region ? std::make_unique<TCentreRegionReport>(source, items, 2, nullptr) : CreateReport(choice, source, items, 2);
    report->SetScopeCaption(scope.caption);
    return WriteReportFiles(*report, options);
}
