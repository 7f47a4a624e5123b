#include "centre/Unit_CentreCommand.h"
#include "centre/Unit_CentreReportCommand.h"
#include "app/Unit_Clock.h"
#include "centre/Unit_CentreBooks.h"
#include "centre/Unit_CentreCommission.h"
#include "centre/Unit_CentreReceive.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_CentreStatus.h"
#include "centre/Unit_PgConnection.h"
#include "exchange/Unit_Seal.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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
               || option == "--brigade" || option == "--key";
    if (command == "receive")
        return option == "--key";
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
        if (a.command == "receive" && s == "--require-sealed") {
            a.options.append({s, "1"});
        } else if (s.startsWith("--")) {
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

int IntOption(const TArgs& a, const QString& name, bool required)
{
    const QString v = a.Option(name);
    if (v.isEmpty()) {
        if (required)
            throw AppException(QString("Не задан ключ %1").arg(name));
        return 0;
    }
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n <= 0)
        throw AppException(QString("Значение ключа %1 должно быть целым положительным числом: \"%2\"").arg(name, v));
    return n;
}


// The key files keygen writes into a folder.
constexpr const char* kPublicKeyFile = "centre.pub";
constexpr const char* kSecretKeyFile = "centre.key";

// A key option: a key file, or the folder keygen wrote (its centre.pub or centre.key).
QString KeyFile(const QString& option, const char* nameInFolder)
{
    return QFileInfo(option).isDir() ? QDir(option).filePath(QLatin1String(nameInFolder)) : option;
}

int Init(const TArgs& a, QTextStream& out)
{
    if (!a.positional.isEmpty())
        throw AppException("Лишние аргументы: " + a.positional.join(' '));
    const QString books = a.Option("--books");
    if (books.isEmpty())
        throw AppException("Не задана база данных рабочего места с первыми справочниками (--books ПАПКА/velta.db)");
    const QString file = QFileInfo(books).isDir() ? books + "/velta.db" : books;
    if (!QFileInfo(file).isFile())
        throw EFileError(QString("Файл базы данных рабочего места \"%1\" не найден").arg(file));
    TPgConnection db(a.db);
    if (TCentreSchema::Exists(db))
        throw AppException(QString("В базе данных \"%1\" уже есть таблицы регионального центра; она оставлена без изменений.").arg(db.DatabaseName()));
    // The schema and the books in one transaction: a failure leaves the database empty.
    TPgTransaction t(db);
    TCentreSchema::CreateTables(db);
    const int rows = TCentreBooks::LoadFromWorkstation(db, file);
    t.Commit();
    out << "Создана схема регионального центра в базе данных " << db.DatabaseName() << "; справочники региона: " << rows
        << " записей из " << file << "\n";
    return 0;
}

int Commission(const TArgs& a, QTextStream& out)
{
    if (a.positional.size() != 1)
        throw AppException("Укажите одну папку для файлов первого запуска");
    TCommissionRequest r;
    r.WstGID = IntOption(a, "--wst", true);
    r.HspGID = IntOption(a, "--hospital", true);
    r.BrgGID = IntOption(a, "--brigade", false);
    r.Name = a.Option("--name");
    if (a.Options("--admin").size() != 1)
        throw AppException("Укажите одного администратора: --admin ИМЯ:ПАРОЛЬ");
    r.Operators << TCentreCommission::ParseOperator(a.Option("--admin"), 1);
    r.Operators.first().Level = 1;
    for (const QString& op : a.Options("--operator"))
        r.Operators << TCentreCommission::ParseOperator(op, 0);
    if (!a.Option("--key").isEmpty())
        r.CentreKey = TSeal::ReadPublicKeyFile(KeyFile(a.Option("--key"), kPublicKeyFile));
    TPgConnection db(a.db);
    TCentreSchema::Require(db);
    const TCommissionResult res = TCentreCommission::Commission(db, r, a.positional[0], TClock::Now());
    out << "Рабочее место " << r.WstGID << " введено в эксплуатацию. Файлы первого запуска:\n  " << res.ScriptFile << "\n  "
        << res.ArchiveFile << "\n";
    out << (r.CentreKey.isEmpty() ? QString("Ключ центра не указан (--key): рабочее место будет выгружать данные незашифрованными.\n")
                                  : "Выгрузки рабочего места будут зашифрованы для ключа центра " + TSeal::KeyId(r.CentreKey) + ".\n");
    return 0;
}

int Books(const TArgs& a, QTextStream& out)
{
    if (a.positional.size() != 1)
        throw AppException("Укажите одну папку для архива справочников");
    const int wst = IntOption(a, "--wst", true);
    TPgConnection db(a.db);
    TCentreSchema::Require(db);
    if (db.Exec("select 1 from CentreWorkstation where WstGID = $1", {wst}).Rows() == 0)
        throw AppException(QString("Рабочее место %1 центру неизвестно: сначала velta-centre commission").arg(wst));
    out << "Архив справочников: " << TCentreBooks::WriteArchive(db, wst, a.positional[0], TClock::Now()) << "\n";
    return 0;
}

int Receive(const TArgs& a, QTextStream& out, QTextStream& err)
{
    if (a.positional.isEmpty())
        throw AppException("Укажите файлы выгрузок (.w2s)");
    TPgConnection db(a.db);
    TCentreSchema::Require(db);
    TCentreReceiver receiver(db);
    if (!a.Option("--key").isEmpty())
        receiver.SetKeys(TSeal::ReadSecretKeyFile(KeyFile(a.Option("--key"), kSecretKeyFile)));
    receiver.SetRequireSealed(!a.Option("--require-sealed").isEmpty());
    int failed = 0;
    for (const QString& file : a.positional) {
        // A further volume (X.w2s.002, as a shell pattern gives it) goes with its first one.
        static const QRegularExpression volume("^(.+)\\.(\\d{3})$");
        const QRegularExpressionMatch m = volume.match(file);
        if (m.hasMatch() && m.captured(2) != "001" && QFileInfo(m.captured(1)).isFile()) {
            out << "Файл " << QFileInfo(file).fileName() << " — том архива " << QFileInfo(m.captured(1)).fileName()
                << ", принимается вместе с ним.\n";
            continue;
        }
        try {
            const TReceiveResult r = receiver.Receive(file, TClock::Now());
            if (r.AlreadyReceived) {
                out << "Файл " << QFileInfo(file).fileName() << " уже получен " << r.ReceivedAt.toString("dd.MM.yyyy hh:mm:ss")
                    << "; ничего не изменено.\n";
                continue;
            }
            QStringList rows;
            for (const auto& [table, n] : r.RowCounts)
                rows << QString("%1 %2").arg(table).arg(n);
            out << "Принят " << (r.Sealed ? "зашифрованный" : "незашифрованный") << " файл " << QFileInfo(file).fileName()
                << ": рабочее место " << r.WstGID << ", период с "
                << TCentreStatus::ShownMoment(r.PeriodStart) << " по " << TCentreStatus::ShownMoment(r.PeriodEnd)
                << "; строк: " << rows.join(", ") << "\n";
            for (const QString& note : r.Notes)
                out << "  формат обмена " << r.Format << ", " << note << "\n";
        } catch (const ERplException& e) {
            out.flush();
            err << e.Message() << "\n";
            err.flush();
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

// keygen FOLDER (centre.pub and centre.key in it) or keygen PUBLIC_FILE SECRET_FILE. Needs no
// database: the secret key is never stored in it.
int Keygen(const QStringList& args, QTextStream& out)
{
    QString publicFile, secretFile;
    if (args.size() == 2) {
        if (!QDir().mkpath(args[1]))
            throw EFileError(QString("Не удаётся создать папку \"%1\"").arg(args[1]));
        publicFile = QDir(args[1]).filePath(QLatin1String(kPublicKeyFile));
        secretFile = QDir(args[1]).filePath(QLatin1String(kSecretKeyFile));
    } else if (args.size() == 3) {
        publicFile = args[1];
        secretFile = args[2];
    } else {
        throw AppException("Укажите папку для ключей или два файла: открытый и секретный ключ");
    }
    const TSealKeyPair keys = TSeal::NewKeyPair();
    TSeal::WriteKeyFiles(keys, publicFile, secretFile);
    out << "Ключи центра " << TSeal::KeyId(keys.PublicKey) << " записаны.\n"
        << "  открытый ключ (для velta-centre commission --key): " << publicFile << "\n"
        << "  секретный ключ (для velta-centre receive --key; храните только у центра): " << secretFile << "\n";
    return 0;
}

int Status(const TArgs& a, QTextStream& out)
{
    if (!a.positional.isEmpty())
        throw AppException("Лишние аргументы: " + a.positional.join(' '));
    TPgConnection db(a.db);
    TCentreSchema::Require(db);
    out << TCentreStatus::Text(TCentreStatus::Read(db));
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
           "        [--brigade КОД_БРИГАДЫ] [--operator ИМЯ:ПАРОЛЬ[:УРОВЕНЬ]]... [--key ОТКРЫТЫЙ_КЛЮЧ | ПАПКА_КЛЮЧЕЙ] ПАПКА\n"
           "        зарегистрировать рабочее место и записать в ПАПКУ скрипт и архив справочников\n"
           "        для его первого запуска; с --key рабочее место шифрует выгрузки для центра\n"
           "  velta-centre keygen ПАПКА | ОТКРЫТЫЙ_КЛЮЧ СЕКРЕТНЫЙ_КЛЮЧ\n"
           "        создать пару ключей центра (в папке: centre.pub и centre.key)\n"
           "  velta-centre books БД --wst N ПАПКА        архив справочников региона (.s2w) для рабочего места\n"
           "  velta-centre receive БД [--key СЕКРЕТНЫЙ_КЛЮЧ | ПАПКА_КЛЮЧЕЙ] [--require-sealed] ФАЙЛ.w2s...\n"
           "        принять выгрузки рабочих мест; зашифрованные открываются секретным ключом центра,\n"
           "        с --require-sealed незашифрованные не принимаются\n"
           "  velta-centre status БД                   сведения о рабочих местах и полученных выгрузках\n"
           + QString::fromUtf8(kCentreReportUsage) +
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
        if (args[0] == "keygen")
            return Keygen(args, out);
        const TArgs a = Parse(args);
        if (a.command == "init")
            return Init(a, out);
        if (a.command == "commission")
            return Commission(a, out);
        if (a.command == "books")
            return Books(a, out);
        if (a.command == "receive")
            return Receive(a, out, err);
        if (a.command == "status")
            return Status(a, out);
        err << "Неизвестная команда " << a.command << "\n" << CentreUsage();
        return 2;
    } catch (const std::exception& e) {
        out.flush();
        err << ExceptionText(e) << "\n";
        return 1;
    }
}
