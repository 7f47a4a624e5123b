#include "centre/Unit_CentreReportCommand.h"
#include "app/Unit_Exceptions.h"
#include "centre/Unit_CentreRegionReport.h"
#include "centre/Unit_CentreReportDb.h"
#include "centre/Unit_CentreReportScope.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"
#include "reports/Unit_ReportCommand.h"
#include <QTextStream>

const char* const kCentreReportUsage =
    "  velta-centre report БД ОТЧЁТ [--hospital КОД_ЛПУ | --wst N] [параметры] --pdf ФАЙЛ [--csv ФАЙЛ]\n"
    "        отчёт 1-9 мастера отчётов по региону, поликлинике или рабочему месту; ОТЧЁТ region —\n"
    "        сравнение поликлиник региона за период; параметры — как у velta-admin report\n";

namespace {

int WholeNumber(const QString& option, const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw AppException(QString("%1: \"%2\" не является целым числом.").arg(option, text));
    return v;
}

int Run(const QStringList& all)
{
    if (all.contains("--help") || all.contains("-h")) {
        QTextStream(stdout) << "Использование:\n" << QString::fromUtf8(kCentreReportUsage);
        return 0;
    }
    QStringList args = all;
    QString conninfo;
    if (!args.isEmpty() && (args[0].startsWith("postgres://") || args[0].startsWith("postgresql://") || args[0].contains('=')))
        conninfo = args.takeFirst();
    else
        conninfo = qEnvironmentVariable("VELTA_CENTRE_DB");
    if (conninfo.isEmpty())
        throw AppException("Не задана база данных центра: укажите строку подключения первым аргументом или в переменной VELTA_CENTRE_DB");
    if (args.isEmpty())
        throw AppException("Укажите номер отчёта (1-9) или region.");
    const bool region = args[0] == "region";
    bool ok = false;
    const int choice = region ? 0 : args[0].toInt(&ok);
    if (!region && (!ok || choice < 1 || choice > 9))
        throw AppException(QString("Неизвестный отчёт \"%1\": укажите номер от 1 до 9 или region.").arg(args[0]));
    int hospital = 0, wst = 0;
    const TReportOptions options = TReportOptions::Parse(args, 1, [&](const QString& option, const QString& value) {
        if (option == "--hospital")
            hospital = WholeNumber(option, value);
        else if (option == "--wst")
            wst = WholeNumber(option, value);
        else
            return false;
        return true;
    });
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

} // namespace

int RunCentreReportCommand(int argc, char** argv)
{
    return RunWithReportApplication(argc, argv, Run);
}
