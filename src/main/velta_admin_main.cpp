// velta-admin: the administrator's command line.
//   velta-admin init-db FOLDER        make a new, empty workstation database in FOLDER
//   velta-admin demo FOLDER [VELTA]   make the demo polyclinic in FOLDER and point the
//                                     settings of the program VELTA (default: the velta
//                                     beside this program) at it
//   velta-admin report FOLDER CHOICE ... a report of the wizard as PDF (and CSV)
//   velta-admin check FOLDER          the file's and the register's consistency
//   velta-admin backup FOLDER FILE    a consistent copy of velta.db, also while it is in use
//   velta-admin patient-summary FOLDER PRNLID FILE.pdf [ADVICE_FILE]
//                                     the patient's one-page summary as PDF
#include "app/Unit_Exceptions.h"
#include "app/Unit_GlobalObjects.h"
#include "data/Unit_DatabaseTools.h"
#include "data/Unit_DemoData.h"
#include "data/Unit_Schema.h"
#include "reports/Unit_PatientSummary.h"
#include "exchange/Unit_AdminExchange.h"
#include "reports/Unit_ReportCommand.h"
#include <QDir>
#include <QCoreApplication>
#include <QTextStream>

namespace {
// Exit codes: 0 done; 1 failed, a wrong option or parameter too (message on stderr); 2 an
// unknown command or a wrong number of its arguments (the usage); 3 the report found no data;
// 4 check found faults.
const int kFailed = 1, kUsage = 2, kFaultsFound = 4;

QString UsageText()
{
    return QString::fromUtf8("Использование:\n"
                             "  velta-admin init-db ПАПКА            создать пустую базу данных рабочего места\n"
                             "  velta-admin demo ПАПКА [ПРОГРАММА]   создать демонстрационную поликлинику\n")
        + AdminExchangeUsage() + QString::fromUtf8(kReportCommandUsage)
        + QString::fromUtf8("  velta-admin check ПАПКА              проверить базу данных ПАПКА/velta.db: целостность файла,\n"
                            "                                       адреса пациентов, документы и их диагнозы, счётчики SysTable,\n"
                            "                                       повторы регистрационных ключей\n"
                            "  velta-admin backup ПАПКА ФАЙЛ        согласованная копия ПАПКА/velta.db в ФАЙЛ (можно во время работы)\n"
                            "  velta-admin patient-summary ПАПКА PRNLID ФАЙЛ.pdf [ФАЙЛ_РЕКОМЕНДАЦИЙ]\n"
                            "                                       памятка для пациента (PrnLID) в PDF; рекомендации врача -\n"
                            "                                       текст UTF-8 из файла\n"
                            "  velta-admin --help | --version\n"
                            "Коды завершения: 0 — выполнено; 1 — ошибка, также неверный ключ или параметр (сообщение в stderr);\n"
                            "  2 — неизвестная команда или неверное число её аргументов (выводится эта справка);\n"
                            "  3 — для отчёта нет данных (report); 4 — проверка нашла нарушения (check).\n");
}

int Usage()
{
    QTextStream(stderr) << UsageText();
    return kUsage;
}

QString DatabaseIn(const QString& folder) { return QDir(folder).filePath("velta.db"); }
}

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "report")
        return RunAdminReportCommand(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "patient-summary")
        return RunWithReportApplication(argc, argv, RunPatientSummaryCommand);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return Usage();
    QTextStream out(stdout), err(stderr);
    if (args[1] == "--help" || args[1] == "-h") {
        out << UsageText();
        return 0;
    }
    if (args[1] == "--version") {
        out << "velta-admin " << VELTA_VERSION << "\n";
        return 0;
    }
    try {
        if (args[1] == "check" && args.size() == 3) {
            const QStringList findings = TDatabaseTools::Check(DatabaseIn(args[2]));
            for (const QString& f : findings)
                out << f << "\n";
            if (findings.isEmpty()) {
                out << "Нарушений не найдено: " << DatabaseIn(args[2]) << "\n";
                return 0;
            }
            out << "Найдено нарушений: " << findings.size() << "\n";
            return kFaultsFound;
        }
        if (args[1] == "backup" && args.size() == 4) {
            TDatabaseTools::Backup(DatabaseIn(args[2]), args[3]);
            out << "Копия базы данных " << DatabaseIn(args[2]) << " записана в " << args[3] << "\n";
            return 0;
        }
        if (args[1] == "init-db" && args.size() == 3) {
            TSchema::CreateWorkstationDatabase(args[2]);
            out << "Создана база данных " << args[2] << "/velta.db\n";
            // A new workstation sends its register and questionnaires with its exports. The
            // database is made either way; settings that cannot be written are reported.
            try {
                TAppInfo info(TFileLocations::For(QDir(app.applicationDirPath()).filePath("velta")));
                if (info.EnsureExportTableSection())
                    out << "Список выгружаемых таблиц записан в " << info.FileName() << "\n";
            } catch (const std::exception& e) {
                err << "Список выгружаемых таблиц не записан в настройки: " << ExceptionText(e) << "\n";
            }
            return 0;
        }
        if (IsAdminExchangeCommand(args[1]))
            return RunAdminExchangeCommand(args.mid(1), QDir(app.applicationDirPath()).filePath("velta"));
        if (args[1] == "demo" && (args.size() == 3 || args.size() == 4)) {
            const QString exe = args.size() == 4 ? args[3] : QDir(app.applicationDirPath()).filePath("velta");
            const TDemoResult r = CreateDemoPolyclinic(args[2], exe);
            out << "Демонстрационная поликлиника создана в " << args[2] << ": пациентов " << r.Patients
                << ", документов " << r.Documents << ".\nНастройки: " << r.SettingsFile << "\n";
            return 0;
        }
    } catch (const std::exception& e) {
        err << ExceptionText(e) << "\n";
        return kFailed;
    }
    return Usage();
}
