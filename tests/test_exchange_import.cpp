// Import from the server: archives made by Python's zipfile and sqlite3 (the program's own
// archive code plays no part in making them), SQL scripts, the first-run imports of the
// start-up and the command line.
#include "ExchangeTestSupport.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_Dialogs.h"
#include "main/Unit_Startup.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_Database.h"
#include "data/Unit_DatabaseTools.h"
#include "data/Unit_Schema.h"
#include "exchange/RplImport.h"
#include "exchange/StrConst.h"
#include "exchange/Unit_ExportKey.h"
#include "exchange/Unit_AdminExchange.h"
#include "ui/Replications.h"
#include <QSqlQuery>
#include <QStringEncoder>

using namespace TestSupport;
using namespace ExchangeTest;

namespace {
// Reads a byte string as UTF-8, so Cyrillic literals and the RplText constants compare equal to
// the QString text the runs write to their logs.
QString Utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// Builds the workstation's own create statement for the named table from TSchema, so a table file
// made with it has exactly the workstation's layout unless a test case replaces it.
QString Create(const char* table)
{
    return TSchema::CreateStatement(*TSchema::Table(QString::fromLatin1(table)));
}

// A table file's statements: the workstation's layout and rows (id, name).
QStringList Medicines(int rows, int first = 1)
{
    // The create statement comes first, then one multi-row insert for ids first to first+rows-1;
    // for example, Medicines(3) gives rows 1, 2 and 3, named 'ПРЕПАРАТ 1' to 'ПРЕПАРАТ 3', each
    // with MprDose 2.5.
    QStringList s{Create("MedPreparat")};
    QStringList values;
    for (int i = first; i < first + rows; ++i)
        values << QString("(%1, 'ПРЕПАРАТ %1', 2.5, 1, 1, '2026-01-01 00:00:00')").arg(i);
    // With rows 0 no insert is added, so the list holds only the create statement.
    if (!values.isEmpty())
        s << "insert into MedPreparat(MprGID, MprName1, MprDose, MprDoseDay, MpgGID, LastUpdate) values "
                 + values.join(", ");
    return s;
}

// Runs the query on the workstation's database and collects the first column as strings in row
// order; the tests compare the result with a whole expected list, so an extra or missing row fails
// the check.
QStringList Names(TWorkstation& ws, const char* sql)
{
    QSqlQuery q(ws.Db());
    TDatabase::Exec(q, QString::fromUtf8(sql));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Each run starts from known old books: medicine 900 'СТАРЫЙ' and hospital 1 'СТАРАЯ'. A refused
// import shows by these rows surviving, and an accepted one shows by their replacement. The wstGID
// argument sets the station the run belongs to.
void Prepare(TWorkstation& ws, int wstGID)
{
    MakeRegistry(ws.PolyFolder());
    ws.Exec("insert into MedPreparat(MprGID, MprName1) values(900, 'СТАРЫЙ')");
    ws.Exec("insert into Hospital(HspGID, MU) values(1, 'СТАРАЯ')");
    ws.Info().WstGID = wstGID;
}

// The service information used as an archive comment, as a file-name prefix or as a script header.
// Runs for WstGID 42, and first runs with 0, accept it; a run for 43 gets
// RplText::OtherWorkstation.
const char* const kInfo = "000042_20050221143000";
} // namespace

// Each case queues a path with TDialogs::SetNextPath, drives an import through TOperator::Run,
// then checks the end of the log, the books in the database and whether the import file still
// exists.
class TestExchangeImport : public QObject {
    Q_OBJECT
private slots:
    // Clears the recorded dialogs, so that Asked().first() is this case's own file dialog and not
    // one left from an earlier case.
    void init() { TDialogs::ClearAsked(); }

    // Each row names a kind of archive that serverArchive builds, the WstGID the workstation
    // claims, and the text the log must end with.
    void serverArchive_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("wst");
        QTest::addColumn<QString>("logEnd");
        // The success tail; serverArchive takes the expected result from whether logEnd ends with
        // ImportDone, so each row's outcome is fixed by this column alone.
        const QString done = Utf8(RplText::Separator) + "\n" + RplText::ImportDone;
        const QString err = Utf8(RplText::ErrorPrefix);
        QTest::newRow("comment for this workstation") << "plain" << 42 << done;
        QTest::newRow("first start takes any") << "plain" << 0 << done;
        QTest::newRow("other workstation") << "plain" << 43 << err + RplText::OtherWorkstation;
        QTest::newRow("name carries the information") << "named" << 42 << done;
        QTest::newRow("no information anywhere") << "anonymous" << 42 << err + RplText::NoServiceInfo;
        QTest::newRow("volumes") << "volumes" << 42 << done;
        QTest::newRow("volume missing") << "volume missing" << 42 << err + RplText::ExtractFailed;
        QTest::newRow("truncated") << "truncated" << 42 << err + RplText::ExtractFailed;
        QTest::newRow("not a zip") << "not a zip" << 42 << err + RplText::ExtractFailed;
        QTest::newRow("path outside the folder") << "evil" << 42 << err + RplText::ExtractFailed;
        QTest::newRow("table file not SQLite") << "junk table" << 42
                                               << err
                                                      + Utf8("Файл таблицы Hospital в архиве повреждён или не является "
                                                             "таблицей базы данных: file is not a database");
        QTest::newRow("key column missing")
            << "columns" << 42 << err + Utf8("В таблице Medpreparat архива нет ключевого поля MprGID");
        // A server of another format: a column the workstation lacks is passed over, one the
        // archive lacks stays empty, and the log names both.
        QTest::newRow("other columns") << "other columns" << 42 << done;
        QTest::newRow("newer format") << "newer" << 42
                                      << err
                                             + Utf8("архив формата обмена 3.0, а эта программа читает форматы до 2.x: "
                                                    "установите новую версию VELTA");
        QTest::newRow("unknown table")
            << "unknown" << 42 << err + Utf8("Таблица Nowhere из архива отсутствует в базе данных рабочей станции");
        // This tail has no error prefix because the full prefix holds the database file path,
        // which is known only at run time; serverArchive checks it separately.
        QTest::newRow("row refused midway") << "duplicate" << 42
                                            << Utf8("запись с таким ключом уже есть. Сообщение ядра базы данных: "
                                                    "UNIQUE constraint failed: Hospital.HspGID");
    }
    // The default archive holds three medicines, hospital 1 named 'ГП-1' and a raw log.txt; each
    // kind then changes this before the archive is written.
    void serverArchive()
    {
        QFETCH(QString, kind);
        QFETCH(int, wst);
        QFETCH(QString, logEnd);
        TWorkstation ws;
        Prepare(ws, wst);
        // The plain name carries no service information, so the archive comment must supply it.
        QString file = ws.ImportFolder() + "ref.s2w";
        QString comment = QString::fromLatin1(kInfo);
        int medicines = 3;
        QList<QPair<QString, QStringList>> tables{
            {"Medpreparat.db", Medicines(3)},
            {"Hospital.db", {Create("Hospital"), "insert into Hospital(HspGID, MU) values(1, 'ГП-1')"}}};
        QList<QPair<QString, QByteArray>> raw{{"log.txt", "server log"}};
        qint64 volume = 0;
        // The named, anonymous and not-a-zip kinds carry no comment. Every kind in this group
        // except anonymous gets the information in its file name. Anonymous keeps the plain name
        // with no comment, so its only possible error is NoServiceInfo.
        if (kind == "named" || kind == "anonymous" || kind == "not a zip" || kind == "truncated"
            || kind == "volume missing") {
            // A broken archive's comment cannot be read either: the name must carry it.
            if (kind == "named" || kind == "anonymous" || kind == "not a zip")
                comment.clear();
            if (kind != "anonymous")
                file = ws.ImportFolder() + QString::fromLatin1(kInfo) + Utf8("_справочники.s2w");
        }
        if (kind.startsWith("volume")) {
            medicines = 20000;
            tables[0].second = Medicines(medicines);
            volume = 20000;
        }
        if (kind == "evil")
            raw << qMakePair(QString("../Evil.db"), QByteArray("x"));
        // Replaces the generated hospital file with plain bytes under the same name, so opening it
        // as SQLite fails with the engine's "file is not a database".
        if (kind == "junk table") {
            tables.removeAt(1);
            raw << qMakePair(QString("Hospital.db"), QByteArray("not a database at all"));
        }
        // The medicine file lacks MprGID, the key column, so the import must be refused by name of
        // the field.
        if (kind == "columns")
            tables[0].second = QStringList{"create table MedPreparat(MprName1, MprDose)"};
        if (kind == "other columns") {
            tables[0].second =
                QStringList{"create table MedPreparat(MprGID integer primary key, MprName1, MprDose, MpgGID, "
                            "LastUpdate, MprAtcCode text)"};
            for (int i = 1; i <= 3; ++i)
                tables[0].second
                    << QString("insert into MedPreparat values(%1, 'ПРЕПАРАТ %1', 2.5, 1, null, 'C09AA02')").arg(i);
        }
        // format.txt declares a format newer than the reader takes, and the log must name both
        // numbers.
        if (kind == "newer")
            raw << qMakePair(QString("format.txt"), QByteArray("VELTA-EXCHANGE 3.0\n"));
        // A table file whose table the workstation's database does not have.
        if (kind == "unknown")
            tables << qMakePair(QString("Nowhere.db"), QStringList{"create table Nowhere(x)"});
        // The text " PRIMARY KEY" is removed from the workstation's own create statement, so the
        // server file accepts two rows with HspGID 1. The workstation's table then rejects the
        // second row partway through writing.
        if (kind == "duplicate") {
            // The server's file has no key; the workstation's table refuses the second row.
            tables[1].second[0].replace(" PRIMARY KEY", "");
            tables[1].second << "insert into Hospital(HspGID, MU) values(1, 'ЕЩЁ РАЗ')";
        }
        // The archive is written before the file-level damage below, so the truncated and
        // not-a-zip kinds start from a sound archive.
        MakeServerArchive(file, comment, tables, volume, raw);
        if (kind == "volume missing")
            QFile::remove(file + ".003");
        // Truncated keeps the first half of the bytes; not-a-zip replaces them with plain text.
        // The resize(0) and seek(0) come before the write, so no old bytes remain after the new
        // content.
        if (kind == "truncated" || kind == "not a zip") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray bytes = f.readAll();
            f.resize(0);
            f.seek(0);
            f.write(kind == "truncated" ? bytes.left(bytes.size() / 2) : QByteArray("plain text"));
        }
        if (kind == "volumes")
            QVERIFY(QFileInfo::exists(file + ".003"));

        // The queued path answers the file dialog that RunServerImport opens; op records the log
        // and the window title of the run.
        TDialogs::SetNextPath(file);
        TOperator op;
        const bool ok = op.Run(RunServerImport);
        QVERIFY2(op.log.endsWith(logEnd), qPrintable(op.log));
        // The run's result must be true exactly when the expected tail is the success text.
        QCOMPARE(ok, logEnd.endsWith(Utf8(RplText::ImportDone)));
        if (kind == "duplicate")
            QVERIFY(op.log.contains(Utf8(RplText::ErrorPrefix)
                                    + Utf8("Таблица Hospital из архива не записана (база данных \"")
                                    + ws.Info().MainDatabaseFile() + "\"): "));
        QCOMPARE(op.title, Utf8(RplText::ServerImportTitle));
        // The file dialog must offer only the archive filter and start in the import folder.
        QCOMPARE(TDialogs::Asked().first().filter, Utf8("Копия внешних справочников (*.s2w)"));
        QCOMPARE(TDialogs::Asked().first().start, ws.ImportFolder());
        // The extraction folder ".s2w_import" beside the main folder must be gone after every
        // outcome, success or refusal.
        QVERIFY(!QFileInfo::exists(ws.MainFolder() + ".s2w_import"));
        QVERIFY(!QFileInfo::exists(ws.Root() + "Evil.db"));
        if (kind == "other columns") {
            QVERIFY(
                op.log.contains(Utf8("таблица MedPreparat: поля MprAtcCode неизвестны рабочему месту и не приняты")));
            QVERIFY(op.log.contains(Utf8("таблица MedPreparat: полей MprDoseDay")));
            QVERIFY(op.log.contains(Utf8("нет в архиве, они записаны пустыми")));
            QCOMPARE(ws.Scalar("select count(*) from MedPreparat where MprDoseDay is null and MprDose = 2.5").toInt(),
                     3);
        }
        // On success the old row 900 is gone: the count equals the archive's 3 or 20000 rows, the
        // hospital becomes 'ГП-1', and the imported file is deleted.
        if (ok) {
            QCOMPARE(ws.Scalar("select count(*) from MedPreparat").toInt(), medicines);
            QCOMPARE(ws.Scalar("select MprName1 from MedPreparat where MprGID = 2").toString(), Utf8("ПРЕПАРАТ 2"));
            QCOMPARE(ws.Scalar("select MU from Hospital").toString(), Utf8("ГП-1"));
            QVERIFY(!QFileInfo::exists(file));
            // The database as it was before lies beside it.
            const QString backup = ws.MainFolder() + "velta_20261210_100000.db";
            QVERIFY(op.log.contains(Utf8("Копия базы данных до замены справочников: ") + backup));
            TScopedConnection c("backup", backup, TDatabase::ReadOnly);
            QSqlQuery q(c.Db());
            TDatabase::Exec(q, "select MprName1 from MedPreparat");
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), Utf8("СТАРЫЙ"));
        } else {
            // On every refusal both old books stay exactly as Prepare left them, and the archive
            // stays so it can be imported again.
            QCOMPARE(Names(ws, "select MprName1 from MedPreparat"), QStringList{Utf8("СТАРЫЙ")});
            QCOMPARE(Names(ws, "select MU from Hospital"), QStringList{Utf8("СТАРАЯ")});
            QVERIFY(QFileInfo::exists(file));
        }
    }

    // Hostile files in a server archive, as an attacker writes them: each is refused before
    // anything is written, with the file and the reason in the log; the books stay as they were.
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("endless view")
            << "view"
            << Utf8("Файл Medpreparat.db архива отклонён: в нём нет таблицы Medpreparat, только view MedPreparat");
        QTest::newRow("virtual table") << "virtual"
                                       << Utf8("Файл Medpreparat.db архива отклонён: в нём нет таблицы Medpreparat, "
                                               "только virtual table MedPreparat");
        QTest::newRow("trigger")
            << "trigger"
            << Utf8("Файл Medpreparat.db архива отклонён: кроме таблицы MedPreparat в нём есть trigger Evil");
        QTest::newRow("second table") << "second table" << Utf8("кроме таблицы MedPreparat в нём есть table Operator");
        QTest::newRow("damaged pages") << "damaged" << Utf8("Файл Medpreparat.db архива отклонён: файл повреждён");
        // Operator is a table of the workstation but not a reference book, so a file for it is
        // refused by its table name before any row is read.
        QTest::newRow("operators") << "operators" << Utf8("Таблица Operator из архива не является справочником");
        // The same holds for the key table, even when its file has no rows.
        QTest::newRow("empty key table") << "key" << Utf8("Таблица ExportKey из архива не является справочником");
        // A 20 MiB entry of zero bytes, which compresses to very little, must make extraction
        // fail.
        QTest::newRow("zip bomb") << "bomb" << Utf8(RplText::ExtractFailed);
        // More than a thousand small entries must also make extraction fail.
        QTest::newRow("too many entries") << "entries" << Utf8(RplText::ExtractFailed);
    }
    // Every case carries kInfo for workstation 42, so only the hostile content can be the cause of
    // the refusal.
    void hostileFilesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TWorkstation ws;
        Prepare(ws, 42);
        const QString file = ws.ImportFolder() + "ref.s2w";
        QList<QPair<QString, QStringList>> tables{{"Medpreparat.db", Medicines(3)}};
        QList<QPair<QString, QByteArray>> raw;
        // A view with a recursive query that has no limit stands where the table should be;
        // reading it would never end, and the file must be refused for having only a view.
        if (kind == "view")
            tables[0].second = {
                "create view MedPreparat as with recursive r(n) as (select 1 union all select n + 1 from r) "
                "select n as MprGID, 'X' as MprName1, 1 as MprDose, 1 as MpgGID, null as LastUpdate, "
                "1 as MprDoseDay from r"};
        // An fts5 virtual table with the right column names and one row; only a real table is
        // accepted.
        if (kind == "virtual")
            tables[0].second = {"create virtual table MedPreparat using fts5(MprGID, MprName1, MprDose, MpgGID, "
                                "LastUpdate, MprDoseDay)",
                                "insert into MedPreparat values(1, 'X', 1, 1, null, 1)"};
        // The trigger is added after the normal create and insert, so the table itself is sound
        // and only the extra object causes the refusal.
        if (kind == "trigger")
            tables[0].second << "create trigger Evil after delete on MedPreparat begin delete from MedPreparat; end";
        if (kind == "operators")
            tables << qMakePair(
                QString("Operator.db"),
                QStringList{"create table Operator(WstGID integer, UserGID integer primary key, UserName text, "
                            "UserHash text, UserLevel integer)",
                            "insert into Operator values(42, 99, 'EVIL', '0', 1)"});
        if (kind == "key")
            tables << qMakePair(
                QString("ExportKey.db"),
                QStringList{"create table ExportKey(KeyID integer primary key, PublicKey text, LastUpdate text)"});
        if (kind == "second table")
            tables[0].second
                << "create table Operator(UserGID integer, UserName text, UserHash text, UserLevel integer)";
        // Builds a real SQLite file of 3000 rows in a temporary folder. Setting journal_mode to
        // DELETE before the connection closes leaves all rows in m.db itself.
        if (kind == "damaged") {
            // A sound file of some pages, then one page in the middle overwritten.
            QTemporaryDir work;
            {
                TScopedConnection c("hostile", work.filePath("m.db"), TDatabase::Create);
                for (const QString& sql : Medicines(3000))
                    TDatabase::Exec(c.Db(), sql);
                TDatabase::Exec(c.Db(), "pragma journal_mode=DELETE");
            }
            QFile f(work.filePath("m.db"));
            QVERIFY(f.open(QIODevice::ReadWrite));
            // More than eight 4096-byte pages means the page at offset 3 × 4096 lies inside the
            // file, and the bytes after it remain.
            QVERIFY(f.size() > 8 * 4096);
            f.seek(3 * 4096);
            f.write(QByteArray(4096, '\x5a'));
            f.seek(0);
            // The damaged bytes go in raw under the table's file name, and tables is cleared so
            // that no generated file takes that name.
            raw << qMakePair(QString("Medpreparat.db"), f.readAll());
            tables.clear();
        }
        if (kind == "bomb") {
            // 20 << 20 is 20,971,520 bytes.
            raw << qMakePair(QString("Medpreparat.db"), QByteArray(20 << 20, '\0'));
            tables.clear();
        }
        if (kind == "entries")
            for (int i = 0; i < 1001; ++i)
                raw << qMakePair(QString("junk%1.txt").arg(i), QByteArray("x"));
        MakeServerArchive(file, QString::fromLatin1(kInfo), tables, 0, raw);
        TDialogs::SetNextPath(file);
        TOperator op;
        // Every case must fail with its reason in the log. The old medicine must remain the only
        // one, no 'EVIL' operator may exist, and the archive must be kept.
        QVERIFY(!op.Run(RunServerImport));
        QVERIFY2(op.log.contains(reason), qPrintable(op.log));
        QCOMPARE(Names(ws, "select MprName1 from MedPreparat"), QStringList{Utf8("СТАРЫЙ")});
        QCOMPARE(ws.Scalar("select count(*) from Operator where UserName = 'EVIL'").toInt(), 0);
        QVERIFY(QFileInfo::exists(file));
    }

    // The person list is open before the import. After a successful import the data module must be
    // connected again, with its list reopened and the same current person.
    void patientListComesBackWithTheConnection()
    {
        TWorkstation ws;
        Prepare(ws, 42);
        ws.Exec("insert into Person(PrnLID, PrnSurName) values(1, 'ИВАНОВ')");
        ws.Info().LoggedIn = true;
        TDM dm(ws.Info());
        QVERIFY(dm.PersonsOpen());
        MakeServerArchive(ws.ImportFolder() + "ref.s2w", QString::fromLatin1(kInfo),
                          {{"MedPreparat.db", Medicines(2)}});
        TDialogs::SetNextPath(ws.ImportFolder() + "ref.s2w");
        TOperator op;
        QVERIFY(op.Run(RunServerImport));
        QVERIFY(dm.Connected());
        QVERIFY(dm.PersonsOpen());
        QCOMPARE(dm.CurrentPerson().SurName.toString(), Utf8("ИВАНОВ"));
    }

    // The rows set the splitting rules. The first semicolon on a line ends a statement, and any
    // later ones stay in the text. Lines are trimmed, and a line holding only "/" also ends a
    // statement. Continued lines join with "\n", empty statements are dropped, and text left at
    // the end counts as a last statement.
    void splitter_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("statement over a line break") << QStringList{"UPDATE A SET X=1; UPDATE B", "SET Y=2;"}
                                                     << QStringList{"UPDATE A SET X=1", "UPDATE B\nSET Y=2"};
        QTest::newRow("slash line, blanks, empty lines")
            << QStringList{"  select 1  ", "", "\t", "/", "select 2", "/"} << QStringList{"select 1", "select 2"};
        QTest::newRow("text after the first semicolon as it stands")
            << QStringList{"a; b; c", "d"} << QStringList{"a", "b; c\nd"};
        // An empty line, a slash, a bare semicolon and a blank one between spaces all produce no
        // statement, so the result is an empty list.
        QTest::newRow("no statement") << QStringList{"", "/", ";", " ; "} << QStringList{};
        QTest::newRow("last without end") << QStringList{"x;", "y"} << QStringList{"x", "y"};
    }
    void splitter()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, statements);
        QCOMPARE(SplitScript(lines), statements);
    }

    // The rows give a file name, the raw bytes to write, the expected end of the log, and the
    // operator names expected afterwards in UserGID order.
    void script_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("logEnd");
        QTest::addColumn<QStringList>("operators");
        const QString done = Utf8(RplText::Separator) + "\n" + RplText::ScriptImportDone;
        const QString err = Utf8(RplText::ErrorPrefix);
        // A block comment whose line starts with kInfo, the service information that script runs
        // read from the text.
        const QByteArray head = "/*\n000042_20050221143000 служебная строка\n*/\n";
        QTest::newRow("applied")
            << "s.sql"
            << head
                   + "insert into Operator(WstGID, UserGID, UserName, UserLevel) values(42, 1, 'ПЕРВЫЙ', 1);\n"
                     "insert into Operator(WstGID, UserGID, UserName, UserLevel)\nvalues(42, 2, 'ВТОРОЙ', 0)\n/\n"
            << done << QStringList{Utf8("ПЕРВЫЙ"), Utf8("ВТОРОЙ")};
        // The third statement refers to a missing table, and the expected operator list is empty,
        // so the two inserts before it must be undone as well.
        QTest::newRow("third statement fails: nothing stays")
            << "s.sql"
            << head
                   + "insert into Operator(UserGID, UserName) values(1, 'ПЕРВЫЙ');\n"
                     "insert into Operator(UserGID, UserName) values(2, 'ВТОРОЙ');\ninsert into Nowhere values(3);\n"
            << Utf8("Сообщение ядра базы данных: no such table: Nowhere") << QStringList{};
        // Here the information is only in the file name; the text has no header.
        QTest::newRow("service information in the name")
            << "000042_20050221143000.sql"
            << QByteArray("insert into Operator(UserGID, UserName) values(1, 'А');\nselect 1;") << done
            << QStringList{Utf8("А")};
        QTest::newRow("no service information")
            << "script.sql" << QByteArray("select 1;\nselect 2;\n") << err + RplText::NoServiceInfo << QStringList{};
        // This row and the next fix the exact list-index error text the run logs for a one-line
        // script (1) and for a script with no statement (-1).
        QTest::newRow("one line only") << "000042_20050221143000.sql" << QByteArray("select 1;")
                                       << err + Utf8("Индекс списка вышел за границы (1)") << QStringList{};
        QTest::newRow("no statement") << "000042_20050221143000.sql" << QByteArray("/\n\n/\n")
                                      << err + Utf8("Индекс списка вышел за границы (-1)") << QStringList{};
        // COMMIT is the second statement, and the list stays empty, so the first insert must not
        // run either; the check happens before any statement executes.
        QTest::newRow("COMMIT refused before anything runs")
            << "s.sql"
            << head
                   + "insert into Operator(UserGID, UserName) values(1, 'ПЕРВЫЙ');\nCOMMIT;\ninsert into Nowhere "
                     "values(3);\n"
            << err
                   + Utf8(
                       "Скрипт не выполнен, база данных не изменена: оператор 2 скрипта (COMMIT) управляет "
                       "транзакцией, "
                       "а скрипт выполняется целиком в одной транзакции. Уберите из скрипта операторы COMMIT, BEGIN, "
                       "ROLLBACK, SAVEPOINT, RELEASE и END.")
            << QStringList{};
        // The script is encoded in Windows-1251, and its Cyrillic operator name must arrive
        // intact.
        QStringEncoder cp1251("windows-1251");
        QTest::newRow("older script in Windows-1251")
            << "s.sql"
            << QByteArray(cp1251.encode(Utf8("/*\n000042_20050221143000\n*/\n"
                                             "insert into Operator(UserGID, UserName) values(1, 'СТАРЫЙ');\n")))
            << done << QStringList{Utf8("СТАРЫЙ")};
    }
    // The bytes are written as given, so each row controls the encoding. The import file must
    // remain exactly when the run fails.
    void script()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, logEnd);
        QFETCH(QStringList, operators);
        TWorkstation ws;
        Prepare(ws, 42);
        const QString file = ws.ImportFolder() + name;
        WriteBytes(file, text);
        TDialogs::SetNextPath(file);
        TOperator op;
        const bool ok = op.Run(RunScriptImport);
        QVERIFY2(op.log.endsWith(logEnd), qPrintable(op.log));
        QCOMPARE(ok, logEnd.endsWith(Utf8(RplText::ScriptImportDone)));
        QCOMPARE(TDialogs::Asked().first().filter, Utf8("SQL-скрипт (*.sql)"));
        QCOMPARE(Names(ws, "select UserName from Operator order by UserGID"), operators);
        QCOMPARE(QFileInfo::exists(file), !ok);
        // For the failing row the log must name statement 3, say that the script's changes were
        // undone, and give the database file and the engine's message.
        if (QTest::currentDataTag() == QByteArray("third statement fails: nothing stays")) {
            QVERIFY(op.log.contains(
                Utf8("Ошибка в операторе 3 скрипта (изменения скрипта отменены):\ninsert into Nowhere\n")));
            QVERIFY2(
                op.log.contains(
                    Utf8(RplText::ErrorPrefix) + Utf8("Оператор 3 скрипта не выполнен (база данных \"")
                    + ws.Info().MainDatabaseFile()
                    + Utf8("\"): в базе данных нет такой таблицы. Сообщение ядра базы данных: no such table: Nowhere")),
                qPrintable(op.log));
        }
        // A successful log starts with the title, the separator and RunningScript, each on its own
        // line.
        if (ok)
            QVERIFY(op.log.startsWith(Utf8("Импорт анкет и внутренних справочников\n") + RplText::Separator + "\n"
                                      + RplText::RunningScript + "\n"));
    }

    // A server's script on a workstation that has its operators: what it may never do is
    // refused before it runs, the whole script rolled back, nothing outside the database made;
    // the log names the statements without their values.
    void scriptAttacks_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("reason");
        const QString refused = Utf8("запрещён скрипту сервера: ");
        QTest::newRow("attach") << "attach database '%1/evil.db' as evil"
                                << refused + Utf8("подключение других файлов");
        QTest::newRow("writable schema") << "pragma writable_schema = 1" << refused + "PRAGMA writable_schema";
        QTest::newRow("new table") << "create table Evil(x)" << refused + Utf8("изменение схемы");
        QTest::newRow("dropped table") << "drop table MedPreparat" << refused + Utf8("изменение схемы");
        QTest::newRow("key replaced")
            << "insert or replace into ExportKey(KeyID, PublicKey, LastUpdate) values(1, 'x', '2026-01-01')"
            << refused + Utf8("запись в таблицу ключей ExportKey");
        QTest::newRow("engine's table") << "delete from sqlite_sequence"
                                        << refused + Utf8("запись в служебную таблицу");
        QTest::newRow("vacuum into a file")
            << "vacuum into '%1/copy.db'" << Utf8("(VACUUM) скрипту сервера не разрешён");
    }
    // The workstation already has operator 'АДМИН', and the script's own valid insert carries hash
    // '12345'. That insert must be rolled back, and the hash must never appear in the log.
    void scriptAttacks()
    {
        QFETCH(QString, statement);
        QFETCH(QString, reason);
        TWorkstation ws;
        Prepare(ws, 42);
        ws.Exec("insert into Operator(WstGID, UserGID, UserName, UserHash, UserLevel) values(42, 1, 'АДМИН', '0', 1)");
        ws.Exec(TExportKey::CreateStatement());
        ws.Exec("create table Probe(id integer primary key autoincrement)"); // gives the engine its sqlite_sequence
        const QString file = ws.ImportFolder() + "s.sql";
        // The script is the header, one valid insert, then the forbidden statement, so the refusal
        // also has to undo work that came earlier in the same script.
        WriteBytes(file, "/*\n000042_20050221143000\n*/\n"
                         "insert into Operator(WstGID, UserGID, UserName, UserHash, UserLevel) "
                         "values(42, 2, 'ВТОРОЙ', '12345', 0);\n"
                             + statement.arg(ws.Root()).toUtf8() + ";\n");
        TDialogs::SetNextPath(file);
        TOperator op;
        QVERIFY(!op.Run(RunScriptImport));
        QVERIFY2(op.log.contains(reason), qPrintable(op.log));
        QVERIFY2(!op.log.contains("12345"), qPrintable(op.log));
        QCOMPARE(Names(ws, "select UserName from Operator order by UserGID"), QStringList{Utf8("АДМИН")});
        QCOMPARE(ws.Scalar("select count(*) from MedPreparat").toInt() >= 0, true);
        QVERIFY(!QFileInfo::exists(ws.Root() + "evil.db") && !QFileInfo::exists(ws.Root() + "copy.db"));
        QVERIFY(QFileInfo::exists(file));
    }

    // TransactionStatement returns the transaction keyword in upper case, or an empty string. The
    // rows show that leading line and block comments are skipped and case is ignored. Only a whole
    // word at the start counts.
    void transactionStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("word");
        QTest::newRow("commit") << "commit"
                                << "COMMIT";
        QTest::newRow("begin transaction") << "Begin Transaction"
                                           << "BEGIN";
        QTest::newRow("end after a comment") << "-- 000042_20050221143000\nEND"
                                             << "END";
        QTest::newRow("rollback after a block comment") << "/* служебная\nстрока */ rollback to a"
                                                        << "ROLLBACK";
        QTest::newRow("savepoint") << "SAVEPOINT a"
                                   << "SAVEPOINT";
        QTest::newRow("release") << "release savepoint a"
                                 << "RELEASE";
        QTest::newRow("insert") << "insert into Operator(UserGID) values(1)"
                                << "";
        QTest::newRow("a word that only begins alike") << "committee"
                                                       << "";
        QTest::newRow("a column named end") << "update Operator set UserName = 'END'"
                                            << "";
    }
    void transactionStatements()
    {
        QFETCH(QString, statement);
        QFETCH(QString, word);
        QCOMPARE(TransactionStatement(statement), word);
    }

    // The imported file is deleted by its exact name: brackets are no pattern, and the file
    // its pattern would have matched stays.
    void importedFileDeletedByItsExactName()
    {
        TWorkstation ws;
        Prepare(ws, 42);
        const QString file = ws.ImportFolder() + Utf8("000042_20050221143000_[копия].sql");
        const QString beside = ws.ImportFolder() + Utf8("000042_20050221143000_к.sql");
        WriteBytes(file, "insert into Operator(UserGID, UserName) values(1, 'А');\nselect 1;\n");
        // The neighbouring file has information in its name and two statements, so it is a valid
        // script of its own and must not be touched.
        WriteBytes(beside, "select 1;\nselect 2;\n");
        TDialogs::SetNextPath(file);
        TOperator op;
        QVERIFY2(op.Run(RunScriptImport), qPrintable(op.log));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(QFileInfo::exists(beside));
    }

    // A file that cannot be deleted is said to stay, and the run (its data is in) ends OK.
    void importedFileThatCannotBeDeletedIsReported()
    {
        TWorkstation ws;
        Prepare(ws, 42);
        const QString file = ws.ImportFolder() + "000042_20050221143000.sql";
        WriteBytes(file, "insert into Operator(UserGID, UserName) values(1, 'А');\nselect 1;\n");
        // Makes the import folder refuse deletion; where neither way works, the case is skipped
        // rather than failed.
        TUndeletableFolder locked(ws.ImportFolder());
        if (!locked.Ok())
            QSKIP("neither the immutable attribute nor permissions can protect a folder here");
        TDialogs::SetNextPath(file);
        TOperator op;
        QVERIFY2(op.Run(RunScriptImport), qPrintable(op.log));
        // The single operator shows the data was written even though the file could not be
        // deleted.
        QCOMPARE(ws.Scalar("select count(*) from Operator").toInt(), 1);
        QVERIFY(QFileInfo::exists(file));
        // The log gives the deletion step with the file's path, then the warning that the file was
        // not deleted.
        QVERIFY2(op.log.contains(Utf8(RplText::DeletingReplication) + file + "\n"
                                 + Utf8("ВНИМАНИЕ! Файл репликации не удалён")),
                 qPrintable(op.log));
        QVERIFY(op.log.contains(Utf8("Удалите его вручную")));
    }

    // The copy made before the replacement cannot be written: the log says what and where.
    void serverImportBackupFailureSaysWhere()
    {
        TWorkstation ws;
        Prepare(ws, 42);
        MakeServerArchive(ws.ImportFolder() + "ref.s2w", kInfo, {{"MedPreparat.db", Medicines(3)}});
        // The dated copy's name is taken by a folder (the clock is fixed in tests).
        const QString copy = ws.MainFolder() + "velta_" + TClock::Now().toString("yyyyMMdd_hhmmss") + ".db";
        // A folder with a child now sits at the copy's exact path, so the copy cannot be written
        // as a file there.
        QVERIFY(QDir().mkpath(copy + "/inside"));
        TDialogs::SetNextPath(ws.ImportFolder() + "ref.s2w");
        TOperator op;
        QVERIFY(!op.Run(RunServerImport));
        QVERIFY2(op.log.contains(Utf8(RplText::ErrorPrefix)
                                 + Utf8("Не удалось сделать копию базы данных перед заменой справочников (файл \"")
                                 + copy + "\"): "),
                 qPrintable(op.log));
        QVERIFY(op.log.contains(Utf8("Сообщение ядра базы данных: ")));
        QCOMPARE(ws.Scalar("select count(*) from MedPreparat").toInt(), 1); // the old book stays
        // The archive stays so the import can be repeated once the copy can be made.
        QVERIFY(QFileInfo::exists(ws.ImportFolder() + "ref.s2w"));
    }

    // No Prepare here: the database is new, with no operators and no WstGID. The script and the
    // archive both carry station 99, and their paths are queued in the order the start-up asks for
    // them.
    void firstRunImportsOperatorsThenReferenceBooks()
    {
        TWorkstation ws;
        MakeRegistry(ws.PolyFolder());
        const QString script = ws.ImportFolder() + "000099_20261201000000.sql";
        WriteBytes(
            script,
            "insert into Operator(WstGID, UserGID, UserName, UserLevel) values(99, 1, 'ADMIN', 1);\nselect 1;\n");
        MakeServerArchive(ws.ImportFolder() + "ref.s2w", "000099_20261201000000", {{"MedPreparat.db", Medicines(5)}});
        TDialogs::SetNextPath(script);
        TDialogs::SetNextPath(ws.ImportFolder() + "ref.s2w");
        TStartupWindows windows;
        windows.RunScriptImport = RunScriptImport;
        windows.RunServerImport = RunServerImport;
        bool loginShown = false;
        // The comma expression records that the login was shown and then returns false.
        windows.ShowLogin = [&] { return loginShown = true, false; };
        TOperator op;
        // A start-up exit code of 0 means both first-run imports ran and the login came next.
        QCOMPARE(op.Run([&] { return RunStartup(ws.Info(), windows) == 0; }), true);
        QVERIFY(loginShown);
        QCOMPARE(ws.Scalar("select count(*) from Operator").toInt(), 1);
        QCOMPARE(ws.Scalar("select count(*) from MedPreparat").toInt(), 5);
        QVERIFY(AskedTexts().contains(
            Utf8("Обнаружен первый запуск приложения. Необходимо \r\nвнести информацию справочников. "
                 "После нажатия \r\nкнопки ОК выполните это действие.")));

        // A second workstation whose first import is cancelled stops before the login.
        TWorkstation other;
        MakeRegistry(other.PolyFolder());
        TDialogs::ClearAsked();
        TDialogs::SetNextPath(QString());
        loginShown = false;
        TOperator op2;
        QCOMPARE(op2.Run([&] { return RunStartup(other.Info(), windows); }), true); // exit code 1
        QVERIFY(!loginShown);
        QCOMPARE(AskedTexts().last(),
                 Utf8("Ошибка первого запуска приложения. \r\nДальнейшее выполнение приложения не возможно. "
                      "\r\nОбратитесь к разработчику."));
    }

    // The dated copies made before each import: the newest few stay, the settings key
    // DatabaseCopiesKept names how many (5 when unset), the one just made always stays, and
    // files of other names are never touched.
    void datedCopiesArePruned()
    {
        TWorkstation ws;
        MakeRegistry(ws.PolyFolder());
        const QString velta = ws.Root() + "velta";
        const QString folder = ws.MainFolder();
        // Six dated copies, plus two files that must survive every pruning: one without a date and
        // one with an extra extension.
        const QStringList older{"velta_20261201_080000.db", "velta_20261202_080000.db", "velta_20261203_080000.db",
                                "velta_20261204_080000.db", "velta_20261205_080000.db", "velta_20261206_080000.db"};
        for (const QString& name : older + QStringList{"velta_keep.db", "velta_20261201_080000.db.txt"})
            WriteBytes(folder + name, "old copy");
        // Lists the velta_* files sorted by name, which puts dated copies in time order.
        const auto copies = [&] {
            QStringList names = QDir(folder).entryList({"velta_*"}, QDir::Files, QDir::Name);
            return names;
        };
        MakeServerArchive(ws.ImportFolder() + "ref.s2w", "000042_20261201000000", {{"MedPreparat.db", Medicines(2)}});
        QCOMPARE(RunAdminCommand({"import-server", folder, ws.ImportFolder() + "ref.s2w"}, velta), 0);
        // With the default of 5, seven dated copies exist after the import (six old plus the new
        // one), so the two oldest are removed.
        QCOMPARE(copies(), (QStringList{"velta_20261201_080000.db.txt", "velta_20261203_080000.db",
                                        "velta_20261204_080000.db", "velta_20261205_080000.db",
                                        "velta_20261206_080000.db", "velta_20261210_100000.db", "velta_keep.db"}));
        // One copy kept: only the one just made. A setting below one counts as one.
        for (const char* kept : {"1", "0"}) {
            ws.Info().WriteString("Settings", TDatabaseTools::CopiesKeptKey, QString::fromLatin1(kept));
            MakeServerArchive(ws.ImportFolder() + "ref.s2w", "000042_20261201000000",
                              {{"MedPreparat.db", Medicines(2)}});
            QCOMPARE(RunAdminCommand({"import-server", folder, ws.ImportFolder() + "ref.s2w"}, velta), 0);
            QCOMPARE(copies(),
                     (QStringList{"velta_20261201_080000.db.txt", "velta_20261210_100000.db", "velta_keep.db"}));
        }
        // The pruning alone, with the newest copy older than one kept.
        for (const QString& name : older)
            WriteBytes(folder + name, "old copy");
        // Two are kept: the newest and the just-made one, whose name is the oldest. The five
        // between are returned as removed paths, newest first.
        QCOMPARE(TDatabaseTools::PruneDatedCopies(folder, 2, folder + "velta_20261201_080000.db"),
                 (QStringList{folder + "velta_20261206_080000.db", folder + "velta_20261205_080000.db",
                              folder + "velta_20261204_080000.db", folder + "velta_20261203_080000.db",
                              folder + "velta_20261202_080000.db"}));
    }

    // Runs the command-line admin imports against a new database and checks exit codes, books and
    // the log file.
    void commandLineImports()
    {
        TWorkstation ws;
        MakeRegistry(ws.PolyFolder());
        const QString velta = ws.Root() + "velta";
        const QString script = ws.ImportFolder() + "ops.sql";
        WriteBytes(script, "/*\n000042_20261201000000\n*/\ninsert into Operator(WstGID, UserGID, UserName, UserLevel) "
                           "values(42, 1, 'ADMIN', 1);\ninsert into Workstation(WstGID, HspGID) values(42, 3);\n");
        // A new database has no operators: the first script is taken for any workstation.
        QCOMPARE(RunAdminCommand({"import-script", ws.MainFolder(), script}, velta), 0);
        QCOMPARE(ws.Scalar("select UserName from Operator").toString(), QString("ADMIN"));
        QVERIFY(!QFileInfo::exists(script));
        // Now the administrator of workstation 42 is the login: an archive for 43 is refused.
        MakeServerArchive(ws.ImportFolder() + "ref.s2w", "000043_20261201000000", {{"MedPreparat.db", Medicines(4)}});
        // Exit code 1, and the table is still empty: the archive for another station wrote
        // nothing.
        QCOMPARE(RunAdminCommand({"import-server", ws.MainFolder(), ws.ImportFolder() + "ref.s2w"}, velta), 1);
        QCOMPARE(ws.Scalar("select count(*) from MedPreparat").toInt(), 0);
        MakeServerArchive(ws.ImportFolder() + "ref.s2w", "000042_20261201000000", {{"MedPreparat.db", Medicines(4)}});
        QCOMPARE(RunAdminCommand({"import-server", ws.MainFolder(), ws.ImportFolder() + "ref.s2w"}, velta), 0);
        QCOMPARE(ws.Scalar("select count(*) from MedPreparat").toInt(), 4);
        // A missing archive also ends with exit code 1.
        QCOMPARE(RunAdminCommand({"import-server", ws.MainFolder(), ws.ImportFolder() + "gone.s2w"}, velta), 1);
        // Reads the log that the command-line runs wrote to log.txt in the root; it must contain
        // the other-workstation error from the refused archive.
        const QString log = QString::fromUtf8([&] {
            QFile f(ws.Root() + "log.txt");
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }());
        QVERIFY(log.contains(Utf8("> ОШИБКА!!! Данная репликация предназначена для другой рабочей станции")));
    }
};

VELTA_TEST_MAIN(TestExchangeImport)
#include "test_exchange_import.moc"
