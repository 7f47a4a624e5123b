/*
 * Runs the regional centre's command-line commands. Each handler reads its arguments from
 * TCommandCall, finds the regional database through TakeDatabase and opens a PostgreSQL
 * connection. Every handler except init and keygen first calls TCentreSchema::Require; init
 * instead refuses a database that already has the schema, and keygen uses no database. The work
 * itself is done by TCentreBooks, TCentreCommission, TCentreReceiver, TCentreStatus and TSeal,
 * while the handlers check arguments, print the outcome on stdout and return the exit code. Errors
 * leave as exceptions. Receive is the exception: it prints and counts each file's failure and goes
 * on with the other files.
 */
#include "centre/Unit_CentreCommand.h"
#include "base/Unit_Clock.h"
#include "base/Unit_CommandTable.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_TerminalText.h"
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

// The regional database, never guessed from an argument's content: --db when given, else
// $VELTA_CENTRE_DB when set, else the first argument (taken out of args).
QString TakeDatabase(QStringList& args, const TCommandCall& call)
{
    // An explicit --db wins over the environment, and the first positional argument is consumed
    // only when neither is given; with VELTA_CENTRE_DB set, every positional argument stays with
    // the command.
    if (call.IsSet("db"))
        return call.Value("db");
    const QString env = qEnvironmentVariable("VELTA_CENTRE_DB");
    if (!env.isEmpty())
        return env;
    if (args.isEmpty())
        throw AppException("Не задана база данных центра: укажите строку подключения первым аргументом, ключом --db "
                           "или в переменной VELTA_CENTRE_DB");
    return args.takeFirst();
}

namespace {

int IntOption(const TCommandCall& call, const QString& name, bool required)
{
    // An empty value is 0 for an optional key. Anything given must parse as a positive int, so
    // --brigade 0 or --wst -3 is refused rather than read as absent.
    const QString v = call.Value(name);
    if (v.isEmpty()) {
        if (required)
            throw AppException(QString("Не задан ключ --%1").arg(name));
        return 0;
    }
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n <= 0)
        throw AppException(QString("Значение ключа --%1 должно быть целым положительным числом: \"%2\"").arg(name, v));
    return n;
}

void NoMoreArguments(const QStringList& rest)
{
    // With VELTA_CENTRE_DB set, TakeDatabase left the first argument in place, so a connection
    // string typed there lands here; the message explains why.
    if (!rest.isEmpty())
        throw AppException("Лишние аргументы: " + rest.join(' ')
                           + (qEnvironmentVariableIsEmpty("VELTA_CENTRE_DB")
                                  ? QString()
                                  : QString(" (база данных уже задана переменной VELTA_CENTRE_DB)")));
}

// The key files keygen writes into a folder.
constexpr const char* kPublicKeyFile = "centre.pub";
constexpr const char* kSecretKeyFile = "centre.key";

// A key option: a key file, or the folder keygen wrote (its centre.pub or centre.key).
QString KeyFile(const QString& option, const char* nameInFolder)
{
    // For an existing folder, the given file name is joined to it; any other text, existing or
    // not, is used as the file path itself.
    return QFileInfo(option).isDir() ? QDir(option).filePath(QLatin1String(nameInFolder)) : option;
}

} // namespace

int CentreInit(const TCommandCall& call)
{
    QTextStream out(stdout);
    QStringList rest = call.Args();
    const QString conninfo = TakeDatabase(rest, call);
    NoMoreArguments(rest);
    const QString books = call.Value("books");
    if (books.isEmpty())
        throw AppException("Не задана база данных рабочего места с первыми справочниками (--books ПАПКА/velta.db)");
    // --books may name the workstation's folder, in which case its velta.db is used.
    const QString file = QFileInfo(books).isDir() ? books + "/velta.db" : books;
    if (!QFileInfo(file).isFile())
        throw EFileError(QString("Файл базы данных рабочего места \"%1\" не найден").arg(file));
    TPgConnection db(conninfo);
    // A database that already has centre tables is refused before the transaction begins, so
    // nothing in it changes.
    if (TCentreSchema::Exists(db))
        throw AppException(
            QString("В базе данных \"%1\" уже есть таблицы регионального центра; она оставлена без изменений.")
                .arg(db.DatabaseName()));
    // The schema and the books in one transaction: a failure leaves the database empty.
    TPgTransaction t(db);
    TCentreSchema::CreateTables(db);
    const int rows = TCentreBooks::LoadFromWorkstation(db, file);
    // The commit comes only after both steps; an exception from either leaves the transaction
    // uncommitted.
    t.Commit();
    out << "Создана схема регионального центра в базе данных " << db.DatabaseName() << "; справочники региона: " << rows
        << " записей из " << file << "\n";
    return 0;
}

int CentreCommission(const TCommandCall& call)
{
    QTextStream out(stdout);
    QStringList rest = call.Args();
    const QString conninfo = TakeDatabase(rest, call);
    // The single argument left is the folder that receives the script and the archive.
    if (rest.size() != 1)
        throw AppException("Укажите одну папку для файлов первого запуска");
    TCommissionRequest r;
    r.WstGID = IntOption(call, "wst", true);
    r.HspGID = IntOption(call, "hospital", true);
    r.BrgGID = IntOption(call, "brigade", false);
    r.Name = call.Value("name");
    // Values counts every --admin given, so both zero and two administrators are refused.
    if (call.Values("admin").size() != 1)
        throw AppException("Укажите одного администратора: --admin ИМЯ:ПАРОЛЬ");
    r.Operators << TCentreCommission::ParseOperator(call.Value("admin"), 1);
    // Whatever level the admin text names, the first operator becomes an administrator and stays
    // first in the list.
    r.Operators.first().Level = 1;
    // Other operators get level 0 unless their text ends in :1.
    for (const QString& op : call.Values("operator"))
        r.Operators << TCentreCommission::ParseOperator(op, 0);
    if (!call.Value("key").isEmpty())
        r.CentreKey = TSeal::ReadPublicKeyFile(KeyFile(call.Value("key"), kPublicKeyFile));
    TPgConnection db(conninfo);
    TCentreSchema::Require(db);
    const TCommissionResult res = TCentreCommission::Commission(db, r, rest[0], TClock::Now());
    out << "Рабочее место " << r.WstGID << " введено в эксплуатацию. Файлы первого запуска:\n  " << res.ScriptFile
        << "\n  " << res.ArchiveFile << "\n";
    out << (r.CentreKey.isEmpty()
                ? QString("Ключ центра не указан (--key): рабочее место будет выгружать данные незашифрованными.\n")
                : "Выгрузки рабочего места будут зашифрованы для ключа центра " + TSeal::KeyId(r.CentreKey) + ".\n");
    return 0;
}

int CentreBooks(const TCommandCall& call)
{
    QTextStream out(stdout);
    QStringList rest = call.Args();
    const QString conninfo = TakeDatabase(rest, call);
    if (rest.size() != 1)
        throw AppException("Укажите одну папку для архива справочников");
    const int wst = IntOption(call, "wst", true);
    TPgConnection db(conninfo);
    TCentreSchema::Require(db);
    // The workstation only has to be known to CentreWorkstation; its row need not be commissioned
    // yet.
    if (db.Exec("select 1 from CentreWorkstation where WstGID = $1", {wst}).Rows() == 0)
        throw AppException(QString("Рабочее место %1 центру неизвестно: сначала velta-centre commission").arg(wst));
    out << "Архив справочников: " << TCentreBooks::WriteArchive(db, wst, rest[0], TClock::Now()) << "\n";
    return 0;
}

int CentreReceive(const TCommandCall& call)
{
    QTextStream out(stdout), err(stderr);
    QStringList rest = call.Args();
    const QString conninfo = TakeDatabase(rest, call);
    if (rest.isEmpty())
        throw AppException("Укажите файлы выгрузок (.w2s)");
    TPgConnection db(conninfo);
    TCentreSchema::Require(db);
    TCentreReceiver receiver(db);
    if (!call.Value("key").isEmpty())
        receiver.SetKeys(TSeal::ReadSecretKeyFile(KeyFile(call.Value("key"), kSecretKeyFile)));
    receiver.SetRequireSealed(call.IsSet("require-sealed"));
    int failed = 0;
    for (const QString& file : rest) {
        // A further volume (X.w2s.002, as a shell pattern gives it) goes with its first one.
        static const QRegularExpression volume("^(.+)\\.(\\d{3})$");
        const QRegularExpressionMatch m = volume.match(file);
        if (m.hasMatch() && m.captured(2) != "001" && QFileInfo(m.captured(1)).isFile()) {
            // File names come from the command line or a shell pattern, so they pass through
            // TerminalText before printing.
            out << "Файл " << TerminalText(QFileInfo(file).fileName()) << " — том архива "
                << TerminalText(QFileInfo(m.captured(1)).fileName()) << ", принимается вместе с ним.\n";
            continue;
        }
        try {
            const TReceiveResult r = receiver.Receive(file, TClock::Now());
            // A file received before is reported with its earlier reception time and does not
            // count as failed.
            if (r.AlreadyReceived) {
                out << "Файл " << TerminalText(QFileInfo(file).fileName()) << " уже получен "
                    << r.ReceivedAt.toString("dd.MM.yyyy hh:mm:ss") << "; ничего не изменено.\n";
                continue;
            }
            QStringList rows;
            // One "table count" pair for each table the file filled, joined into a single line.
            for (const auto& [table, n] : r.RowCounts)
                rows << QString("%1 %2").arg(table).arg(n);
            out << "Принят " << (r.Sealed ? "зашифрованный" : "незашифрованный") << " файл "
                << TerminalText(QFileInfo(file).fileName()) << ": рабочее место " << r.WstGID << ", период с "
                << TCentreStatus::ShownMoment(r.PeriodStart) << " по " << TCentreStatus::ShownMoment(r.PeriodEnd)
                << "; строк: " << rows.join(", ") << "\n";
            for (const QString& note : r.Notes)
                out << "  формат обмена " << TerminalText(r.Format) << ", " << TerminalText(note) << "\n";
        } catch (const ERplException& e) {
            // stdout is flushed before the error goes to stderr, so that messages stay in file
            // order when both streams reach one terminal.
            out.flush();
            err << TerminalText(e.Message()) << "\n";
            err.flush();
            ++failed;
        }
    }
    // Exit code 1 if any file failed, after every file was tried; an exception other than
    // ERplException stops the loop at once.
    return failed ? 1 : 0;
}

// keygen FOLDER (centre.pub and centre.key in it) or keygen PUBLIC_FILE SECRET_FILE. Needs no
// database: the secret key is never stored in it.
int CentreKeygen(const TCommandCall& call)
{
    QTextStream out(stdout);
    const QStringList args = call.Args();
    QString publicFile, secretFile;
    // With one argument, the folder is created if needed and the two standard names are used in
    // it; otherwise the first two arguments are the files.
    if (args.size() == 1) {
        if (!QDir().mkpath(args[0]))
            throw EFileError(QString("Не удаётся создать папку \"%1\"").arg(args[0]));
        publicFile = QDir(args[0]).filePath(QLatin1String(kPublicKeyFile));
        secretFile = QDir(args[0]).filePath(QLatin1String(kSecretKeyFile));
    } else {
        publicFile = args[0];
        secretFile = args[1];
    }
    const TSealKeyPair keys = TSeal::NewKeyPair();
    TSeal::WriteKeyFiles(keys, publicFile, secretFile);
    // Only the public key's id is printed, never the key material.
    out << "Ключи центра " << TSeal::KeyId(keys.PublicKey) << " записаны.\n"
        << "  открытый ключ (для velta-centre commission --key): " << publicFile << "\n"
        << "  секретный ключ (для velta-centre receive --key; храните только у центра): " << secretFile << "\n";
    return 0;
}

int CentreStatus(const TCommandCall& call)
{
    QTextStream out(stdout);
    QStringList rest = call.Args();
    const QString conninfo = TakeDatabase(rest, call);
    NoMoreArguments(rest);
    TPgConnection db(conninfo);
    TCentreSchema::Require(db);
    // The status is read in full first, then formatted as one text.
    out << TCentreStatus::Text(TCentreStatus::Read(db));
    return 0;
}
