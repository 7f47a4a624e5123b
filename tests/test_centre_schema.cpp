// The regional database's schema on a private PostgreSQL server: every workstation table
// with its columns and the workstation column in front, and the connection's own services.
#include "PgTestServer.h"
#include "TestSupport.h"
#include "centre/Unit_CentreMigrations.h"
#include "centre/Unit_CentreSchema.h"
#include "base/Unit_Exceptions.h"
#include <QFile>
#include <thread>
#include "centre/Unit_PgConnection.h"
#include <QTest>

class TestCentreSchema : public QObject {
    Q_OBJECT
    std::unique_ptr<TPgTestServer> m_server;
    QString m_db;

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TPgTestServer>();
        QVERIFY2(m_server->IsRunning(), qPrintable(m_server->Error()));
        m_db = m_server->CreateDatabase("region");
        QVERIFY(!m_db.isEmpty());
    }

    void createsEveryWorkstationTable()
    {
        TPgConnection db(m_db);
        TCentreSchema::Create(db);
        for (const TTableDef& t : TSchema::Tables()) {
            const TPgResult cols =
                db.Exec("select column_name from information_schema.columns where table_name = lower($1) "
                        "order by ordinal_position",
                        {QString::fromLatin1(t.name)});
            QStringList expected{"rgnwst"};
            for (const TColumnDef& c : t.columns)
                expected << QString::fromLatin1(c.name).toLower();
            QStringList got;
            for (int i = 0; i < cols.Rows(); ++i)
                got << cols.Value(i, 0).toString();
            QCOMPARE(got, expected);
        }
        // A second creation is refused and changes nothing.
        QVERIFY_THROWS_EXCEPTION(EPgError, TCentreSchema::Create(db));
        // Two workstations may both have patient 1.
        db.Exec("insert into Person(RgnWst, PrnLID, PrnSurName) values (1, 1, $1), (2, 1, $2)",
                {QString::fromUtf8("ИВАНОВ"), QString::fromUtf8("ПЕТРОВ")});
        QCOMPARE(db.Exec("select PrnSurName from Person where RgnWst = 2 and PrnLID = 1").Scalar().toString(),
                 QString::fromUtf8("ПЕТРОВ"));
        QVERIFY_THROWS_EXCEPTION(EPgError, db.Exec("insert into Person(RgnWst, PrnLID) values (1, 1)"));
    }

    // A database made by an earlier velta-centre had the documents' index on (RgnWst, PrnLID)
    // alone: the first command on it makes the index the reports read again, keeping the rows;
    // a database without the schema is refused.
    void requireBringsAnOlderDatabaseUpToDate()
    {
        const QString other = m_server->CreateDatabase("empty");
        TPgConnection empty(other);
        try {
            TCentreSchema::Require(empty);
            QFAIL("no error");
        } catch (const AppException& e) {
            QVERIFY(e.Message().contains(QString::fromUtf8("нет схемы регионального центра")));
        }
        TPgConnection db(m_db);
        db.Exec("insert into Document(RgnWst, DocLID, PrnLID, DocDate, DtpGID) values (3, 1, 1, '2026-01-05', 1)");
        // A database of an earlier velta-centre: no versions counted, the older index.
        db.Exec("drop table CentreMigration");
        db.Exec("drop index Document_RgnWst_PrnLID");
        db.Exec("create index Document_RgnWst_PrnLID on Document (RgnWst, PrnLID)");
        auto definition = [&] {
            return db.Exec("select pg_get_indexdef(to_regclass('document_rgnwst_prnlid'))").Scalar().toString();
        };
        TCentreSchema::Require(db);
        QVERIFY2(definition().contains("docdate, doclid) INCLUDE (dtpgid)"), qPrintable(definition()));
        TCentreSchema::Require(db); // nothing more to do
        QCOMPARE(db.Exec("select count(*) from Document where RgnWst = 3").Scalar().toInt(), 1);
        QCOMPARE(TCentreMigrations::Version(db), TCentreMigrations::CurrentVersion());
    }

    // Today's regional database (a fixture of its schema as velta-centre init made it, with
    // rows): brought to the current version with every row kept and each step counted once;
    // two processes starting at once run the steps once; a newer database is refused as it is.
    void versionsOfTheRegionalDatabase()
    {
        QFile fixture(QStringLiteral(VELTA_FIXTURES "/region_v0.sql"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QString conn = m_server->CreateDatabase("region_v0");
        {
            TPgConnection db(conn);
            db.ExecScript(QString::fromUtf8(fixture.readAll()));
            db.Exec("insert into Person(RgnWst, PrnLID, PrnSurName) values (3, 1, 'ИВАНОВ'), (3, 2, 'ПЕТРОВ')");
            db.Exec("insert into CentreArchive(WstGID, FileName, ReceivedAt, Content) values (3, 'a.w2s', now(), 'x')");
            QCOMPARE(TCentreMigrations::Version(db), 0);
        }
        // Two processes at once: each its own connection, one waits for the other's lock.
        QStringList ran[2];
        std::thread other([&] {
            TPgConnection db(conn);
            ran[1] = TCentreMigrations::Run(db);
        });
        {
            TPgConnection db(conn);
            ran[0] = TCentreMigrations::Run(db);
        }
        other.join();
        QCOMPARE(ran[0].size() + ran[1].size(), int(TCentreMigrations::List().size()));
        TPgConnection db(conn);
        QCOMPARE(db.Exec("select count(*) from CentreMigration").Scalar().toInt(),
                 int(TCentreMigrations::List().size()));
        QCOMPARE(TCentreMigrations::Version(db), TCentreMigrations::CurrentVersion());
        QCOMPARE(db.Exec("select string_agg(PrnSurName, ',' order by PrnLID) from Person").Scalar().toString(),
                 QString::fromUtf8("ИВАНОВ,ПЕТРОВ"));
        QCOMPARE(db.Exec("select count(*) from CentreArchive").Scalar().toInt(), 1);
        TCentreSchema::Require(db);

        // A step of a newer velta-centre: refused, nothing changed.
        const int newer = TCentreMigrations::CurrentVersion() + 1;
        db.Exec("insert into CentreMigration(Version, Name) values ($1, 'from-the-future')", {newer});
        db.Exec("drop index Document_RgnWst_PrnLID"); // what a first step would make again
        try {
            TCentreSchema::Require(db);
            QFAIL("a newer database was migrated");
        } catch (const AppException& e) {
            QVERIFY(e.Message().contains(QString::fromUtf8("более новой версией")));
        }
        QCOMPARE(db.Exec("select to_regclass('document_rgnwst_prnlid') is null").Scalar().toString(), QString("t"));
        QCOMPARE(db.Exec("select max(Version) from CentreMigration").Scalar().toInt(), newer);
    }

    void copiesAndRollsBack()
    {
        TPgConnection db(m_db);
        db.ExecScript("create table t (a integer, b text, c date)");
        {
            TPgTransaction t(db);
            db.Copy("t", {"a", "b", "c"},
                    {{1, QString("x\ty\\z\nw"), QString("2026-12-10")}, {QVariant(), QVariant(), QVariant()}});
            // Left without commit: rolled back.
        }
        QCOMPARE(db.Exec("select count(*) from t").Scalar().toInt(), 0);
        {
            TPgTransaction t(db);
            QCOMPARE(db.Copy("t", {"a", "b", "c"}, {{1, QString("x\ty\\z\nw"), QString("2026-12-10")}}), 1);
            t.Commit();
        }
        QCOMPARE(db.Exec("select b from t where a = $1", {1}).Scalar().toString(), QString("x\ty\\z\nw"));
        try {
            db.Exec("select * from nowhere");
            QFAIL("no error");
        } catch (const EPgError& e) {
            QVERIFY(e.Message().startsWith(QString::fromUtf8("Ошибка базы данных")));
            QVERIFY(e.Message().contains("nowhere"));
        }
    }

    // The message names the database and its host, never the password of the connection string.
    void refusesUnreachableServer()
    {
        try {
            TPgConnection("host=/nonexistent dbname=region_x password=Secret-4711 connect_timeout=2");
            QFAIL("connected to nothing");
        } catch (const EPgError& e) {
            QVERIFY2(e.Message().contains("region_x") && e.Message().contains("/nonexistent"), qPrintable(e.Message()));
            QVERIFY2(!e.Message().contains("Secret-4711"), qPrintable(e.Message()));
        }
    }
};

VELTA_TEST_MAIN(TestCentreSchema)
#include "test_centre_schema.moc"
