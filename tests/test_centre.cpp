// The regional centre end to end on a private PostgreSQL server: workstations made by the
// demo, exported by the workstation's own export, received by the centre and compared with
// their own databases; repeated, older and refused archives; commissioning to a login.
#include "ExchangeTestSupport.h"
#include "PgTestServer.h"
#include "TestSupport.h"
#include "main/Unit_Startup.h"
#include "ui/Unit_Dialogs.h"
#include "ui/Replications.h"
#include "access/Unit_Security.h"
#include "base/Unit_Clock.h"
#include "centre/Unit_CentreBooks.h"
#include "centre/Unit_CentreCommission.h"
#include "centre/Unit_CentreReceive.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_CentreStatus.h"
#include "centre/Unit_PgConnection.h"
#include "data/Unit_Database.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_DemoData.h"
#include "exchange/Unit_AdminExchange.h"
#include "exchange/Unit_Archive.h"
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

namespace {
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

const char* const kRegisterTables[] = {"Person",       "Address",          "City",     "Street",
                                       "Post",         "RegistrationArea", "Document", "PrimaryInspection",
                                       "ScriningCard", "PrimDiag",         "MapDiag",  "DeletedDocument"};

// A value as both databases can be compared: numbers by value, moments and dates as text,
// empty as null.
QString Normal(const TColumnDef& c, const QVariant& v)
{
    const QString s = v.toString();
    if (v.isNull() || s.isEmpty())
        return "∅";
    if (c.type == TColumnType::Real)
        return QString::number(s.toDouble(), 'g', 12);
    return s;
}

// Every row of a workstation table, sorted, as comparable text.
QStringList SqliteRows(const QString& file, const TTableDef& t)
{
    TScopedConnection c("velta_centre_test", file, TDatabase::ReadOnly);
    QSqlQuery q(c.Db());
    TDatabase::Exec(q, QString("select * from %1").arg(QLatin1String(t.name)));
    QStringList rows;
    while (q.next()) {
        QStringList v;
        for (size_t i = 0; i < t.columns.size(); ++i)
            v << Normal(t.columns[i], q.value(int(i)));
        rows << v.join('|');
    }
    rows.sort();
    return rows;
}

QStringList PgRows(TPgConnection& db, const TTableDef& t, int wst)
{
    QStringList cols;
    for (const TColumnDef& c : t.columns)
        cols << (c.type == TColumnType::DateTime
                     ? QString("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(QLatin1String(c.name))
                     : QLatin1String(c.name));
    const TPgResult r =
        db.Exec(QString("select %1 from %2 where RgnWst = $1").arg(cols.join(", "), QLatin1String(t.name)), {wst});
    QStringList rows;
    for (int i = 0; i < r.Rows(); ++i) {
        QStringList v;
        for (size_t c = 0; c < t.columns.size(); ++c)
            v << Normal(t.columns[c], r.Value(i, int(c)));
        rows << v.join('|');
    }
    rows.sort();
    return rows;
}

// The whole regional database as one text per table.
QStringList Snapshot(TPgConnection& db)
{
    QStringList tables;
    for (const TTableDef& t : TSchema::Tables())
        tables << QLatin1String(t.name);
    tables << "CentreArchive"
           << "CentreWorkstation"
           << "CentreCounter";
    QStringList s;
    for (const QString& t : tables)
        s << t + ":"
                 + db.Exec(QString("select count(*) || ' ' || coalesce(md5(string_agg(x::text, '|' order by x::text)), "
                                   "'') from %1 x")
                               .arg(t))
                       .Scalar()
                       .toString();
    return s;
}

// A demo workstation with its own number, exporting through the workstation's own export.
struct TDemoWst {
    QString root;
    int wst;
    QString Exe() const { return root + "velta"; }
    QString Db() const { return root + "main/velta.db"; }

    TDemoWst(const QString& folder, int number, int patients) : root(folder + "/"), wst(number)
    {
        CreateDemoPolyclinic(root, Exe(), patients);
        TScopedConnection c("velta_centre_test", Db());
        QSqlQuery q(c.Db());
        TDatabase::Exec(q, QString("update Workstation set WstGID = %1, WstName = 'КАБИНЕТ %1'").arg(number));
        TDatabase::Exec(q, QString("update Operator set WstGID = %1").arg(number));
    }
    void Exec(const QString& sql)
    {
        TScopedConnection c("velta_centre_test", Db());
        QSqlQuery q(c.Db());
        TDatabase::Exec(q, sql);
    }
    // Exports at the moment given; returns the archive.
    QString Export(const QDateTime& at)
    {
        TClock::SetFixed(at);
        const int rc = RunAdminCommand({"export", root + "main", root + "export"}, Exe());
        TClock::SetFixed(TestSupport::FixedNow());
        if (rc != 0)
            return QString();
        const QString name =
            root + "export/" + QString("КАБИНЕТ %1").arg(wst).left(12) + "_" + at.toString("yyyyMMddhhmmss") + ".w2s";
        return QFileInfo::exists(name) ? name : QString();
    }
};

} // namespace

class TestCentre : public QObject {
    Q_OBJECT
    std::unique_ptr<TPgTestServer> m_server;
    QTemporaryDir m_dir;
    int m_dbCount = 0;
    std::unique_ptr<TDemoWst> m_books; // the region's first books

    // A new regional database with the schema and the demo's books.
    QString NewRegion()
    {
        const QString conninfo = m_server->CreateDatabase(QString("region%1").arg(++m_dbCount));
        TPgConnection db(conninfo);
        TCentreSchema::Create(db);
        TPgTransaction t(db);
        TCentreBooks::LoadFromWorkstation(db, m_books->Db());
        t.Commit();
        return conninfo;
    }
    QString Folder(const QString& name) { return m_dir.path() + "/" + name; }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TPgTestServer>();
        QVERIFY2(m_server->IsRunning(), qPrintable(m_server->Error()));
        m_books = std::make_unique<TDemoWst>(Folder("books"), 1, 1);
    }

    void threeWorkstationsKeepTheirOwnRows()
    {
        TPgConnection db(NewRegion());
        const QStringList regionBooks = PgRows(db, *TSchema::Table("Diagnosis"), 0);
        std::vector<std::unique_ptr<TDemoWst>> wsts;
        TCentreReceiver receiver(db);
        for (int n = 1; n <= 3; ++n) {
            wsts.push_back(std::make_unique<TDemoWst>(Folder(QString("three%1").arg(n)), n, 8 + n));
            // A book of its own that differs from the region's.
            wsts.back()->Exec(QString("update Diagnosis set DiagName = 'СВОЙ %1' where DiagGID = 1").arg(n));
            const QString archive = wsts.back()->Export(TestSupport::FixedNow().addSecs(60 * n));
            QVERIFY(!archive.isEmpty());
            const TReceiveResult r = receiver.Receive(archive, TestSupport::FixedNow().addSecs(3600));
            QVERIFY(!r.AlreadyReceived);
            QCOMPARE(r.WstGID, n);
        }
        for (const auto& w : wsts) {
            for (const char* table : kRegisterTables) {
                const TTableDef& t = *TSchema::Table(QLatin1String(table));
                const QStringList own = SqliteRows(w->Db(), t);
                QCOMPARE(PgRows(db, t, w->wst), own);
            }
            QVERIFY(db.Exec("select count(*) from Person where RgnWst = $1", {w->wst}).Scalar().toInt() == 8 + w->wst);
            QCOMPARE(PgRows(db, *TSchema::Table("Diagnosis"), w->wst),
                     SqliteRows(w->Db(), *TSchema::Table("Diagnosis")));
        }
        // Patient 1 three times, one per workstation; the region's own books untouched.
        QCOMPARE(db.Exec("select count(*) from Person where PrnLID = 1").Scalar().toInt(), 3);
        QCOMPARE(PgRows(db, *TSchema::Table("Diagnosis"), 0), regionBooks);
        const QString status = TCentreStatus::Text(TCentreStatus::Read(db));
        QVERIFY2(status.contains(U("КАБИНЕТ 3")), qPrintable(status));
        QVERIFY(status.contains(U("пропусков нет")));
        // A first export covers everything never exported: its period starts at the zero
        // moment, shown as such rather than as a date of 1899.
        QVERIFY2(status.contains(U("период с начала учёта по ")) && !status.contains("1899"), qPrintable(status));
    }

    void repeatedOlderUpdatedAndDeleted()
    {
        TStartupWindows startup;
        TDemoWst w(Folder("changes"), 5, 12);
        const QString first = w.Export(TestSupport::FixedNow().addSecs(60));
        QVERIFY(!first.isEmpty());
        // On the workstation: a sheet edited with its diagnoses changed to none, a card deleted.
        TScopedConnection c("velta_centre_pick", w.Db(), TDatabase::ReadOnly);
        QSqlQuery q(c.Db());
        TDatabase::Exec(q, "select DocLID from PrimDiag group by DocLID order by DocLID limit 1");
        QVERIFY(q.next());
        const int edited = q.value(0).toInt();
        TDatabase::Exec(q, "select DocLID from MapDiag group by DocLID order by DocLID limit 1");
        QVERIFY(q.next());
        const int deleted = q.value(0).toInt();
        q.finish();
        const QString later = "2026-12-11 09:00:00";
        w.Exec(QString("update PrimaryInspection set ObjCAD = 199, LastUpdate = '%1' where DocLID = %2")
                   .arg(later)
                   .arg(edited));
        w.Exec(QString("delete from PrimDiag where DocLID = %1").arg(edited));
        {
            TAppInfo info(TFileLocations::For(w.Exe()));
            CheckLocations(info, startup);
            info.LoggedIn = true;
            info.WstGID = 5;
            info.UserGID = 2;
            TClock::SetFixed(QDateTime::fromString(later, "yyyy-MM-dd hh:mm:ss"));
            TDM dm(info);
            dm.DeleteScriningCard(deleted);
            TClock::SetFixed(TestSupport::FixedNow());
        }
        const QString second = w.Export(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
        QVERIFY(!second.isEmpty());

        const auto check = [&](TPgConnection& db) {
            QCOMPARE(db.Exec("select ObjCAD from PrimaryInspection where RgnWst = 5 and DocLID = $1", {edited})
                         .Scalar()
                         .toInt(),
                     199);
            QCOMPARE(
                db.Exec("select count(*) from PrimDiag where RgnWst = 5 and DocLID = $1", {edited}).Scalar().toInt(),
                0);
            for (const char* t : {"Document", "ScriningCard", "MapDiag"})
                QCOMPARE(
                    db.Exec(QString("select count(*) from %1 where RgnWst = 5 and DocLID = $1").arg(QLatin1String(t)),
                            {deleted})
                        .Scalar()
                        .toInt(),
                    0);
            for (const char* table : kRegisterTables)
                QCOMPARE(PgRows(db, *TSchema::Table(QLatin1String(table)), 5),
                         SqliteRows(w.Db(), *TSchema::Table(QLatin1String(table))));
        };
        // In order, then the first again: nothing changes and the centre says so.
        TPgConnection inOrder(NewRegion());
        TCentreReceiver a(inOrder);
        a.Receive(first, TestSupport::FixedNow());
        QVERIFY(
            inOrder.Exec("select count(*) from MapDiag where RgnWst = 5 and DocLID = $1", {deleted}).Scalar().toInt()
            > 0);
        a.Receive(second, TestSupport::FixedNow());
        check(inOrder);
        const QStringList before = Snapshot(inOrder);
        QVERIFY(a.Receive(first, TestSupport::FixedNow()).AlreadyReceived);
        QVERIFY(a.Receive(second, TestSupport::FixedNow()).AlreadyReceived);
        QCOMPARE(Snapshot(inOrder), before);
        // The newer first, then the older: the same result, the deleted card stays gone.
        TPgConnection reversed(NewRegion());
        TCentreReceiver b(reversed);
        b.Receive(second, TestSupport::FixedNow());
        b.Receive(first, TestSupport::FixedNow());
        check(reversed);
        // The status: two archives, no gap (the second starts where the first ended).
        const QList<TWorkstationStatus> st = TCentreStatus::Read(reversed);
        QCOMPARE(st.size(), 1);
        QCOMPARE(st[0].Archives, 2);
        QVERIFY(st[0].Gaps.isEmpty());
        QCOMPARE(st[0].LastEnd, QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
    }

    void statusShowsAGap()
    {
        TDemoWst w(Folder("gap"), 6, 3);
        const QString first = w.Export(TestSupport::FixedNow().addSecs(60));
        // The second export starts a day after the first ended: a day is missing.
        const QString second = w.Export(TestSupport::FixedNow().addDays(3));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        TPgConnection db(NewRegion());
        TCentreReceiver r(db);
        r.Receive(second, TestSupport::FixedNow().addDays(3));
        db.Exec("update CentreArchive set PeriodStart = PeriodStart + interval '1 day'");
        r.Receive(first, TestSupport::FixedNow().addDays(3));
        const QList<TWorkstationStatus> st = TCentreStatus::Read(db);
        QCOMPARE(st.size(), 1);
        QCOMPARE(st[0].Gaps.size(), 1);
        QVERIFY(TCentreStatus::Text(st).contains(U("ПРОПУСК")));
    }

    void refusedArchivesChangeNothing()
    {
        TDemoWst w(Folder("refused"), 8, 4);
        const QString good = w.Export(TestSupport::FixedNow().addSecs(60));
        QVERIFY(!good.isEmpty());
        TPgConnection db(NewRegion());
        TCentreReceiver r(db);
        const QString bad = Folder("bad");
        QDir().mkpath(bad);
        const QString comment = "000008_20261210100000_20261210110000_от X";

        // Each kind of refusal, with what the message must name.
        struct TCase {
            QString name;
            std::function<QString()> make;
            QString reason;
        };
        const auto archiveOf = [&](const QString& name, const std::function<void(const QString&)>& fill,
                                   const QString& cmt) {
            const QString work = bad + "/" + name + "_files";
            QDir().mkpath(work);
            fill(work);
            TArchiver::Archive(work, cmt, name);
            return bad + "/" + name;
        };
        const auto withTable = [&](const QString& folder, const QString& createSql) {
            TScopedConnection c("velta_centre_bad", folder + "/Person.db", TDatabase::Create);
            QSqlQuery q(c.Db());
            TDatabase::Exec(q, createSql);
        };
        const QList<TCase> cases = {
            {"nocomment.w2s",
             [&] {
                 return archiveOf(
                     "nocomment.w2s", [&](const QString& f) { QFile::copy(w.Db(), f + "/Person.db"); }, QString());
             },
             U("служебной информации")},
            {"columns.w2s",
             [&] {
                 return archiveOf(
                     "columns.w2s",
                     [&](const QString& f) { withTable(f, "create table Person (PrnSurName text, Other text)"); },
                     comment);
             },
             U("нет ключевого поля PrnLID")},
            {"newer.w2s",
             [&] {
                 return archiveOf(
                     "newer.w2s",
                     [&](const QString& f) {
                         withTable(f, "create table Person (PrnLID integer)");
                         QFile format(f + "/format.txt");
                         format.open(QIODevice::WriteOnly);
                         format.write("VELTA-EXCHANGE 3.0\n");
                     },
                     comment);
             },
             U("формата обмена 3.0")},
            {"damaged.w2s",
             [&] {
                 QFile f(bad + "/damaged.w2s");
                 f.open(QIODevice::WriteOnly);
                 QFile g(good);
                 g.open(QIODevice::ReadOnly);
                 f.write(g.read(g.size() / 2));
                 return f.fileName();
             },
             U("повреждён")},
            {"volume.w2s",
             [&] {
                 const QString a = archiveOf(
                     "volume.w2s",
                     [&](const QString& f) {
                         QFile big(f + "/Person.db");
                         big.open(QIODevice::WriteOnly);
                         QByteArray noise(2000000, 0);
                         QRandomGenerator rnd(7);
                         for (char& ch : noise)
                             ch = char(rnd.bounded(256));
                         big.write(noise);
                     },
                     comment);
                 QFile::remove(a + ".002");
                 return a;
             },
             U("следующий том")},
            {"outside.w2s",
             [&] {
                 const QString a = archiveOf(
                     "outside.w2s", [&](const QString& f) { QFile::copy(w.Db(), f + "/xx_evil.db"); }, comment);
                 QFile file(a);
                 file.open(QIODevice::ReadWrite);
                 QByteArray bytes = file.readAll();
                 bytes.replace("xx_evil.db", "../evil.db");
                 file.seek(0);
                 file.write(bytes);
                 return a;
             },
             U("недопустимое имя")},
            // Hostile table files: each passes a column check, none may reach the region.
            {"view.w2s",
             [&] {
                 return archiveOf(
                     "view.w2s",
                     [&](const QString& f) {
                         withTable(
                             f, "create view Person as with recursive r(n) as (select 1 union all select n + 1 from r) "
                                "select n as PrnLID, 'X' as PrnSurName from r");
                     },
                     comment);
             },
             U("нет таблицы Person, только view Person")},
            {"fts.w2s",
             [&] {
                 return archiveOf(
                     "fts.w2s",
                     [&](const QString& f) {
                         withTable(f, "create virtual table Person using fts5(PrnLID, PrnSurName)");
                     },
                     comment);
             },
             U("только virtual table Person")},
            {"trigger.w2s",
             [&] {
                 return archiveOf(
                     "trigger.w2s",
                     [&](const QString& f) {
                         withTable(f, "create table Person (PrnLID integer primary key, PrnSurName text)");
                         TScopedConnection c("velta_centre_bad", f + "/Person.db");
                         TDatabase::Exec(c.Db(),
                                         "create trigger Evil after delete on Person begin delete from Person; end");
                         TDatabase::Exec(c.Db(), "pragma journal_mode=DELETE");
                     },
                     comment);
             },
             U("в нём есть trigger Evil")},
            {"bomb.w2s",
             [&] {
                 return archiveOf(
                     "bomb.w2s",
                     [&](const QString& f) {
                         QFile big(f + "/Person.db");
                         big.open(QIODevice::WriteOnly);
                         big.write(QByteArray(20 << 20, '\0'));
                     },
                     comment);
             },
             U("не распаковывается")},
        };
        r.Receive(good, TestSupport::FixedNow());
        const QStringList before = Snapshot(db);
        for (const TCase& c : cases) {
            const QString file = c.make();
            try {
                r.Receive(file, TestSupport::FixedNow());
                QFAIL(qPrintable("accepted: " + c.name));
            } catch (const ERplException& e) {
                QVERIFY2(e.Message().contains(c.name) && e.Message().contains(c.reason), qPrintable(e.Message()));
            }
            QCOMPARE(Snapshot(db), before);
        }
        QVERIFY(!QFileInfo::exists(QFileInfo(bad).absolutePath() + "/evil.db"));
    }

    // A workstation of another format: a column the centre does not know is passed over and
    // named, a column the archive lacks is stored empty; every row arrives.
    void otherColumnsAreTolerated()
    {
        TDemoWst w(Folder("tolerant"), 9, 5);
        const QString archive = w.Export(TestSupport::FixedNow().addSecs(60));
        QVERIFY(!archive.isEmpty());
        const QString work = Folder("tolerant_files");
        QDir().mkpath(work);
        QCOMPARE(TArchiver::ExtractArchive(work, archive), int(TArchiver::Ok));
        const QString comment = TArchiver::ReadWholeComment(archive);
        QFile format(work + "/format.txt");
        QVERIFY(format.open(QIODevice::ReadOnly));
        QCOMPARE(format.readAll().trimmed(), QByteArray("VELTA-EXCHANGE 2.0"));
        format.close();
        int persons = 0;
        {
            TScopedConnection c("velta_centre_tolerant", work + "/Person.db");
            QSqlQuery q(c.Db());
            TDatabase::Exec(q, "alter table Person add column PrnEmail text");
            TDatabase::Exec(q, "update Person set PrnEmail = 'x@y'");
            TDatabase::Exec(q, "alter table Person drop column PrnPhone");
            TDatabase::Exec(q, "select count(*) from Person");
            QVERIFY(q.next());
            persons = q.value(0).toInt();
        }
        QVERIFY(persons > 0);
        // Archived again beside the work folder, under the export's name.
        const QString name = QFileInfo(archive).fileName();
        QCOMPARE(TArchiver::Archive(work, comment, name), int(TArchiver::Ok));
        TPgConnection db(NewRegion());
        TCentreReceiver r(db);
        const TReceiveResult got = r.Receive(Folder(name), TestSupport::FixedNow());
        QCOMPARE(got.Format, QString("2.0"));
        QCOMPARE(got.Notes.size(), 2);
        QVERIFY(got.Notes.join('\n').contains("PrnEmail"));
        QVERIFY(got.Notes.join('\n').contains("PrnPhone"));
        QCOMPARE(db.Exec("select count(*) from Person where RgnWst = 9").Scalar().toInt(), persons);
        QCOMPARE(db.Exec("select count(*) from Person where RgnWst = 9 and PrnPhone is not null").Scalar().toInt(), 0);
    }

    void commandLine()
    {
        const QString conninfo = m_server->CreateDatabase("cli");
        const auto run = [](const QStringList& args, const QString& envDb = QString()) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("VELTA_CENTRE_DB");
            if (!envDb.isEmpty())
                env.insert("VELTA_CENTRE_DB", envDb);
            p.setProcessEnvironment(env);
            p.start(VELTA_CENTRE, args);
            p.waitForFinished(120000);
            return std::tuple{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                              QString::fromUtf8(p.readAllStandardError())};
        };
        auto [rc, out, err] = run({"--help"});
        QCOMPARE(rc, 0);
        QVERIFY(out.contains("velta-centre receive"));
        std::tie(rc, out, err) = run({"status"});
        QCOMPARE(rc, 1);
        QVERIFY(err.contains(U("VELTA_CENTRE_DB")));
        // A database without the schema is named as such.
        std::tie(rc, out, err) = run({"status"}, conninfo);
        QCOMPARE(rc, 1);
        QVERIFY2(err.contains(U("velta-centre init")), qPrintable(err));
        std::tie(rc, out, err) = run({"init", conninfo, "--books", m_books->Db()});
        QVERIFY2(rc == 0, qPrintable(err));
        QVERIFY(out.contains(U("справочники региона")));
        // The database is never guessed from an argument: with --db a file named like a
        // connection string is a file, and the variable wins over the first argument.
        std::tie(rc, out, err) = run({"receive", "--db", conninfo, "host=evil.w2s"});
        QCOMPARE(rc, 1);
        QVERIFY2(err.contains("host=evil.w2s"), qPrintable(err));
        std::tie(rc, out, err) = run({"status", "--db", conninfo});
        QVERIFY2(rc == 0, qPrintable(err));
        std::tie(rc, out, err) = run({"status", "dbname=elsewhere"}, conninfo);
        QCOMPARE(rc, 1);
        QVERIFY2(err.contains(U("база данных уже задана переменной VELTA_CENTRE_DB")), qPrintable(err));
        // A file name that would drive the terminal is shown escaped.
        std::tie(rc, out, err) = run({"receive", conninfo, "no\x1b[2Jwhere.w2s"});
        QCOMPARE(rc, 1);
        QVERIFY2(!err.contains(QChar(0x1b)) && err.contains("\\x1b[2J"), qPrintable(err));
        // A second init changes nothing and says so.
        std::tie(rc, out, err) = run({"init", "--books", m_books->Db()}, conninfo);
        QCOMPARE(rc, 1);
        QVERIFY(err.contains(U("оставлена без изменений")));
        std::tie(rc, out, err) = run({"commission", conninfo, "--wst", "3", "--hospital", "1", "--name", U("Кабинет 3"),
                                      "--admin", U("Админ:1"), Folder("cli")});
        QVERIFY2(rc == 0, qPrintable(err));
        std::tie(rc, out, err) = run({"books", conninfo, "--wst", "3", Folder("cli_books")});
        QVERIFY2(rc == 0, qPrintable(err));
        QCOMPARE(QDir(Folder("cli_books")).entryList({"000003_*.s2w"}, QDir::Files).size(), 1);
        std::tie(rc, out, err) = run({"books", conninfo, "--wst", "4", Folder("cli_books")});
        QCOMPARE(rc, 1);
        // A further volume named beside its first one goes with it, not as an archive of its own.
        QFile::copy(m_books->Db(), Folder("cli_books/x.w2s"));
        QFile::copy(m_books->Db(), Folder("cli_books/x.w2s.002"));
        std::tie(rc, out, err) = run({"receive", conninfo, Folder("cli_books/x.w2s"), Folder("cli_books/x.w2s.002")});
        QCOMPARE(rc, 1);
        QVERIFY2(out.contains(U("x.w2s.002 — том архива x.w2s")), qPrintable(out));
        QCOMPARE(err.count(U("не принят")), 1);
        std::tie(rc, out, err) = run({"commission", conninfo, "--wst", "x", Folder("cli")});
        QCOMPARE(rc, 1);
        QVERIFY(err.contains("--wst"));
    }

    void workstationListsItsRegisterAndGetsTheDeletionTable()
    {
        TestSupport::TWorkstation ws;
        TAppInfo& info = ws.Info();
        QVERIFY(info.EnsureExportTableSection());
        for (const char* t : kRegisterTables)
            QVERIFY(info.ExportTableList().contains(QLatin1String(t)));
        // An existing section, even one the administrator emptied, stays as it is.
        info.EraseSection("Workstation-To-Server Replicated Tables");
        info.WriteString("Workstation-To-Server Replicated Tables", "Person", "1");
        QVERIFY(!info.EnsureExportTableSection());
        QCOMPARE(info.ReadSection("Workstation-To-Server Replicated Tables"), QStringList{"Person"});
        // A database made before the deletion table gets it when opened for work.
        ws.Exec("drop table DeletedDocument");
        QVERIFY(!TDatabase::HasWorkstationTable(ws.DatabaseFile(), "DeletedDocument"));
        {
            TDM dm(info);
        }
        QVERIFY(TDatabase::HasWorkstationTable(ws.DatabaseFile(), "DeletedDocument"));
    }

    void commissionedWorkstationLogsInAndExports()
    {
        TStartupWindows startup;
        const QString conninfo = NewRegion();
        const QString out = Folder("commission");
        {
            TPgConnection db(conninfo);
            TCommissionRequest req;
            req.WstGID = 42;
            req.HspGID = 1;
            req.BrgGID = 1;
            req.Name = U("Кабинет 12");
            req.Operators << TCentreCommission::ParseOperator(U("Иванова:пароль1"), 1)
                          << TCentreCommission::ParseOperator(U("nurse:ab12:0"), 0);
            const TCommissionResult made = TCentreCommission::Commission(db, req, out, TestSupport::FixedNow());
            // The first start's script holds the operators' hashes: the owner's alone.
            QCOMPARE(QFile::permissions(made.ScriptFile) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                     QFileDevice::Permissions());
            // The same number twice is refused.
            QVERIFY_THROWS_EXCEPTION(AppException,
                                     TCentreCommission::Commission(db, req, out + "2", TestSupport::FixedNow()));
        }
        QStringList files = QDir(out).entryList({"*.s2w"}, QDir::Files) + QDir(out).entryList({"*.sql"}, QDir::Files);
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 2);
        QCOMPARE(files.size(), 2);
        QVERIFY(files[0].startsWith("000042_20261210100000_") && files[0].endsWith(".s2w"));
        QVERIFY(files[1].startsWith("000042_20261210100000_") && files[1].endsWith(".sql"));

        const QString copies = Folder("commission_copies/");
        QDir().mkpath(copies);
        for (const QString& f : files)
            QVERIFY(QFile::copy(out + "/" + f, copies + f));

        // A fresh machine: an empty database, no registry anywhere, both first-start imports.
        const QString ws = Folder("newwst/");
        TSchema::CreateWorkstationDatabase(ws + "main");
        const QString exe = ws + "velta";
        QCOMPARE(RunAdminCommand({"import-script", ws + "main", out + "/" + files[1]}, exe), 0);
        QCOMPARE(RunAdminCommand({"import-server", ws + "main", out + "/" + files[0]}, exe), 0);
        TOperatorIdentity id;
        QVERIFY(Authenticate(U("ИВАНОВА"), U("ПАРОЛЬ1"), id, ws + "main/velta.db"));
        QCOMPARE(id.WstGID, 42);
        QCOMPARE(id.UserLevel, 1);
        QCOMPARE(id.HspGID, 1);
        QVERIFY(Authenticate("NURSE", "AB12", id, ws + "main/velta.db"));
        QVERIFY(!Authenticate(U("Иванова"), U("пароль1"), id, ws + "main/velta.db"));

        // Its export, with the register listed as init-db lists it, reaches the centre.
        {
            TAppInfo info(TFileLocations::For(exe));
            QVERIFY(info.EnsureExportTableSection());
            info.CheckAliases();
            info.SetMainDBPath(ws + "main/");
            info.SetPolyDBPath(m_books->root + "poly/");
            info.SetImportDBPath(ws);
            info.SetExportDBPath(ws);
            info.SaveLocations();
        }
        QDir().mkpath(ws + "export");
        QCOMPARE(RunAdminCommand({"export", ws + "main", ws + "export"}, exe), 0);
        const QStringList exports = QDir(ws + "export").entryList({"*.w2s"}, QDir::Files);
        QCOMPARE(exports.size(), 1);

        // The command line: receive, then status names the workstation and its polyclinic.
        QProcess p;
        p.start(VELTA_CENTRE, {"receive", conninfo, ws + "export/" + exports[0]});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        p.start(VELTA_CENTRE, {"status", conninfo});
        QVERIFY(p.waitForFinished(60000));
        const QString status = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(status.contains(U("Рабочее место 42 «Кабинет 12»")) && status.contains(U("ПОЛИКЛИНИКА №1")),
                 qPrintable(status));
        TPgConnection db(conninfo);
        QCOMPARE(db.Exec("select UserName from Operator where RgnWst = 42 and UserLevel = 1").Scalar().toString(),
                 U("ИВАНОВА"));
        // The program's own first start, in its exchange windows, on a workstation whose
        // registry folder is empty: both imports run, then the administrator can log in.
        {
            TestSupport::TWorkstation gui;
            TAppInfo& info = gui.Info();
            const auto imports = [&](const QString& file, bool (*entry)()) {
                return [&info, file, entry] {
                    TDialogs::SetNextPath(file);
                    ExchangeTest::TOperator op;
                    return op.Run(entry);
                };
            };
            startup.RunScriptImport = imports(copies + files[1], &RunScriptImport);
            startup.RunServerImport = imports(copies + files[0], &RunServerImport);
            QVERIFY(CheckFirstRun(info, startup));
            QVERIFY(Authenticate(U("ИВАНОВА"), U("ПАРОЛЬ1"), id, gui.DatabaseFile()));
            QCOMPARE(id.WstGID, 42);
            QVERIFY(QDir(gui.PolyFolder()).isEmpty());
        }

        // A file that is no archive: exit 1, the reason in Russian on stderr.
        p.start(VELTA_CENTRE, {"receive", conninfo, out + "/" + files[1]});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(U("не принят")));
    }
};

VELTA_TEST_MAIN(TestCentre)
#include "test_centre.moc"
