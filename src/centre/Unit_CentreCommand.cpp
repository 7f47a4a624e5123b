#include "centre/Unit_CentreCommand.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"
#include <QTextStream>

namespace {

struct TArgs {
    QString command;
    QString db;
    QStringList positional;
    QList<std::pair<QString, QString>> options;
    QString Option(const QString& name) const
    {
        for (const auto& [k, v] : options)
            if (k == name)
                return v;
        return QString();
    }
    QStringList Options(const QString& name) const
    {
        QStringList list;
        for (const auto& [k, v] : options)
            if (k == name)
                list << v;
        return list;
    }
};

// Options taking a value, per command.
bool TakesValue(const QString& command, const QString& option)
{
    if (command == "init")
        return option == "--books";
    if (command == "commission")
        return option == "--wst" || option == "--hospital" || option == "--name" || option == "--admin" || option == "--operator"
               || option == "--brigade";
    if (command == "books")
        return option == "--wst";
    return false;
}

TArgs Parse(const QStringList& args)
{
    TArgs a;
    a.command = args.value(0);
    for (int i = 1; i < args.size(); ++i) {
        const QString& s = args[i];
        if (s.startsWith("--")) {
            if (!TakesValue(a.command, s))
                throw AppException(QString("Неизвестный ключ %1").arg(s));
            if (i + 1 >= args.size())
                throw AppException(QString("После ключа %1 нужно значение").arg(s));
            a.options.append({s, args[++i]});
        } else {
            a.positional << s;
        }
    }
    // The database: the first argument when it looks like a connection string, else the
    // environment.
    const auto looksLikeDb = [](const QString& s) {
        return s.startsWith("postgres://") || s.startsWith("postgresql://") || s.contains('=');
    };
    if (!a.positional.isEmpty() && looksLikeDb(a.positional.first()))
        a.db = a.positional.takeFirst();
    else
        a.db = qEnvironmentVariable("VELTA_CENTRE_DB");
    if (a.db.isEmpty())
        throw AppException("Не задана база данных центра: укажите строку подключения первым аргументом или в переменной VELTA_CENTRE_DB");
    return a;
}

int Init(const TArgs& a, QTextStream& out)
{
    if (!a.positional.isEmpty())
        throw AppException("Лишние аргументы: " + a.positional.join(' '));
    TPgConnection db(a.db);
    TCentreSchema::Create(db);
    out << "Создана схема регионального центра в базе данных " << db.DatabaseName() << "\n";
    return 0;
}

} // namespace

QString CentreUsage()
{
    return "Использование:\n"
           "  velta-centre init БД --books ПАПКА/velta.db\n"
           "        создать схему региональной базы данных в пустой базе и взять первые справочники\n"
           "        из базы данных рабочего места\n"
           "  velta-centre commission БД --wst N --hospital КОД_ЛПУ --name \"ИМЯ\" --admin ИМЯ:ПАРОЛЬ\n"
           "        [--brigade КОД_БРИГАДЫ] [--operator ИМЯ:ПАРОЛЬ[:УРОВЕНЬ]]... ПАПКА\n"
           "        зарегистрировать рабочее место и записать в ПАПКУ скрипт и архив справочников\n"
           "        для его первого запуска\n"
           "  velta-centre books БД --wst N ПАПКА        архив справочников региона (.s2w) для рабочего места\n"
           "  velta-centre receive БД ФАЙЛ.w2s...       принять выгрузки рабочих мест\n"
           "  velta-centre status БД                   сведения о рабочих местах и полученных выгрузках\n"
           "БД — строка подключения libpq (postgresql:///velta_region?host=/путь/к/сокету или\n"
           "\"dbname=... host=...\"); без неё берётся переменная окружения VELTA_CENTRE_DB.\n";
}

int RunCentreCommand(const QStringList& args)
{
    QTextStream out(stdout), err(stderr);
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.isEmpty() ? err : out) << CentreUsage();
        return args.isEmpty() ? 2 : 0;
    }
    if (args.contains("--help")) {
        out << CentreUsage();
        return 0;
    }
    try {
        const TArgs a = Parse(args);
        if (a.command == "init")
            return Init(a, out);
        err << "Неизвестная команда " << a.command << "\n" << CentreUsage();
        return 2;
    } catch (const std::exception& e) {
        out.flush();
        err << ExceptionText(e) << "\n";
        return 1;
    }
}
