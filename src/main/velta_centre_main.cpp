// velta-centre: the regional centre's command line. Its commands are the table below;
// "velta-centre --help" and "velta-centre COMMAND --help" print it.
#include "base/Unit_CommandTable.h"
#include "centre/Unit_CentreCommand.h"
#include "reports/Unit_ReportCommand.h"

namespace {

// Declares an option that takes a value; valueName is the placeholder help shows after the option.
QCommandLineOption Value(const QString& name, const QString& description, const QString& valueName)
{
    return QCommandLineOption(name, description, valueName);
}

// Every command on the regional database takes it as --db too.
QList<QCommandLineOption> WithDb(QList<QCommandLineOption> options)
{
    // Prepended, so --db comes first among each command's options. The footer tells how the
    // connection string is found when the option is absent.
    options.prepend(QCommandLineOption("db", "Строка подключения libpq к региональной базе данных.", "БД"));
    return options;
}

TCommandTable Table()
{
    // The usage prefix of the commands on the regional database. The connection string may be
    // their first positional argument, which is why each allows one more argument than it
    // otherwise needs: init and status take 0 or 1, books, commission and report 1 or 2.
    const QString db = "[БД] ";
    // The report command's scope options come before the shared options appended from
    // TReportOptions::Declared, so the regional report accepts the same keys as velta-admin's.
    QList<QCommandLineOption> report = {
        Value("hospital", "Отчёт по одной поликлинике (код ЛПУ).", "КОД_ЛПУ"),
        Value("wst", "Отчёт по одному рабочему месту.", "N"),
    };
    report += TReportOptions::Declared();
    TCommandTable t;
    t.program = "velta-centre";
    t.version = VELTA_VERSION;
    t.footer = "БД — строка подключения libpq (postgresql:///velta_region?host=/путь/к/сокету или\n"
               "\"dbname=... host=...\"): ключ --db, иначе переменная окружения VELTA_CENTRE_DB, иначе\n"
               "первый аргумент команды.\n";
    // keygen is the one command without --db. receive, whose usage ends in a list of files, has -1
    // as its upper bound.
    t.commands = {
        {"init", db + "--books ПАПКА/velta.db",
         "создать схему региональной базы данных в пустой базе и взять первые справочники\n"
         "из базы данных рабочего места",
         0, 1, WithDb({Value("books", "База данных рабочего места с первыми справочниками.", "ПАПКА/velta.db")}),
         TCommand::Plain, CentreInit},
        {"commission", db + "--wst N --hospital КОД_ЛПУ --name \"ИМЯ\" --admin ИМЯ:ПАРОЛЬ ПАПКА",
         "зарегистрировать рабочее место и записать в ПАПКУ скрипт и архив справочников\n"
         "для его первого запуска; с --key рабочее место шифрует выгрузки для центра",
         1, 2,
         WithDb({Value("wst", "Номер рабочего места.", "N"), Value("hospital", "Код поликлиники (ЛПУ).", "КОД_ЛПУ"),
                 Value("brigade", "Код бригады.", "КОД_БРИГАДЫ"), Value("name", "Название рабочего места.", "ИМЯ"),
                 Value("admin", "Администратор рабочего места.", "ИМЯ:ПАРОЛЬ"),
                 Value("operator", "Оператор (можно несколько раз).", "ИМЯ:ПАРОЛЬ[:УРОВЕНЬ]"),
                 Value("key", "Открытый ключ центра или папка ключей.", "КЛЮЧ")}),
         TCommand::Plain, CentreCommission},
        {"keygen",
         "ПАПКА | ОТКРЫТЫЙ_КЛЮЧ СЕКРЕТНЫЙ_КЛЮЧ",
         "создать пару ключей центра (в папке: centre.pub и centre.key)",
         1,
         2,
         {},
         TCommand::Plain,
         CentreKeygen},
        {"books", db + "--wst N ПАПКА", "архив справочников региона (.s2w) для рабочего места", 1, 2,
         WithDb({Value("wst", "Номер рабочего места.", "N")}), TCommand::Plain, CentreBooks},
        {"receive", db + "[--key СЕКРЕТНЫЙ_КЛЮЧ | ПАПКА_КЛЮЧЕЙ] [--require-sealed] ФАЙЛ.w2s...",
         "принять выгрузки рабочих мест; зашифрованные открываются секретным ключом центра,\n"
         "с --require-sealed незашифрованные не принимаются",
         1, -1,
         WithDb({Value("key", "Секретный ключ центра или папка ключей.", "КЛЮЧ"),
                 QCommandLineOption("require-sealed", "Не принимать незашифрованные выгрузки.")}),
         TCommand::Plain, CentreReceive},
        {"status", "[БД]", "сведения о рабочих местах и полученных выгрузках", 0, 1, WithDb({}), TCommand::Plain,
         CentreStatus},
        {"report", db + "ОТЧЁТ [--hospital КОД_ЛПУ | --wst N] [ключи] --pdf ФАЙЛ | --csv ФАЙЛ",
         "отчёт 1-9 мастера отчётов по региону, поликлинике или рабочему месту; ОТЧЁТ region —\n"
         "сравнение поликлиник региона за период; ключи — как у velta-admin report",
         1, 2, WithDb(report), TCommand::Pages, CentreReport},
    };
    return t;
}

} // namespace

// Parsing, help and dispatch to the handler are done by RunCommandTable; main only returns its
// code.
int main(int argc, char** argv)
{
    return RunCommandTable(Table(), argc, argv);
}
