// The workstation database's versions: a file of today's layout (a fixture written by the
// program before files carried a version) and an older one upgraded with every row kept and a
// copy of before beside them; a file of a newer program refused and left byte for byte; a new
// database born at the current version.
#include "TestSupport.h"
#include "base/Unit_Clock.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "data/Unit_Migrations.h"
#include "data/Unit_Schema.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

using namespace TestSupport;

namespace {
const char* const kTables[] = {"Person",       "Address",  "City",    "Document", "PrimaryInspection",
                               "ScriningCard", "PrimDiag", "MapDiag", "SysTable", "Operator"};

// The fixture's SQL run by the stock sqlite3 into a new file.
void Load(const QString& file, const QString& extraSql = QString())
{
    QFile fixture(QStringLiteral(VELTA_FIXTURES "/workstation_v0.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QProcess sqlite;
    sqlite.start("sqlite3", {"-batch", file});
    QVERIFY(sqlite.waitForStarted());
    sqlite.write(fixture.readAll());
    sqlite.write(extraSql.toUtf8());
    sqlite.closeWriteChannel();
    QVERIFY(sqlite.waitForFinished(30000));
    QCOMPARE(sqlite.exitCode(), 0);
}

QString Sqlite(const QString& file, const QString& sql)
{
    QProcess sqlite;
    sqlite.start("sqlite3", {"-batch", "-noheader", file, sql});
    sqlite.waitForFinished(30000);
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

// Every row of the tables that matter, as text, to compare before and after.
QString Rows(const QString& file)
{
    QString all;
    for (const char* t : kTables)
        all += Sqlite(file, QString("select * from %1 order by 1, 2").arg(QLatin1String(t))) + "\n";
    return all;
}

QByteArray Digest(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}
} // namespace

class TestMigrations : public QObject {
    Q_OBJECT
private slots:
    void init() { TClock::SetFixed(FixedNow()); }

    void listIsOrderedAndNamed()
    {
        int last = 0;
        for (const TMigration& m : TWorkstationMigrations::List()) {
            QCOMPARE(m.Version, last + 1);
            QVERIFY(QString::fromLatin1(m.Name).size() > 3);
            last = m.Version;
        }
        QCOMPARE(TWorkstationMigrations::CurrentVersion(), last);
    }

    // Today's file and one older still (the program's own collation in its indexes, names in
    // mixed case, no table of deleted documents): both reach the current version at opening,
    // every row kept, with a copy of before.
    void olderFilesAreUpgradedWithEveryRow_data()
    {
        QTest::addColumn<QString>("older");
        QTest::newRow("today's layout") << QString();
        QTest::newRow("collated indexes, no deletions table")
            << QString("update Person set PrnName = 'Андрей' where PrnLID = 1; drop table DeletedDocument;");
    }
    void olderFilesAreUpgradedWithEveryRow()
    {
        QFETCH(QString, older);
        QTemporaryDir dir;
        const QString file = dir.filePath("velta.db");
        Load(file, older);
        if (!older.isEmpty()) {
            // The stock sqlite3 knows no UNOCASE: the older program's index is made on a
            // connection with the program's collation but without its upgrade.
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
            raw.setDatabaseName(file);
            QVERIFY(raw.open());
            TDatabase::RegisterFunctions(raw);
            TDatabase::Exec(raw, "drop index idx_sn");
            TDatabase::Exec(raw, "create index idx_sn on Person(PrnSurName collate UNOCASE)");
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase("raw");
        }
        const QString before = Rows(file);
        QCOMPARE(Sqlite(file, "pragma user_version"), QString("0"));
        {
            TScopedConnection c("upgrade", file);
            QCOMPARE(TWorkstationMigrations::Version(c.Db()), TWorkstationMigrations::CurrentVersion());
        }
        QString after = Rows(file);
        if (!older.isEmpty()) {
            QVERIFY(after.contains(QString::fromUtf8("АНДРЕЙ"))); // names upper-cased
            QVERIFY(!Sqlite(file, "select sql from sqlite_master where name = 'idx_sn'")
                         .contains("UNOCASE", Qt::CaseInsensitive));
            QCOMPARE(Sqlite(file, "select count(*) from sqlite_master where name = 'DeletedDocument'"), QString("1"));
            after.replace(QString::fromUtf8("АНДРЕЙ"), QString::fromUtf8("Андрей"));
        }
        QCOMPARE(after, before);
        QCOMPARE(Sqlite(file, "select count(*) from sqlite_master where name = 'Person_PrnDate'"), QString("1"));
        QCOMPARE(Sqlite(file, "pragma integrity_check"), QString("ok"));
        // The copy of before, named after the version it leads to, with the old version inside.
        const QString copy = dir.filePath("velta_before_v1_20261210_100000.db");
        QVERIFY(QFile::exists(copy));
        QCOMPARE(Sqlite(copy, "pragma user_version"), QString("0"));
        // (Document: the stock sqlite3 cannot read Person through the older file's collated index.)
        QCOMPARE(Sqlite(copy, "select count(*) from Document"), Sqlite(file, "select count(*) from Document"));
        // Opened again: nothing to do, no second copy.
        TClock::SetFixed(FixedNow().addSecs(60));
        {
            TScopedConnection c("again", file);
        }
        QCOMPARE(QDir(dir.path()).entryList({"velta_before_*"}).size(), 1);
    }

    // A file a newer program wrote is refused with its versions named, for writing and for
    // reading alike, and left byte for byte as it was.
    void newerFileIsRefusedUntouched()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("velta.db");
        Load(file);
        const int newer = TWorkstationMigrations::CurrentVersion() + 1;
        Sqlite(file, QString("pragma user_version = %1").arg(newer));
        const QByteArray digest = Digest(file);
        for (TDatabase::Mode mode : {TDatabase::ReadWrite, TDatabase::ReadOnly}) {
            try {
                TScopedConnection c("newer", file, mode);
                QFAIL("a newer file was opened");
            } catch (const EDatabaseNewer& e) {
                QVERIFY(e.Message().contains(QString::number(newer)));
                QVERIFY(e.Message().contains(QString::fromUtf8("более новой версией")));
            }
        }
        QCOMPARE(Digest(file), digest);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"velta.db"});
    }

    // A new database is born at the current version, without a copy of its empty self.
    void newDatabaseIsCurrent()
    {
        QTemporaryDir dir;
        TSchema::CreateWorkstationDatabase(dir.path());
        QCOMPARE(Sqlite(dir.filePath("velta.db"), "pragma user_version"),
                 QString::number(TWorkstationMigrations::CurrentVersion()));
        QCOMPARE(QDir(dir.path()).entryList({"velta_before_*"}), QStringList());
    }
};

VELTA_TEST_MAIN(TestMigrations)
#include "test_migrations.moc"
