/*
 * Runs a report from the command line against a workstation's velta.db and writes it as a PDF, a
 * CSV, or both. FromCall turns the options into a TReportOptions and checks them before any
 * database is opened. RunAdminReport then checks the report kind and that the folder holds a
 * workstation database. It opens a scoped connection, replaces the city name with its entry in the
 * City table, creates the report and passes it to WriteReportFiles. WriteReportFiles builds the
 * report and returns the process result: 0, or kNoData when nobody was found.
 */
#include "reports/Unit_ReportCommand.h"
#include "base/Unit_Clock.h"
#include "base/Unit_CommandTable.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "reports/Unit_ReportBase.h"
#include "reports/Unit_ReportSqliteDb.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
// The process result when the report finds no rows; no file is written in that case.
const int kNoData = 3;

// Accepts only the yyyy-MM-dd form. Any other text, or an impossible day, throws an error that
// names the option.
QDate IsoDate(const QString& option, const QString& text)
{
    const QDate d = QDate::fromString(text, "yyyy-MM-dd");
    if (!d.isValid())
        throw AppException(QString::fromUtf8("%1: неверная дата \"%2\", нужна ГГГГ-ММ-ДД.").arg(option, text));
    return d;
}
} // namespace

QList<QCommandLineOption> TReportOptions::Declared()
{
    return {
        {"from", "Начало периода (по умолчанию сегодня).", "ГГГГ-ММ-ДД"},
        {"to", "Конец периода (по умолчанию сегодня).", "ГГГГ-ММ-ДД"},
        {"city", "Населённый пункт, как в справочнике (по умолчанию все).", "НАЗВАНИЕ"},
        {"areas", "Участки: \"1,2,6-14\" (по умолчанию 1-100).", "ТЕКСТ"},
        {"age-min", "Возраст от (по умолчанию 10).", "N"},
        {"age-max", "Возраст до (по умолчанию 70).", "N"},
        {"sex", "all, male или female (по умолчанию all).", "ПОЛ"},
        {"source", "Для отчётов 5-9: sheets (листы обследования) или cards (карты скрининга).", "ИСТОЧНИК"},
        {"pdf", "Файл PDF отчёта.", "ФАЙЛ"},
        {"csv", "Файл CSV отчёта (UTF-8, разделитель \";\"); первые строки - отчёт, период и охват.", "ФАЙЛ"},
    };
}

// Starts with both ends of the period set to today. Areas and ages keep the TReportRequest
// defaults unless they are given. Sex maps all, male and female to 2, 1 and 0, the same order
// SexMarks uses. Source maps sheets and cards to 1 and 2.
TReportOptions TReportOptions::FromCall(const TCommandCall& call)
{
    TReportOptions c;
    TReportRequest& r = c.request;
    r.from = r.to = TClock::Today();
    if (call.IsSet("from"))
        r.from = IsoDate("--from", call.Value("from"));
    if (call.IsSet("to"))
        r.to = IsoDate("--to", call.Value("to"));
    r.cityName = call.Value("city");
    if (call.IsSet("areas"))
        r.areas = call.Value("areas");
    if (call.IsSet("age-min"))
        r.ageMin = call.Value("age-min");
    if (call.IsSet("age-max"))
        r.ageMax = call.Value("age-max");
    if (call.IsSet("sex")) {
        const QString v = call.Value("sex");
        if (v == "all")
            r.sex = 2;
        else if (v == "male")
            r.sex = 1;
        else if (v == "female")
            r.sex = 0;
        else
            throw AppException(QString::fromUtf8("--sex: ожидается all, male или female, а не \"%1\".").arg(v));
    }
    if (call.IsSet("source")) {
        const QString v = call.Value("source");
        if (v == "sheets")
            r.source = 1;
        else if (v == "cards")
            r.source = 2;
        else
            throw AppException(QString::fromUtf8("--source: ожидается sheets или cards, а не \"%1\".").arg(v));
    }
    c.pdf = call.Value("pdf");
    c.csv = call.Value("csv");
    // At least one output file is required, so a call that would build a report and write nothing
    // fails early.
    if (c.pdf.isEmpty() && c.csv.isEmpty())
        throw AppException(QString::fromUtf8("Укажите файл отчёта: --pdf ФАЙЛ и/или --csv ФАЙЛ."));
    CheckReportPeriod(r.from, r.to); // before any database is opened
    return c;
}

int WriteReportFiles(TReport& report, const TReportOptions& c)
{
    // Build must run before Areas and NoData are asked, because both read what it produced.
    report.Build();
    QTextStream err(stderr), out(stdout);
    // An empty area list is only a warning; the report is still written.
    if (report.Areas().Empty())
        err << QString::fromUtf8(kEmptyAreaListText) << "\n";
    if (report.NoData()) {
        err << QString::fromUtf8(kNoDataText) << "\n";
        return kNoData;
    }
    if (!c.pdf.isEmpty())
        report.Layout().SaveToPdf(c.pdf);
    // If the CSV fails after the PDF was written, the PDF is removed before the error is rethrown,
    // so a failed call leaves neither file behind.
    if (!c.csv.isEmpty()) {
        try {
            report.CsvTable().WriteCsv(c.csv);
        } catch (...) {
            if (!c.pdf.isEmpty())
                QFile::remove(c.pdf);
            throw;
        }
    }
    // The success lines are printed only after every requested file has been written.
    if (!c.pdf.isEmpty())
        out << QString::fromUtf8("Отчёт «%1» записан в %2, страниц: %3.\n")
                   .arg(report.Title(), c.pdf)
                   .arg(report.Layout().PageCount());
    if (!c.csv.isEmpty())
        out << QString::fromUtf8("Таблица отчёта «%1» записана в %2.\n").arg(report.Title(), c.csv);
    return 0;
}

namespace {
// The city's name as the book spells it and its identifier, found by name ignoring letter case.
void FindCity(QSqlDatabase& db, TReportRequest& r)
{
    QSqlQuery q(db);
    // With several names that match ignoring case, the first row in CityLID order is taken.
    TDatabase::Prepare(q, "select CityName, CityLID from City where CityName = :name collate UNOCASE order by CityLID");
    q.bindValue(":name", r.cityName);
    TDatabase::Exec(q);
    if (!q.next())
        throw AppException(
            QString::fromUtf8("Населённый пункт \"%1\" не найден в справочнике городов.").arg(r.cityName));
    // Replaces the typed name with the stored spelling, so the header prints the name as the table
    // holds it.
    r.cityName = q.value(0).toString();
    r.cityLID = q.value(1).toString();
}

} // namespace

int RunAdminReport(const TCommandCall& call)
{
    // args[0] is the workstation folder and args[1] the report choice.
    const QStringList args = call.Args();
    const TReportKind& kind = ReportKind(args[1]);
    if (!kind.workstation)
        throw AppException(
            QString::fromUtf8("Отчёт \"%1\" строится только по базе данных регионального центра (velta-centre report).")
                .arg(args[1]));
    // Options are read after the kind check but before the database file is opened, so a bad date
    // or a missing output fails without touching the file.
    TReportOptions c = TReportOptions::FromCall(call);
    const QString file = QDir(args[0]).filePath("velta.db");
    if (!TDatabase::HasWorkstationTable(file, "Document"))
        throw AppException(QString::fromUtf8("В папке \"%1\" нет базы данных рабочего места velta.db.").arg(args[0]));
    // The connection stays open until the function returns, which covers building and writing the
    // report.
    TScopedConnection connection("velta_report", file);
    QSqlDatabase& db = connection.Db();

    if (!c.request.cityName.isEmpty())
        FindCity(db, c.request);
    // The report is built with 2 decimals.
    std::unique_ptr<TReport> report = CreateReport(kind, std::make_shared<TReportSqliteDb>(db), c.request, 2);
    return WriteReportFiles(*report, c);
}
