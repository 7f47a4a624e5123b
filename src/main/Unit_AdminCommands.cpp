/*
 * Builds velta-admin's command table. Each entry gives a name, a usage line, help text, the fewest
 * and most positional arguments, its options, a page kind and a handler. Workstation commands take
 * a folder and use velta.db inside it. The exchange commands gather their shared arguments into
 * one TAdminExchangeRequest through Exchange, then add their own fields. Each handler returns an
 * exit code, either from TExitCode or from the exchange run it calls.
 */
#include "main/Unit_AdminCommands.h"
#include "base/Unit_AppInfo.h"
#include "base/Unit_CommandTable.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_DatabaseTools.h"
#include "data/Unit_DemoData.h"
#include "data/Unit_Schema.h"
#include "exchange/Unit_AdminExchange.h"
#include "reports/Unit_PatientSummary.h"
#include "reports/Unit_ReportCommand.h"
#include <QDir>
#include <QTextStream>

namespace {

// The workstation database of a folder argument is velta.db directly inside it, the same name
// init-db reports creating.
QString DatabaseIn(const QString& folder)
{
    return QDir(folder).filePath("velta.db");
}
// The velta program in the folder of the running program. It is the default target of demo, the
// settings init-db writes to, and the VeltaExecutable of every exchange request.
QString VeltaBeside(const TCommandCall& call)
{
    return QDir(call.ProgramFolder()).filePath("velta");
}

// Shared by export and the import commands, each of which lists it among its options.
const QCommandLineOption
    kOperator("operator", "Оператор, от имени которого выполняется обмен (по умолчанию администратор).", "ИМЯ");

// Fills the parts every exchange command shares: the workstation folder, then the export folder or
// the file to import. The callers set their own fields afterwards.
TAdminExchangeRequest Exchange(const TCommandCall& call)
{
    TAdminExchangeRequest r;
    r.VeltaExecutable = VeltaBeside(call);
    r.Folder = call.Arg(0);
    r.Target = call.Arg(1);
    r.OperatorName = call.Value("operator");
    return r;
}

// The database is created first, so a failure there ends the command through its exception. Only
// the settings step afterwards is caught, and a settings failure still returns Done.
int InitDb(const TCommandCall& call)
{
    QTextStream out(stdout), err(stderr);
    TSchema::CreateWorkstationDatabase(call.Arg(0));
    out << "Создана база данных " << call.Arg(0) << "/velta.db\n";
    // A new workstation sends its register and questionnaires with its exports. The database
    // is made either way; settings that cannot be written are reported.
    try {
        // The settings are those of the velta beside velta-admin, not velta-admin's own. Nothing
        // is printed when EnsureExportTableSection reports that it wrote nothing.
        TAppInfo info(TFileLocations::For(VeltaBeside(call)));
        if (info.EnsureExportTableSection())
            out << "Список выгружаемых таблиц записан в " << info.FileName() << "\n";
    } catch (const std::exception& e) {
        err << "Список выгружаемых таблиц не записан в настройки: " << ExceptionText(e) << "\n";
    }
    return TExitCode::Done;
}

int Demo(const TCommandCall& call)
{
    // With two arguments the second names the program whose settings are pointed at the demo; with
    // one, the velta beside velta-admin is used.
    const QString exe = call.Args().size() == 2 ? call.Arg(1) : VeltaBeside(call);
    const TDemoResult r = CreateDemoPolyclinic(call.Arg(0), exe);
    QTextStream(stdout) << "Демонстрационная поликлиника создана в " << call.Arg(0) << ": пациентов " << r.Patients
                        << ", документов " << r.Documents << ".\nНастройки: " << r.SettingsFile << "\n";
    return TExitCode::Done;
}

int Check(const TCommandCall& call)
{
    QTextStream out(stdout);
    const QString file = DatabaseIn(call.Arg(0));
    // Every finding is printed. At least one finding gives FaultsFound, so a script can tell from
    // the exit code alone whether anything was found.
    const QStringList findings = TDatabaseTools::Check(file);
    for (const QString& f : findings)
        out << f << "\n";
    if (findings.isEmpty()) {
        out << "Нарушений не найдено: " << file << "\n";
        return TExitCode::Done;
    }
    out << "Найдено нарушений: " << findings.size() << "\n";
    return TExitCode::FaultsFound;
}

int Backup(const TCommandCall& call)
{
    // Backup reports failure by throwing, so the message after it is printed only when the copy
    // was written.
    TDatabaseTools::Backup(DatabaseIn(call.Arg(0)), call.Arg(1));
    QTextStream(stdout) << "Копия базы данных " << DatabaseIn(call.Arg(0)) << " записана в " << call.Arg(1) << "\n";
    return TExitCode::Done;
}

int Export(const TCommandCall& call)
{
    TAdminExchangeRequest r = Exchange(call);
    // Without --from, r.From is left as the request has it. Any text not in yyyy-MM-dd form, or
    // naming an impossible day, gives an invalid QDate and an AppException quoting the given text.
    if (call.IsSet("from")) {
        r.From = QDate::fromString(call.Value("from"), "yyyy-MM-dd");
        if (!r.From.isValid())
            throw AppException(QString("Неверная дата \"%1\": ожидается ГГГГ-ММ-ДД").arg(call.Value("from")));
    }
    return RunAdminExport(r);
}

int ImportRegistry(const TCommandCall& call)
{
    TAdminExchangeRequest r = Exchange(call);
    // --key narrows the import to one patient and --update lets patients already present be
    // updated; both travel in the shared request.
    r.RegistryKey = call.Value("key");
    r.RegistryUpdate = call.IsSet("update");
    return RunAdminImport(TAdminImport::Registry, r);
}

} // namespace

TCommandTable AdminCommandTable()
{
    TCommandTable t;
    t.program = "velta-admin";
    t.version = VELTA_VERSION;
    // The two numbers after each description bound the positional arguments. Demo takes 1 or 2
    // (the folder and an optional program), patient-summary 3 or 4, and centre-key 1 or 2. The
    // report command takes its options from TReportOptions::Declared.
    t.commands = {
        {"init-db",
         "ПАПКА",
         "создать пустую базу данных рабочего места ПАПКА/velta.db",
         1,
         1,
         {},
         TCommand::Plain,
         InitDb},
        {"demo",
         "ПАПКА [ПРОГРАММА]",
         "создать демонстрационную поликлинику в ПАПКЕ и направить на неё настройки программы\n"
         "ПРОГРАММА (по умолчанию velta рядом с velta-admin)",
         1,
         2,
         {},
         TCommand::Plain,
         Demo},
        {"export",
         "ПАПКА ПАПКА_ЭКСПОРТА",
         "выгрузить изменения для центрального сервера",
         2,
         2,
         {kOperator, QCommandLineOption("from", "Выгрузить изменения с этого дня (по умолчанию - с прошлой выгрузки).",
                                        "ГГГГ-ММ-ДД")},
         TCommand::Plain,
         Export},
        {"import-server",
         "ПАПКА ФАЙЛ",
         "загрузить справочники с сервера (.s2w)",
         2,
         2,
         {kOperator},
         TCommand::Plain,
         [](const TCommandCall& call) { return RunAdminImport(TAdminImport::Server, Exchange(call)); }},
        {"import-script",
         "ПАПКА ФАЙЛ",
         "исполнить SQL-скрипт сервера (.sql)",
         2,
         2,
         {kOperator},
         TCommand::Plain,
         [](const TCommandCall& call) { return RunAdminImport(TAdminImport::Script, Exchange(call)); }},
        {"import-registry",
         "ПАПКА ПАПКА_РЕЕСТРА",
         "принять пациентов из базы данных поликлиники",
         2,
         2,
         {kOperator, QCommandLineOption("key", "Только пациент с этим ключом.", "КЛЮЧ"),
          QCommandLineOption("update", "Обновить пациентов, которые уже есть.")},
         TCommand::Plain,
         ImportRegistry},
        {"import-patients",
         "ПАПКА ФАЙЛ.csv",
         "принять список пациентов из CSV (UTF-8, заголовок с названиями столбцов):\n"
         "всё или ничего, отказы построчно с причиной",
         2,
         2,
         {kOperator},
         TCommand::Plain,
         [](const TCommandCall& call) { return RunAdminImport(TAdminImport::Patients, Exchange(call)); }},
        {"centre-key",
         "ПАПКА [ФАЙЛ_ОТКРЫТОГО_КЛЮЧА]",
         "показать, записать или удалить ключ центра, для которого шифруется экспорт",
         1,
         2,
         {QCommandLineOption("remove", "Удалить ключ центра: экспорт больше не шифруется.")},
         TCommand::Plain,
         [](const TCommandCall& call) { return RunAdminCentreKey(call.Arg(0), call.Arg(1), call.IsSet("remove")); }},
        {"report", "ПАПКА ОТЧЁТ [ключи] --pdf ФАЙЛ | --csv ФАЙЛ",
         "сформировать отчёт 1-9 мастера отчётов по базе ПАПКА/velta.db", 2, 2, TReportOptions::Declared(),
         TCommand::Pages, RunAdminReport},
        {"check",
         "ПАПКА",
         "проверить базу данных ПАПКА/velta.db: целостность файла, адреса пациентов, документы и их\n"
         "диагнозы, счётчики SysTable, повторы регистрационных ключей",
         1,
         1,
         {},
         TCommand::Plain,
         Check},
        {"backup",
         "ПАПКА ФАЙЛ",
         "согласованная копия ПАПКА/velta.db в ФАЙЛ (можно во время работы)",
         2,
         2,
         {},
         TCommand::Plain,
         Backup},
        {"patient-summary",
         "ПАПКА PRNLID ФАЙЛ.pdf [ФАЙЛ_РЕКОМЕНДАЦИЙ]",
         "памятка для пациента (PrnLID) в PDF; рекомендации врача - текст UTF-8 из файла",
         3,
         4,
         {},
         TCommand::Pages,
         [](const TCommandCall& call) { return RunPatientSummaryCommand(call.Args()); }},
    };
    return t;
}
