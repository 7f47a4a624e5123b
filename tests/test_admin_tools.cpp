// velta.db as an ordinary SQLite file and the administrator's tools: the stock sqlite3
// program on a database the program wrote, on one upgraded from the older layout and on the
// table files of an export; velta-admin check on a sound database and on databases broken in
// each way it looks for; backup, also while another program imports; a second program on
// one database waits for the first; the exchange log of two programs at once.
#include "RegistryFixture.h"
#include "TestSupport.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_Database.h"
#include "data/Unit_DatabaseTools.h"
#include "exchange/Unit_AdminExchange.h"
#include "exchange/Unit_Archive.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

using TestSupport::TWorkstation;
using namespace RegistryFixture;

namespace {

QString Admin()
{
    return QCoreApplication::applicationDirPath() + "/../src/velta-admin";
}

struct TRun {
    int code = -1;
    QString out, err;
};

TRun Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The stock sqlite3 command-line program: nothing of this program is loaded into it.
TRun Sqlite(const QString& file, const QString& sql)
{
    return Run("sqlite3", {"-bail", file, sql});
}

void Prepare(TWorkstation& ws, int patients)
{
    Generate(ws.PolyFolder(), patients, 5, 10, 7);
    SeedCounters(ws.Db());
    ws.Exec("insert into Workstation(WstGID, WstName, HspGID) values(3, 'ПРОБА', 4)");
    ws.Exec("insert into Operator(WstGID, UserGID, UserName, UserLevel) values(3, 9, 'ADMIN', 1)");
}

// A small sound register: two patients at one address, a sheet and a card with diagnoses.
void Sound(TWorkstation& ws)
{
    for (const char* sql : {
             "insert into Diagnosis(DiagGID, DiagName) values(1, 'АГ')",
             "insert into Address(AdrLID, AdrHousNum) values(1, '7')",
             "insert into Person(PrnLID, PrnSurName, AdrLID, paspor) values(1, 'ИВАНОВ', 1, 'A1')",
             "insert into Person(PrnLID, PrnSurName, AdrLID, paspor) values(2, 'ПЕТРОВ', 1, 'A2')",
             "insert into Person(PrnLID, PrnSurName, AdrLID, paspor) values(3, 'СИДОРОВ', 1, '')",
             "insert into Person(PrnLID, PrnSurName, AdrLID, paspor) values(4, 'ОРЛОВ', 1, '')",
             "insert into Document(DocLID, DtpGID, PrnLID) values(1, 1, 1)",
             "insert into PrimaryInspection(DocLID) values(1)",
             "insert into Document(DocLID, DtpGID, PrnLID) values(2, 2, 2)",
             "insert into ScriningCard(DocLID) values(2)",
             "insert into PrimDiag(DiagGID, DocLID, DiagType) values(1, 1, 0)",
             "insert into MapDiag(DiagGID, DocLID, DiagType) values(1, 2, 1)",
             "insert into SysTable values('Person', 4)",
             "insert into SysTable values('Address', 1)",
             "insert into SysTable values('document', 3)",
         })
        ws.Exec(QString::fromUtf8(sql));
}

QString U8(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

class TestAdminTools : public QObject {
    Q_OBJECT
private slots:
    // A database that the program has written (registry import, the data module's indexes)
    // and the table files of its export: the stock sqlite3 checks, vacuums, updates and reads.
    void programDatabaseIsOrdinarySqlite()
    {
        TWorkstation ws;
        Prepare(ws, 30);
        ws.Info().WriteString("Workstation-To-Server Replicated Tables", "Person", QString());
        ws.Info().WriteString("Workstation-To-Server Replicated Tables", "Address", QString());
        ws.Info().WriteString("Workstation-To-Server Replicated Tables", "Region", QString());
        ws.Info().WriteString("Workstation-To-Server Replicated Tables", "RegistrationArea", QString());
        const QString velta = ws.Root() + "velta";
        QCOMPARE(RunAdminCommand({"import-registry", ws.MainFolder(), ws.PolyFolder()}, velta), 0);
        {
            TDM dm(ws.Info());
        }
        QCOMPARE(RunAdminCommand({"export", ws.MainFolder(), ws.ExportFolder()}, velta), 0);
        TDatabase::Close("test");
        const QString db = ws.DatabaseFile();
        // Patients, hashes and the exchange log: the owner's alone.
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        for (const QString& file : {db, ws.Root() + "log.txt"}) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            QVERIFY2(!(QFile::permissions(file) & others), qPrintable(file));
        }
        QCOMPARE(Sqlite(db, "pragma integrity_check;").out.trimmed(), QString("ok"));
        for (const char* sql :
             {"vacuum;", "update Person set PrnPhone = '123', PrnSurName = 'ЯКОВЛЕВ' where PrnLID = 1;",
              "insert into Person(PrnLID, PrnSurName) values(1000, 'АБВ'); delete from Person where PrnLID = 1000;"}) {
            const TRun r = Sqlite(db, QString::fromUtf8(sql));
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        QCOMPARE(Sqlite(db, "select count(*) from Person;").out.trimmed(), QString("30"));
        QCOMPARE(Sqlite(db, "select count(*) from sqlite_master where sql like '%unocase%';").out.trimmed(),
                 QString("0"));
        QVERIFY(
            Sqlite(db, "select count(*) from sqlite_master where type = 'index' and tbl_name = 'Person';").out.toInt()
            >= 4);

        // Every table file of the export.
        const QStringList archives = QDir(ws.ExportFolder()).entryList({"*.w2s"}, QDir::Files);
        QCOMPARE(archives.size(), 1);
        QTemporaryDir files;
        QCOMPARE(TArchiver::ExtractArchive(files.path(), ws.ExportFolder() + archives[0]), int(TArchiver::Ok));
        const QStringList tables = QDir(files.path()).entryList({"*.db"}, QDir::Files);
        QVERIFY(tables.contains("Person.db") && tables.contains("Address.db"));
        for (const QString& t : tables) {
            const TRun r = Sqlite(files.filePath(t), "select count(*) from " + QFileInfo(t).completeBaseName()
                                                         + "; pragma integrity_check;");
            QVERIFY2(r.code == 0 && r.out.endsWith("ok\n"), qPrintable(t + ": " + r.err));
        }
    }

    // A database of the older layout (indexes with the program's collation, names in mixed
    // case) is brought to the new one when the program opens it: every row kept, names
    // upper-cased, the list in alphabetical order, a search typed in any case finds them.
    void olderLayoutIsUpgradedOnOpen()
    {
        TWorkstation ws;
        for (const char* sql : {
                 "create index idx_sn on Person(PrnSurName collate UNOCASE)",
                 "create index idx_person_order on Person(PrnSurName collate UNOCASE, PrnName collate UNOCASE, PrnOtch "
                 "collate UNOCASE)",
                 "create index idx_paspor on Person(paspor collate \"UNOCASE\")",
                 "create index idx_RegOkato on Region(RegOkato COLLATE unocase)",
                 "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, paspor) values(1, 'Петров', 'иван', "
                 "'Ёлкович', 'k1')",
                 "insert into Person(PrnLID, PrnSurName, PrnName) values(2, 'АБРАМОВ', 'Пётр')",
                 "insert into Person(PrnLID, PrnSurName, PrnName) values(3, 'ёлкин', 'АННА')",
                 "insert into Person(PrnLID, PrnSurName, PrnName) values(4, 'яковлев', NULL)",
                 "insert into Region(RegGID, RegOkato) values(1, '401')",
             })
            ws.Exec(QString::fromUtf8(sql));
        TDatabase::Close("test");
        const TRun before = Sqlite(ws.DatabaseFile(), "pragma integrity_check;");
        QVERIFY(before.code != 0 && before.err.contains("no such collation sequence: UNOCASE"));

        ws.Info().LoggedIn = true;
        {
            TDM dm(ws.Info());
            QCOMPARE(dm.PersonCount(), 4);
            QStringList listed;
            for (int r = 0; r < 4; ++r)
                listed << dm.sqlPerson()->Value(r, 1).toString();
            QCOMPARE(listed, (QStringList{U8("ЁЛКИН"), U8("АБРАМОВ"), U8("ПЕТРОВ"), U8("ЯКОВЛЕВ")}));
            for (const auto& [typed, row] : {std::pair(U8("пЕт"), 2), std::pair(U8("ёЛ"), 0), std::pair(U8("Як"), 3)}) {
                QVERIFY(dm.LocatePerson(typed));
                QCOMPARE(dm.PersonRow(), row);
            }
            QCOMPARE(dm.CurrentPerson().SurName.toString(), U8("ЯКОВЛЕВ"));
        }
        QCOMPARE(
            ws.Scalar("select group_concat(PrnName || '/' || coalesce(PrnOtch, '-'), ',') from Person where PrnLID < 3")
                .toString(),
            U8("ИВАН/ЁЛКОВИЧ,ПЁТР/-"));
        TDatabase::Close("test");
        const QString db = ws.DatabaseFile();
        QCOMPARE(Sqlite(db, "pragma integrity_check;").out.trimmed(), QString("ok"));
        QCOMPARE(Sqlite(db, "select group_concat(name, ',') from (select name from sqlite_master where type = 'index' "
                            "and sql is not null order by name);")
                     .out.trimmed(),
                 QString("Document_PrnLID,MapDiag_DocLID,Person_PrnDate,PrimDiag_DocLID,idx_RegOkato,idx_nm,idx_otch,"
                         "idx_paspor,idx_person_order,idx_sn"));
        for (const char* sql : {"vacuum;", "update Person set PrnPhone = '1';"})
            QCOMPARE(Sqlite(db, QString::fromUtf8(sql)).code, 0);
    }

    void check_data()
    {
        QTest::addColumn<QStringList>("breaking");
        QTest::addColumn<QString>("finding");
        QTest::newRow("sound") << QStringList() << QString();
        QTest::newRow("patient without address")
            << QStringList{"update Person set AdrLID = null where PrnLID = 2"} << U8("Пациент 2 (ПЕТРОВ): нет адреса");
        QTest::newRow("address not found") << QStringList{"update Person set AdrLID = 77 where PrnLID = 2"}
                                           << U8("Пациент 2 (ПЕТРОВ): адрес 77 не найден в таблице Address");
        QTest::newRow("sheet missing")
            << QStringList{"delete from PrimaryInspection"}
            << U8("Документ 1 пациента 1 (лист первичного обследования): нет строки в таблице PrimaryInspection");
        QTest::newRow("card missing")
            << QStringList{"delete from ScriningCard"}
            << U8("Документ 2 пациента 2 (карта скрининга): нет строки в таблице ScriningCard");
        QTest::newRow("unknown kind") << QStringList{"update Document set DtpGID = 5 where DocLID = 2",
                                                     "delete from ScriningCard"}
                                      << U8("Документ 2 пациента 2: неизвестный вид документа (DtpGID = 5)");
        QTest::newRow("unknown diagnosis")
            << QStringList{"insert into MapDiag(DiagGID, DocLID, DiagType) values(9, 2, 0)"}
            << U8("Диагноз документа 2 (таблица MapDiag): кода 9 нет в справочнике Diagnosis");
        QTest::newRow("sheet diagnosis without code")
            << QStringList{"update PrimDiag set DiagGID = null"}
            << U8("Диагноз документа 1 (таблица PrimDiag): кода NULL нет в справочнике Diagnosis");
        QTest::newRow("person counter behind")
            << QStringList{"update SysTable set AutoIncVal = 3 where TableName = 'Person'"}
            << U8("Счётчик таблицы Person в SysTable (3) отстаёт от её идентификаторов (наибольший PrnLID = 4): "
                  "новые записи получат занятые номера");
        QTest::newRow("document counter behind")
            << QStringList{"update SysTable set AutoIncVal = 2 where TableName = 'document'"}
            << U8("Счётчик таблицы Document в SysTable (2) отстаёт от её идентификаторов (наибольший DocLID = 2): "
                  "новые записи получат занятые номера");
        QTest::newRow("duplicate key") << QStringList{"update Person set paspor = 'a1' where PrnLID = 2"}
                                       << U8("Регистрационный ключ A1 (Person.paspor) у нескольких пациентов: 1, 2");
        // An index that no longer matches its table, as a damaged page would leave it.
        QTest::newRow("damaged file")
            << QStringList{"create index ix_damage on Person(PrnSurName)", "pragma writable_schema = 1",
                           "update sqlite_master set sql = replace(sql, '(PrnSurName)', '(PrnName)') "
                           "where name = 'ix_damage'"}
            << U8("Файл базы данных повреждён: ");
    }
    void check()
    {
        QFETCH(QStringList, breaking);
        QFETCH(QString, finding);
        TWorkstation ws;
        Sound(ws);
        for (const QString& sql : breaking)
            ws.Exec(sql);
        TDatabase::Close("test");
        const QStringList findings = TDatabaseTools::Check(ws.DatabaseFile());
        if (finding.isEmpty()) {
            QCOMPARE(findings, QStringList());
            const TRun r = Run(Admin(), {"check", ws.MainFolder()});
            QCOMPARE(r.code, 0);
            QVERIFY(r.out.startsWith(U8("Нарушений не найдено")));
        } else if (finding.endsWith(": ")) {
            QVERIFY(!findings.isEmpty());
            for (const QString& f : findings)
                QVERIFY2(f.startsWith(finding), qPrintable(f));
        } else {
            QCOMPARE(findings, QStringList{finding});
            const TRun r = Run(Admin(), {"check", ws.MainFolder()});
            QCOMPARE(r.code, 4);
            QCOMPARE(r.out, finding + "\n" + U8("Найдено нарушений: 1\n"));
        }
    }

    void backup()
    {
        TWorkstation ws;
        Sound(ws);
        const QString copy = ws.Root() + "copy.db";
        TRun r = Run(Admin(), {"backup", ws.MainFolder(), copy});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(Sqlite(copy, "pragma integrity_check; pragma journal_mode; select count(*) from Person;").out,
                 QString("ok\ndelete\n4\n"));
        QVERIFY(!QFileInfo::exists(copy + ".part"));
        QCOMPARE(QFile::permissions(copy) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // Again over the earlier copy; never over the database itself, nor into a missing folder.
        ws.Exec("delete from Person where PrnLID = 4");
        QCOMPARE(Run(Admin(), {"backup", ws.MainFolder(), copy}).code, 0);
        QCOMPARE(Sqlite(copy, "select count(*) from Person;").out, QString("3\n"));
        r = Run(Admin(), {"backup", ws.MainFolder(), ws.DatabaseFile()});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(U8("не может заменить саму базу данных")));
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 3);
        r = Run(Admin(), {"backup", ws.MainFolder(), ws.Root() + "nowhere/copy.db"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(U8("не существует")));
        r = Run(Admin(), {"backup", ws.Root() + "nowhere", copy});
        QCOMPARE(r.code, 1);
        QCOMPARE(Sqlite(copy, "select count(*) from Person;").out, QString("3\n"));
    }

    // The copy is taken while another program imports the registry: it is one sound moment of
    // the database, and the import goes on to its end.
    void backupWhileImportRuns()
    {
        TWorkstation ws;
        Prepare(ws, 30000);
        TDatabase::Close("test");
        QProcess import;
        import.start(Admin(), {"import-registry", ws.MainFolder(), ws.PolyFolder()});
        QVERIFY(import.waitForStarted());
        QString out;
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += QString::fromUtf8(import.readAllStandardOutput())).contains(U8("11000 записей")), 120000);
        const QString copy = ws.Root() + "during.db";
        const TRun r = Run(Admin(), {"backup", ws.MainFolder(), copy});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        import.setReadChannel(QProcess::StandardOutput);
        QVERIFY(import.waitForFinished(180000));
        QCOMPARE(import.exitCode(), 0);
        QCOMPARE(Sqlite(copy, "pragma integrity_check;").out, QString("ok\n"));
        const TRun counted = Sqlite(copy, "select count(*) from Person;");
        const int copied = counted.out.toInt();
        // The import commits every 10,000 rows: at least its first batch is in the copy.
        QVERIFY2(copied >= 10000 && copied <= 30000, qPrintable(counted.out + counted.err));
        // Only whole patients in the copy, and its counters agree with its rows.
        QDir().mkpath(ws.Root() + "copycheck");
        QVERIFY(QFile::copy(copy, ws.Root() + "copycheck/velta.db"));
        const TRun check = Run(Admin(), {"check", ws.Root() + "copycheck"});
        QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
    }

    // A second program on the database while the first holds a write transaction: it waits
    // for the lock and succeeds when the first finishes.
    void secondProgramWaits()
    {
        TWorkstation ws;
        Prepare(ws, 12);
        // A first run makes the indexes, so that the second one's first write is inside its
        // transaction, after reading.
        QCOMPARE(Run(Admin(), {"import-registry", ws.MainFolder(), ws.PolyFolder()}).code, 0);
        QSqlDatabase db = ws.Db();
        TDatabase::Transaction(db);
        TDatabase::Exec(db, "insert into Post(PosLID, PosName) values(100, 'ДЕРЖИТ ЗАПИСЬ')");
        QProcess second;
        second.start(Admin(), {"import-registry", ws.MainFolder(), ws.PolyFolder(), "--update"});
        QVERIFY(second.waitForStarted());
        // The first program's write takes a while; the second meanwhile waits for its lock.
        second.waitForFinished(4000);
        TDatabase::Commit(db);
        QVERIFY(second.waitForFinished(60000));
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 12);
        QCOMPARE(ws.Scalar("select count(*) from Post where PosLID = 100").toInt(), 1);
    }

    // Another program (the stock sqlite3) holds the write lock for a while: a transaction of
    // this program that reads before it writes waits for the lock instead of failing with
    // "database is locked"; it takes the lock at its start.
    void transactionWaitsForAnotherProgramsLock()
    {
        TWorkstation ws;
        QSqlDatabase db = ws.Db();
        QProcess other;
        other.start("sqlite3", {ws.DatabaseFile()});
        QVERIFY(other.waitForStarted());
        const QString locked = ws.Root() + "locked";
        other.write("begin immediate;\ninsert into Post(PosLID, PosName) values(1, 'A');\n.shell touch '"
                    + locked.toUtf8() + "'\n.shell sleep 2\ncommit;\n");
        other.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(locked), 30000);
        TDatabase::Transaction(db);
        QSqlQuery q(db);
        TDatabase::Exec(q, "select count(*) from Post");
        q.finish();
        TDatabase::Exec(q, "insert into Post(PosLID, PosName) values(2, 'B')");
        TDatabase::Commit(db);
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(ws.Scalar("select group_concat(PosLID) from Post").toString(), QString("1,2"));

        // Held longer than the wait: a Russian sentence naming the file, the engine's text after it.
        QFile::remove(locked);
        other.start("sqlite3", {ws.DatabaseFile()});
        QVERIFY(other.waitForStarted());
        other.write("begin immediate;\n.shell touch '" + locked.toUtf8() + "'\n.shell sleep 13\ncommit;\n");
        other.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(locked), 30000);
        try {
            TDatabase::Transaction(db);
            QFAIL("the lock was not held");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().startsWith(
                         QString::fromUtf8("База данных \"%1\" занята другой программой").arg(ws.DatabaseFile()))
                         && e.Message().endsWith("(database is locked)"),
                     qPrintable(e.Message()));
        }
        QVERIFY(other.waitForFinished(30000));
    }

    // Two programs writing the exchange log at once: every line whole, each with its
    // program's mark.
    void twoProgramsShareTheLog()
    {
        TWorkstation a, b;
        Prepare(a, 1500);
        TDatabase::Close("test"); // the fixtures' connection goes to one database at a time
        Prepare(b, 1500);
        TDatabase::Close("test");
        const QString log = QFileInfo(Admin()).absolutePath() + "/log.txt";
        const qint64 start = QFileInfo(log).size();
        QProcess first, second;
        first.setStandardOutputFile(QProcess::nullDevice());
        second.setStandardOutputFile(QProcess::nullDevice());
        first.start(Admin(), {"import-registry", a.MainFolder(), a.PolyFolder()});
        second.start(Admin(), {"import-registry", b.MainFolder(), b.PolyFolder()});
        QVERIFY(first.waitForStarted() && second.waitForStarted());
        const QSet<qint64> started{first.processId(), second.processId()};
        QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.seek(start));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        const QRegularExpression mark(R"(\[(\d+)\] )");
        const QRegularExpression stamped(R"(^\[(\d+)\] \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d> )");
        QSet<qint64> pids;
        int counted = 0;
        for (const QString& line : lines) {
            if (line.isEmpty())
                continue;
            const auto m = stamped.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            QVERIFY2(!mark.match(line, 1).hasMatch(), qPrintable(line));
            pids << m.captured(1).toLongLong();
            counted += line.contains(U8("записей добавлено/обновлено"));
        }
        QCOMPARE(pids, started);
        QVERIFY2(counted >= 2 * 100, qPrintable(QString::number(counted)));
    }

    void helpAndVersion()
    {
        TRun r = Run(Admin(), {"--help"});
        QCOMPARE(r.code, 0);
        for (const char* part : {"velta-admin check ПАПКА", "velta-admin backup ПАПКА ФАЙЛ", "Коды завершения: 0",
                                 "3 — для отчёта нет данных", "4 — проверка нашла нарушения"})
            QVERIFY2(r.out.contains(U8(part)), part);
        r = Run(Admin(), {"--version"});
        QCOMPARE(r.code, 0);
        QVERIFY(QRegularExpression(R"(^velta-admin \d+\.\d+)").match(r.out).hasMatch());
        r = Run(Admin(), {"no-such-command"});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(U8("Коды завершения")));
    }
};

VELTA_TEST_MAIN(TestAdminTools)
#include "test_admin_tools.moc"
