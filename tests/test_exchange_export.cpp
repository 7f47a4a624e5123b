// Export to the server: the archive read back with libzip, its table files compared with the
// source rows, the export log, the last export moment, and every way a run can end.
#include "ExchangeTestSupport.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_Dialogs.h"
#include "data/Unit_Database.h"
#include "exchange/StrConst.h"
#include "exchange/Unit_AdminExchange.h"
#include "exchange/Unit_Archive.h"
#include "exchange/Unit_ExportKey.h"
#include "exchange/Unit_SealedArchive.h"
#include "ui/Replications.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <csignal>
#include <sys/resource.h>

using namespace TestSupport;
using namespace ExchangeTest;

namespace {
// Converts a literal as UTF-8, so the Cyrillic table names, log lines and archive names in this
// file become QStrings with the same characters.
QString Utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// Settings section whose keys name the tables sent to the server. Fill adds Person, Document and
// SysTable with empty values. runsThatEndWithoutArchive adds NoSuchTable here to make the export
// stop.
const char* const kSection = "Workstation-To-Server Replicated Tables";

// Workstation 42 "Кабинет 12/3" of polyclinic "ГП-1", a second workstation 43 of the region,
// an administrator of 42, patients changed at several moments.
void Fill(TWorkstation& ws)
{
    // The table keys are written to the workstation's settings file before any row is inserted, so
    // the table list is known when the export first reads its settings.
    TIniFile ini(ws.SettingsFile());
    ini.WriteString(kSection, "Person", QString());
    ini.WriteString(kSection, "Document", QString());
    ini.WriteString(kSection, "SysTable", QString());
    for (const char* sql :
         {"insert into Hospital(HspGID, MU, LastUpdate) values(1, 'ГП-1', '2026-01-01 00:00:00')",
          "insert into Workstation(WstGID, WstName, HspGID) values(42, 'Кабинет 12/3', 1)",
          "insert into Workstation(WstGID, WstName, HspGID) values(43, 'Другой', 1)",
          "insert into Operator(WstGID, UserGID, UserName, UserLevel) values(42, 7, 'ADMIN', 1)",
          "insert into Brigade(BrgGID, BrgName) values(5, 'никогда не менялась')",
          "insert into Person(PrnLID, PrnSurName, PrnDate, LastUpdate) values(1, 'РАНО', '1950-01-02', '2026-12-01 "
          "10:00:00')",
          "insert into Person(PrnLID, PrnSurName, PrnDate, LastUpdate) values(2, 'ПОЗЖЕ', '1960-03-04', '2026-12-09 "
          "10:00:00')",
          "insert into Person(PrnLID, PrnSurName, LastUpdate) values(3, 'БЕЗ ОТМЕТКИ', null)",
          "insert into Document(DocLID, DtpGID, PrnLID, LastUpdate) values(10, 1, 2, '2026-12-09 10:00:00')",
          "insert into SysTable(TableName, AutoIncVal) values('Person', 3)"})
        ws.Exec(QString::fromUtf8(sql));
    // Ties the operator to Workstation row 42 and to Operator row 7 ('ADMIN'). The archive comment
    // starts with 000042 because of this value, and only row 42 receives WstRplDate.
    ws.Info().WstGID = 42;
    ws.Info().UserGID = 7;
    // Without the registry in the polyclinic folder the exchange data module cannot be made, and
    // the run is refused before any window opens (see refusedBeforeAnyWindow in the framework
    // tests).
    MakeRegistry(ws.PolyFolder());
}

// Returns an empty array when the file cannot be opened. A missing archive then fails through
// ReadZip and the comparisons rather than through an exception.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows of a table, every column, in key order.
QList<QVariantList> Rows(QSqlDatabase db, const QString& table, const QString& where = QString())
{
    // Runs on whichever connection is passed, so the same helper reads the workstation database
    // and a table file taken out of an archive.
    QSqlQuery q(db);
    // The where text is pasted in verbatim. "order by 1" sorts on the first column, so rows from
    // the source and from the archive line up for comparison.
    TDatabase::Exec(q, "select * from " + table + (where.isEmpty() ? QString() : " where " + where) + " order by 1");
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        // Takes every column by position, so a comparison of QVariantLists checks the values and
        // the column order of the two tables.
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

// Holds one archive entry as a file so SQLite can open it. The file disappears with the temporary
// directory.
struct TTableFile {
    QTemporaryDir dir;
    QString path;
    // The member order matters: dir is declared before path, so dir is already constructed when
    // dir.filePath builds the path. Callers declare a TTableFile before its TScopedConnection, so
    // the connection is closed before the file is removed.
    explicit TTableFile(const QByteArray& bytes) : path(dir.filePath("t.db")) { WriteBytes(path, bytes); }
};

QString ArchiveName()
{
    // The workstation name "Кабинет 12/3" with '/' made safe as '_', then the fixed clock's moment
    // 20261210100000 and the .w2s extension.
    return Utf8("Кабинет 12_3_20261210100000.w2s");
}
} // namespace

class TestExchangeExport : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. It forgets the dialogs recorded by the previous test and fixes the
    // clock, so archive names, comments and log moments are predictable.
    void init()
    {
        TDialogs::ClearAsked();
        TClock::SetFixed(FixedNow());
    }

    // The first export has no previous moment, so every row is sent. A second export sends only
    // rows stamped after the first one, plus tables that have no LastUpdate column, which go in
    // full.
    void firstExportSendsEveryRowThenOnlyChanges()
    {
        TWorkstation ws;
        Fill(ws);
        // The rows are taken before the run because the export writes WstRplDate into Workstation.
        // The archive must match the data as it was when the run started.
        QMap<QString, QList<QVariantList>> before;
        for (const QString& table : ws.Info().ExportTableList())
            before[table] = Rows(ws.Db(), table);
        TOperator op;
        // Run returns true only when the export succeeded. questionSeen shows that the operator
        // was asked about the period.
        QVERIFY(op.Run(RunExport));
        QVERIFY(op.questionSeen);
        QCOMPARE(op.title, Utf8(RplText::ExportTitle));

        const QString archive = ws.ExportFolder() + ArchiveName();
        // Exactly one entry remains in the export folder: the finished archive. The run's working
        // folder has been removed after archiving.
        QCOMPARE(QDir(ws.ExportFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{ArchiveName()});
        const TReadArchive a = ReadZip(ReadAll(archive));
        QVERIFY(a.ok);
        // Six-digit workstation code, the start moment (30.12.1899 00:00:00 when there was no
        // earlier export), the end moment, and "от" followed by the hospital's MU.
        QCOMPARE(a.comment, Utf8("000042_18991230000000_20261210100000_от ГП-1"));
        QStringList expected;
        for (const QString& t : ws.Info().ExportTableList())
            expected << t + ".db";
        expected << "log.txt"
                 << "format.txt";
        // The expected names are sorted to match the key order of the entries read from the
        // archive.
        expected.sort();
        QCOMPARE(a.entries.keys(), expected);

        // Every row of every table, rows never stamped included, values as stored.
        for (const QString& table : ws.Info().ExportTableList()) {
            TTableFile file(a.entries[table + ".db"]);
            TScopedConnection c("check", file.path, TDatabase::ReadOnly);
            // The table files hold the data exactly as stored. Person row 3, whose LastUpdate is
            // null, is included on the first export.
            QCOMPARE(Rows(c.Db(), table), before[table]);
        }
        {
            TTableFile file(a.entries["Document.db"]);
            TScopedConnection c("check", file.path, TDatabase::ReadOnly);
            QSqlQuery q(c.Db());
            TDatabase::Exec(q, "select sql from sqlite_master where name = 'Document_PrnLID'");
            // The table file keeps the source schema: the Document_PrnLID index and the declared
            // VARCHAR(10) type of DocNumber, not just the column data.
            QVERIFY(q.next()); // the table's indexes come along
            TDatabase::Exec(q, "select type from pragma_table_info('Document') where name = 'DocNumber'");
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString("VARCHAR(10)"));
        }

        const QStringList log = QString::fromUtf8(a.entries["log.txt"]).split('\n');
        // The log starts with the title, the period, a separator, and then for each table a header
        // line, a row count and an empty line. "3 записей" counts all three Person rows, including
        // the one never stamped.
        QCOMPARE(log.mid(0, 7),
                 QStringList({Utf8(RplText::ExportTitle), Utf8("Период: с 30.12.1899 по 10.12.2026 10:00:00"),
                              Utf8(RplText::Separator), Utf8("Экспорт данных из таблицы: Person"), Utf8("3 записей"),
                              QString(), Utf8("Экспорт данных из таблицы: Document")}));
        // The operator's log ends with the completion line and the folder where the archive waits.
        QVERIFY(op.log.endsWith(Utf8("Экспорт данных завершен\nФайлы, готовые к отправке, находятся в папке: ")
                                + ws.ExportFolder()));
        // Only this workstation's row carries the moment.
        QCOMPARE(ws.Scalar("select WstRplDate from Workstation where WstGID = 42").toString(),
                 QString("2026-12-10 10:00:00"));
        // Row 43 belongs to another workstation of the same hospital and must stay unstamped.
        QVERIFY(ws.Scalar("select WstRplDate from Workstation where WstGID = 43").isNull());

        // Later: rows changed since then, and the table without LastUpdate in full.
        TClock::SetFixed(FixedNow().addSecs(300));
        // Stamped at 10:01:00, which is after the first export's end moment, so this is the only
        // Person row that qualifies.
        ws.Exec("insert into Person(PrnLID, PrnSurName, LastUpdate) values(4, 'НОВЫЙ', '2026-12-10 10:01:00')");
        TOperator second;
        QVERIFY(second.Run(RunExport));
        const TReadArchive b = ReadZip(ReadAll(ws.ExportFolder() + Utf8("Кабинет 12_3_20261210100500.w2s")));
        QCOMPARE(b.comment, Utf8("000042_20261210100000_20261210100500_от ГП-1"));
        const auto count = [&](const char* table) {
            TTableFile file(b.entries[QString::fromLatin1(table) + ".db"]);
            TScopedConnection c("check", file.path, TDatabase::ReadOnly);
            return Rows(c.Db(), table).size();
        };
        // Persons 1 and 2 are older than 10:00:00 and person 3 has no stamp, so only person 4 is
        // sent.
        QCOMPARE(count("Person"), 1);
        QCOMPARE(count("Brigade"), 0);
        // SysTable has no LastUpdate column, so its single row is sent again in full.
        QCOMPARE(count("SysTable"), 1);
        QCOMPARE(count("Workstation"), 0); // the export date is no change of the row
    }

    // When the operator picks a date, the period starts one day before it. The answer 02.12.2026
    // 11:17:54 becomes 01.12.2026 11:17:54.
    void customDateStartsOneDayEarlier()
    {
        TWorkstation ws;
        Fill(ws);
        TOperator op;
        op.exportAnswer = TOperator::CustomDate;
        op.customMoment = QDateTime(QDate(2026, 12, 2), QTime(11, 17, 54));
        QVERIFY(op.Run(RunExport));
        const TReadArchive a = ReadZip(ReadAll(ws.ExportFolder() + ArchiveName()));
        QCOMPARE(a.comment, Utf8("000042_20261201111754_20261210100000_от ГП-1"));
        QVERIFY(QString::fromUtf8(a.entries["log.txt"])
                    .contains(Utf8("Период: с 01.12.2026 11:17:54 по 10.12.2026 10:00:00\n")));
        TTableFile file(a.entries["Person.db"]);
        TScopedConnection c("check", file.path, TDatabase::ReadOnly);
        // With the period starting at 01.12.2026 11:17:54, Person 1 (01.12 10:00) falls before it,
        // Person 2 (09.12 10:00) falls inside it, and Person 3 has no stamp. Only row 2 is sent.
        QCOMPARE(Rows(c.Db(), "Person"), Rows(ws.Db(), "Person", "PrnLID = 2"));
    }

    void runsThatEndWithoutArchive_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logEnd");
        // The operator refuses the period question. The log ends with the cancellation text and no
        // error prefix.
        QTest::newRow("question cancelled") << "question" << Utf8(RplText::Cancelled);
        // The operator presses cancel while the run is going. The log ends with the error prefix
        // followed by the interruption text.
        QTest::newRow("cancel pressed") << "cancel" << Utf8(RplText::ErrorPrefix) + RplText::Interrupted;
        QTest::newRow("missing table") << "table"
                                       << Utf8(
                                              "ОШИБКА!!! Таблица NoSuchTable не найдена в базе данных рабочей станции");
        QTest::newRow("no workstation row")
            << "wst"
            << Utf8("ОШИБКА!!! В таблице WorkStation нет рабочей станции оператора (код 99): экспорт невозможен");
        // The expected ending is built inside the test, because it contains the temporary root
        // path.
        QTest::newRow("folder cannot be made") << "unwritable" << QString();
    }
    void runsThatEndWithoutArchive()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logEnd);
        TWorkstation ws;
        if (kind == "table")
            TIniFile(ws.SettingsFile()).WriteString(kSection, "NoSuchTable", QString());
        Fill(ws);
        TOperator op;
        // Every case except "question" answers with the last-export period, so the run gets past
        // the question and fails at its own cause.
        op.exportAnswer = kind == "question" ? TOperator::CancelQuestion : TOperator::LastExport;
        op.cancelAtQuestion = kind == "cancel";
        if (kind == "wst")
            ws.Info().WstGID = 99;
        QString blocker;
        if (kind == "unwritable") {
            // The export folder is a plain file: no run folder can be made in it.
            blocker = ws.Root() + "blocker";
            WriteBytes(blocker, "x");
            // A regular file is given as the export folder, so creating the run folder "Кабинет
            // 12_3_20261210100000" beneath it fails.
            ws.Info().SetExportDBPath(blocker + "/");
            logEnd = Utf8("ОШИБКА!!! Невозможно создать папку\n") + blocker + Utf8("/Кабинет 12_3_20261210100000");
        }
        QVERIFY(!op.Run(RunExport));
        QVERIFY2(op.log.endsWith(logEnd), qPrintable(op.log));
        if (kind == "cancel")
            QVERIFY(op.stayedOpenOnClose);
        // A failed run leaves nothing behind in the export folder, and the moment is not stamped.
        // WstRplDate is written only by a successful export.
        QCOMPARE(QDir(ws.ExportFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(ws.Scalar("select WstRplDate from Workstation where WstGID = 42").isNull());
    }

    void fullDiskEndsCleanly()
    {
        TWorkstation ws;
        Fill(ws);
        {
            QSqlDatabase db = ws.Db();
            TDatabase::Transaction(db);
            QSqlQuery q(db);
            TDatabase::Prepare(q, "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, LastUpdate) "
                                  "values(?, ?, 'ИМЯ ПАЦИЕНТА', 'ОТЧЕСТВО', '2026-12-01 10:00:00')");
            // 30000 rows (keys 100 to 30099, clear of rows 1 to 3) in one transaction make the
            // Person table file far larger than 1 MB.
            for (int i = 100; i < 30100; ++i) {
                q.bindValue(0, i);
                q.bindValue(1, QString("ФАМИЛИЯ%1").arg(i));
                TDatabase::Exec(q);
            }
            TDatabase::Commit(db);
        }
        // No file of the process may grow beyond 1 MB: the table file cannot be written.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // 1 << 20 is 1048576 bytes, the largest file any write of this process may produce.
        small.rlim_cur = 1 << 20;
        setrlimit(RLIMIT_FSIZE, &small);
        TOperator op;
        const bool ok = op.Run(RunExport);
        // The old limit is restored before any check. A failing QVERIFY returns from the test at
        // once and would otherwise leave the limit in force.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(!ok);
        const QStringList lines = op.log.split('\n');
        // The wording of the disk error is not fixed. The test only requires the separator line
        // followed by an error line at the very end of the log.
        QCOMPARE(lines.value(lines.size() - 2), Utf8(RplText::Separator));
        QVERIFY2(lines.last().startsWith(Utf8(RplText::ErrorPrefix)), qPrintable(lines.last()));
        QCOMPARE(QDir(ws.ExportFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(ws.Scalar("select WstRplDate from Workstation where WstGID = 42").isNull());
    }

    void existingRunFolderIsLeftAlone()
    {
        TWorkstation ws;
        Fill(ws);
        // A folder already carries the name this run would give its working folder, made from the
        // workstation name and the fixed moment.
        const QString folder = ws.ExportFolder() + Utf8("Кабинет 12_3_20261210100000");
        QDir().mkpath(folder);
        WriteBytes(folder + "/keep.txt", "x");
        TOperator op;
        QVERIFY(!op.Run(RunExport));
        QVERIFY(op.log.endsWith(Utf8("ОШИБКА!!! Папка уже существует\n") + folder));
        // The export refuses to reuse the existing folder and does not empty it.
        QVERIFY(QFileInfo::exists(folder + "/keep.txt"));
    }

    void commandLineExport()
    {
        TWorkstation ws;
        Fill(ws);
        const QString out = ws.Root() + "out";
        QDir().mkpath(out);
        // The same export from the command line returns exit code 0. "--from 2026-12-05" makes the
        // comment start at 20261205000000, and only Person 2 falls in the period.
        QCOMPARE(RunAdminCommand({"export", ws.MainFolder(), out, "--from", "2026-12-05"}, ws.Root() + "velta"), 0);
        const TReadArchive a = ReadZip(ReadAll(out + "/" + ArchiveName()));
        QCOMPARE(a.comment, Utf8("000042_20261205000000_20261210100000_от ГП-1"));
        TTableFile file(a.entries["Person.db"]);
        TScopedConnection c("check", file.path, TDatabase::ReadOnly);
        QCOMPARE(Rows(c.Db(), "Person"), Rows(ws.Db(), "Person", "PrnLID = 2"));
        // Command-line runs also write to the exchange log in the root folder, with the same "> "
        // form as window runs.
        QVERIFY(QString::fromUtf8(ReadAll(ws.Root() + "log.txt")).contains(Utf8("> Экспорт данных завершен")));
        // An unknown operator, a date in another form and a folder without a database fail.
        QCOMPARE(RunAdminCommand({"export", ws.MainFolder(), out, "--operator", "NOBODY"}, ws.Root() + "velta"), 1);
        QCOMPARE(RunAdminCommand({"export", ws.MainFolder(), out, "--from", "05.12.2026"}, ws.Root() + "velta"), 1);
        QCOMPARE(RunAdminCommand({"export", ws.Root() + "nowhere", out}, ws.Root() + "velta"), 1);
    }

    // With the centre's key every entry is sealed and only the centre's secret key opens it;
    // the comment still names the workstation. Without the key the export is plain again.
    void sealedExportOpensOnlyWithTheCentresKey()
    {
        TWorkstation ws;
        Fill(ws);
        QMap<QString, QList<QVariantList>> before;
        for (const QString& table : ws.Info().ExportTableList())
            before[table] = Rows(ws.Db(), table);
        // A fresh key pair for the centre is written to files. The secret file is read back so the
        // test holds both halves.
        const QString pub = ws.Root() + "centre.pub", sec = ws.Root() + "centre.key";
        TSeal::WriteKeyFiles(TSeal::NewKeyPair(), pub, sec);
        const TSealKeyPair keys = TSeal::ReadSecretKeyFile(sec);
        // The centre-key command stores the public key in the workstation's database, which turns
        // sealing on for later exports.
        QCOMPARE(RunAdminCommand({"centre-key", ws.MainFolder(), pub}, ws.Root() + "velta"), 0);

        TOperator op;
        QVERIFY(op.Run(RunExport));
        // The encryption line, with the key's identifier, comes immediately before the archiving
        // line.
        QVERIFY(op.log.contains(Utf8("Шифрование для центра, ключ ") + TSeal::KeyId(keys.PublicKey) + "\n"
                                + Utf8(RplText::Archiving)));
        const QString archive = ws.ExportFolder() + ArchiveName();
        const TReadArchive a = ReadZip(ReadAll(archive));
        QVERIFY(a.ok);
        const QString line = Utf8("000042_18991230000000_20261210100000_от ГП-1");
        // The raw ZIP comment gets a second line naming the seal format and key.
        // ReadArchiveComment returns only the first line, so ParseServiceInfo still finds
        // workstation 42.
        QCOMPARE(a.comment, line + "\nVELTA-SEALED 1 " + TSeal::KeyId(keys.PublicKey));
        QCOMPARE(TArchiver::ReadArchiveComment(archive), line);
        TServiceInfo info;
        QVERIFY(ParseServiceInfo(TArchiver::ReadArchiveComment(archive), info));
        QCOMPARE(info.WstGID, 42);
        QStringList expected;
        for (const QString& t : ws.Info().ExportTableList())
            expected << t + ".db";
        expected << "log.txt"
                 << "format.txt";
        expected.sort();
        QCOMPARE(a.entries.keys(), expected);
        for (auto e = a.entries.cbegin(); e != a.entries.cend(); ++e) {
            // Every entry, the log and format files included, begins with the seal marker. None of
            // them shows the SQLite header or a patient's surname in plain text.
            QVERIFY2(e.value().startsWith(TSeal::Magic()), qPrintable(e.key()));
            QVERIFY(!e.value().contains("SQLite format 3"));
            QVERIFY(!e.value().contains(Utf8("ПОЗЖЕ").toUtf8()));
        }

        // The centre's side: extracted, opened with the secret key, the same rows and log.
        QTemporaryDir centre;
        QCOMPARE(TArchiver::ExtractArchive(centre.path(), archive), int(TArchiver::Ok));
        const QString whole = TArchiver::ReadWholeComment(archive);
        QVERIFY(TSealedArchive::IsSealed(whole));
        // Opening the folder with any other key pair must throw ESealError.
        bool refused = false;
        try {
            TSealedArchive::OpenFolder(centre.path(), TSeal::NewKeyPair(), whole);
        } catch (const ESealError&) {
            refused = true;
        }
        QVERIFY(refused);
        // With the right key the extracted entries are opened in place. The table files then match
        // the source rows and the log reads as plain text.
        TSealedArchive::OpenFolder(centre.path(), keys, whole);
        for (const QString& table : ws.Info().ExportTableList()) {
            TScopedConnection c("check", centre.filePath(table + ".db"), TDatabase::ReadOnly);
            QCOMPARE(Rows(c.Db(), table), before[table]);
        }
        QVERIFY(QString::fromUtf8(ReadAll(centre.filePath("log.txt"))).startsWith(Utf8(RplText::ExportTitle) + "\n"));

        // The key removed: the next export is plain, as before sealing existed.
        QCOMPARE(RunAdminCommand({"centre-key", ws.MainFolder(), "--remove"}, ws.Root() + "velta"), 0);
        // One minute on, the archive is named 20261210100100, and its period starts at the sealed
        // export's moment.
        TClock::SetFixed(FixedNow().addSecs(60));
        TOperator plain;
        QVERIFY(plain.Run(RunExport));
        QVERIFY(!plain.log.contains(Utf8("Шифрование")));
        const TReadArchive b = ReadZip(ReadAll(ws.ExportFolder() + Utf8("Кабинет 12_3_20261210100100.w2s")));
        QCOMPARE(b.comment, Utf8("000042_20261210100000_20261210100100_от ГП-1"));
        // With no key stored, the entries are ordinary SQLite files again.
        QVERIFY(b.entries["Person.db"].startsWith("SQLite format 3"));
    }

    // A damaged key stops the export instead of sending the patients unsealed.
    void damagedKeyStopsTheExport()
    {
        TWorkstation ws;
        Fill(ws);
        {
            QSqlDatabase db = ws.Db();
            // A valid key is stored first, and its text is then spoiled, so the row exists but
            // cannot be read as a key.
            TExportKey::Write(db, TSeal::NewKeyPair().PublicKey, FixedNow());
        }
        ws.Exec("update ExportKey set PublicKey = 'not a key'");
        TOperator op;
        QVERIFY(!op.Run(RunExport));
        QVERIFY2(
            op.log.endsWith(Utf8("ОШИБКА!!! Открытый ключ центра в таблице ExportKey повреждён; экспорт не выполнен, "
                                 "чтобы данные не ушли незашифрованными. Примите ключ центра заново (скрипт "
                                 "центра или velta-admin centre-key)")),
            qPrintable(op.log));
        // The key is checked before the operator is asked about the period. No question is shown
        // and no folder is made.
        QVERIFY(!op.questionSeen);
        QCOMPARE(QDir(ws.ExportFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // The commissioning script's statements give a database of any age the key.
    void scriptStatementsGiveTheKey()
    {
        TWorkstation ws;
        const QByteArray key = TSeal::NewKeyPair().PublicKey;
        for (const QString& sql : TExportKey::ScriptStatements(key, FixedNow())) {
            // Each statement must work when executed alone, so none may contain ';'.
            QVERIFY(!sql.contains(';'));
            ws.Exec(sql);
        }
        QSqlDatabase db = ws.Db();
        QCOMPARE(TExportKey::Read(db), key);
        const QByteArray second = TSeal::NewKeyPair().PublicKey;
        // Running the statements again with another key replaces the stored one. One row remains,
        // and Read returns the newer key.
        for (const QString& sql : TExportKey::ScriptStatements(second, FixedNow()))
            ws.Exec(sql);
        QCOMPARE(ws.Scalar("select count(*) from ExportKey").toInt(), 1);
        QCOMPARE(TExportKey::Read(db), second);
    }
};

VELTA_TEST_MAIN(TestExchangeExport)
#include "test_exchange_export.moc"
