/*
 * Runs the centre's report command: it takes the database and the report choice from the arguments
 * and checks the scope options. It then opens the regional database after its schema check,
 * resolves the scope and the optional city, and writes a report built over the regional data to
 * the requested files.
 */
#include "centre/Unit_CentreCommand.h"
#include "base/Unit_CommandTable.h"
#include "base/Unit_Exceptions.h"
#include "centre/Unit_CentreReportDb.h"
#include "centre/Unit_CentreReportScope.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"
#include "reports/Unit_ReportCommand.h"
#include <QTextStream>

namespace {

// Converts an option's text to an integer, or throws naming the option and the text.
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
    const QString conninfo = TakeDatabase(args, call);
    if (args.size() != 1)
        throw AppException("Укажите номер отчёта (1-9) или region.");
    const TReportKind& kind = ReportKind(args[0]);
    // The reports a workstation offers run at any scope; the others compare the region's
    // polyclinics and take none.
    const bool regionWide = !kind.workstation;
    // 0 means not set, so an explicit value of 0 acts the same as leaving the option out.
    const int hospital = call.IsSet("hospital") ? WholeNumber("--hospital", call.Value("hospital")) : 0;
    const int wst = call.IsSet("wst") ? WholeNumber("--wst", call.Value("wst")) : 0;
    TReportOptions options = TReportOptions::FromCall(call);
    if (hospital && wst)
        throw AppException("Укажите либо --hospital, либо --wst.");
    if (regionWide && (hospital || wst))
        throw AppException("Сравнение поликлиник строится по всему региону: --hospital и --wst к нему не относятся.");

    TPgConnection db(conninfo);
    TCentreSchema::Require(db);
    const TCentreReportScope scope = hospital ? TCentreReportScope::Hospital(db, hospital)
                                     : wst    ? TCentreReportScope::Workstation(db, wst)
                                              : TCentreReportScope::Region();
    // The city name is replaced by the matched name and its LID; both become empty when the list
    // is shorter.
    if (!options.request.cityName.isEmpty()) {
        const QStringList city = scope.FindCity(db, options.request.cityName);
        options.request.cityName = city.value(0);
        options.request.cityLID = city.value(1);
    }
    // The data source is limited to the scope's workstations; an empty list means the whole
    // region.
    auto source = std::make_shared<TCentreReportDb>(db, scope.workstations);
    std::unique_ptr<TReport> report = CreateReport(kind, source, options.request, 2);
    report->SetScopeCaption(scope.caption);
    return WriteReportFiles(*report, options);
}
