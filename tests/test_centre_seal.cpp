// Sealed exports on a private PostgreSQL server, by the programs' own command lines: the
// centre's keys, a workstation commissioned with the public key exporting sealed, and the
// centre receiving it only with its secret key; every alteration after sealing refused with
// the regional database unchanged; unsealed archives marked, and refused on demand.
#include "ExchangeTestSupport.h"
#include "PgTestServer.h"
#include "TestSupport.h"
#include "base/Unit_Clock.h"
#include "base/Unit_AppInfo.h"
#include "centre/Unit_CentreBooks.h"
#include "centre/Unit_CentreReceive.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"
#include "data/Unit_Database.h"
#include "data/Unit_DemoData.h"
#include "data/Unit_Schema.h"
#include "exchange/Unit_AdminExchange.h"
#include "exchange/Unit_Archive.h"
#include "exchange/Unit_ExportKey.h"
#include "exchange/Unit_Seal.h"
#include <QProcess>
#include <QSqlQuery>

namespace {
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

struct TRun {
    int code = -1;
    QString out, err;
};
TRun Centre(const QStringList& args)
{
    QProcess p;
    p.start(VELTA_CENTRE, args);
    TRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The whole regional database as one text per table.
QStringList Snapshot(TPgConnection& db)
{
    QStringList tables;
    for (const TTableDef& t : TSchema::Tables())
        tables << QLatin1String(t.name);
    tables << "CentreArchive"
           << "CentreWorkstation";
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

// Rewrites an archive as an attacker with a ZIP tool would (valid ZIP, fresh checksums):
// kind "flip" changes one byte in the middle of entry Person.db, "plain" puts a plain file
// in its place, "comment" writes another workstation into the service line, "nomarker" drops
// the seal marker so that the archive passes for a plain one.
void Tamper(const QString& archive, const QString& target, const QString& kind)
{
    ExchangeTest::RunPython(R"PY(
import sys, zipfile
src, dst, kind = sys.argv[1], sys.argv[2], sys.argv[3]
with zipfile.ZipFile(src) as z:
    comment = z.comment
    entries = [(i.filename, z.read(i.filename)) for i in z.infolist()]
with zipfile.ZipFile(dst, 'w', zipfile.ZIP_STORED) as out:
    for name, data in entries:
        if name == 'Person.db' and kind == 'flip':
            data = bytearray(data); data[len(data) // 2] ^= 1; data = bytes(data)
        if name == 'Person.db' and kind == 'plain':
            data = b'SQLite format 3\x00' + bytes(100)
        out.writestr(name, data)
    if kind == 'comment':
        comment = b'000043' + comment[6:]
    if kind == 'nomarker':
        comment = comment.split(b'\n')[0]
    out.comment = comment
)PY",
                            {archive, target, kind});
}
} // namespace

class TestCentreSeal : public QObject {
    Q_OBJECT
    std::unique_ptr<TPgTestServer> m_server;
    QTemporaryDir m_dir;
    QString m_conninfo, m_ws, m_exe, m_keys, m_sealed, m_plain;

    QString Folder(const QString& name) const { return m_dir.path() + "/" + name; }
    // Exports the workstation at a moment of its own; the archive.
    QString Export(int minute)
    {
        const QDateTime at = TestSupport::FixedNow().addSecs(60 * minute);
        TClock::SetFixed(at);
        const int rc = RunAdminCommand({"export", m_ws + "main", m_ws + "export"}, m_exe);
        TClock::SetFixed(TestSupport::FixedNow());
        const QStringList made =
            QDir(m_ws + "export").entryList({"*_" + at.toString("yyyyMMddhhmmss") + ".w2s"}, QDir::Files);
        return rc == 0 && made.size() == 1 ? m_ws + "export/" + made.first() : QString();
    }

private slots:
    // The region, the centre's keys, workstation 42 commissioned with the public key, its
    // first start, a sealed export; then the key removed and a plain export.
    void initTestCase()
    {
        // The programs run here name their database themselves: none from the caller's shell.
        qunsetenv("VELTA_CENTRE_DB");
        m_server = std::make_unique<TPgTestServer>();
        QVERIFY2(m_server->IsRunning(), qPrintable(m_server->Error()));
        const QString books = Folder("books/");
        CreateDemoPolyclinic(books, books + "velta", 1);
        m_conninfo = m_server->CreateDatabase("region");
        {
            TPgConnection db(m_conninfo);
            TCentreSchema::Create(db);
            TPgTransaction t(db);
            TCentreBooks::LoadFromWorkstation(db, books + "main/velta.db");
            t.Commit();
        }
        m_keys = Folder("keys");
        TRun r = Centre({"keygen", m_keys});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(U("Ключи центра ")));
        // Never over a key pair in use.
        r = Centre({"keygen", m_keys});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(U("уже существует")), qPrintable(r.err));

        const QString out = Folder("commission");
        r = Centre({"commission", m_conninfo, "--wst", "42", "--hospital", "1", "--name", U("Кабинет 12"), "--admin",
                    U("Иванова:пароль1"), "--key", m_keys + "/centre.pub", out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(U("зашифрованы для ключа центра ")
                               + TSeal::KeyId(TSeal::ReadPublicKeyFile(m_keys + "/centre.pub"))));
        // The secret key is refused where the public one belongs.
        r = Centre({"commission", m_conninfo, "--wst", "43", "--hospital", "1", "--name", "X", "--admin", "A:B",
                    "--key", m_keys + "/centre.key", Folder("commission43")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(U("содержит секретный ключ")), qPrintable(r.err));

        m_ws = Folder("ws/");
        m_exe = m_ws + "velta";
        TSchema::CreateWorkstationDatabase(m_ws + "main");
        const QStringList scripts = QDir(out).entryList({"*.sql"}, QDir::Files);
        const QStringList archives = QDir(out).entryList({"*.s2w"}, QDir::Files);
        QCOMPARE(scripts.size(), 1);
        QCOMPARE(RunAdminCommand({"import-script", m_ws + "main", out + "/" + scripts[0]}, m_exe), 0);
        QCOMPARE(RunAdminCommand({"import-server", m_ws + "main", out + "/" + archives[0]}, m_exe), 0);
        {
            TScopedConnection c("seal_test", m_ws + "main/velta.db");
            QCOMPARE(TExportKey::Read(c.Db()), TSeal::ReadPublicKeyFile(m_keys + "/centre.pub"));
            // A patient, so that the export carries patient data.
            TDatabase::Exec(c.Db(), "insert into Person(PrnLID, PrnSurName, PrnName, PrnDate, LastUpdate, WstGID) "
                                    "values(1, 'СЕКРЕТОВ', 'ИВАН', '1950-01-02', '2026-12-09 10:00:00', 42)");
        }
        {
            TAppInfo info(TFileLocations::For(m_exe));
            QVERIFY(info.EnsureExportTableSection());
            info.CheckAliases();
            info.SetMainDBPath(m_ws + "main/");
            info.SetPolyDBPath(books + "poly/");
            info.SetImportDBPath(m_ws);
            info.SetExportDBPath(m_ws);
            info.SaveLocations();
        }
        QDir().mkpath(m_ws + "export");
        m_sealed = Export(1);
        QVERIFY(!m_sealed.isEmpty());
        QVERIFY(TArchiver::ReadWholeComment(m_sealed).contains("\nVELTA-SEALED 1 "));

        QCOMPARE(RunAdminCommand({"centre-key", m_ws + "main", "--remove"}, m_exe), 0);
        m_plain = Export(2);
        QVERIFY(!m_plain.isEmpty());
        QVERIFY(!TArchiver::ReadWholeComment(m_plain).contains("VELTA-SEALED"));
    }

    // Each way of receiving the sealed export wrongly is refused, naming the file and the
    // reason, and changes nothing.
    void refusedSealedArchives_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("without the key")
            << "nokey" << U("архив зашифрован для центра, а секретный ключ центра не указан (--key ФАЙЛ)");
        QTest::newRow("another key") << "otherkey" << U("Архив зашифрован для другого ключа центра (");
        QTest::newRow("one byte of the file changed") << "byte" << U("не принят");
        QTest::newRow("one byte of an entry changed")
            << "flip" << U("Файл \"Person.db\" изменён после шифрования или повреждён");
        QTest::newRow("a plain entry put in")
            << "plain" << U("Файл \"Person.db\" в зашифрованном архиве не зашифрован");
        QTest::newRow("another workstation written in") << "comment" << U("изменён после шифрования или повреждён");
        QTest::newRow("the seal marker dropped") << "nomarker" << U("не принят");
    }
    void refusedSealedArchives()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString archive = dir.filePath(QFileInfo(m_sealed).fileName());
        QString keyFile = m_keys + "/centre.key";
        if (kind == "flip" || kind == "plain" || kind == "comment" || kind == "nomarker") {
            Tamper(m_sealed, archive, kind);
        } else {
            QVERIFY(QFile::copy(m_sealed, archive));
            if (kind == "byte") {
                // One byte inside the first sealed entry of the file as it lies on the disk.
                QFile f(archive);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QByteArray bytes = f.readAll();
                const qsizetype at = bytes.indexOf(TSeal::Magic()) + 300;
                bytes[at] = char(bytes[at] ^ 0x10);
                f.seek(0);
                f.write(bytes);
            }
        }
        if (kind == "otherkey") {
            keyFile = dir.filePath("other.key");
            QCOMPARE(Centre({"keygen", dir.filePath("other.pub"), keyFile}).code, 0);
        }
        TPgConnection db(m_conninfo);
        const QStringList before = Snapshot(db);
        QStringList args{"receive", m_conninfo};
        if (kind != "nokey")
            args << "--key" << keyFile;
        const TRun r = Centre(args << archive);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QFileInfo(archive).fileName() + U(" не принят")) && r.err.contains(reason),
                 qPrintable(r.err));
        QCOMPARE(Snapshot(db), before);
    }

    // With the key the sealed export is received, its rows as the workstation holds them;
    // status tells sealed from unsealed, and the centre can refuse the unsealed.
    void sealedReceivedUnsealedMarkedOrRefused()
    {
        TPgConnection db(m_conninfo);
        // The key folder that keygen wrote stands for its secret key.
        TRun r = Centre({"receive", m_conninfo, "--key", m_keys, "--require-sealed", m_sealed});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(U("Принят зашифрованный файл")), qPrintable(r.out));
        QCOMPARE(db.Exec("select PrnSurName from Person where RgnWst = 42 and PrnLID = 1").Scalar().toString(),
                 U("СЕКРЕТОВ"));
        QCOMPARE(db.Exec("select Sealed from CentreArchive where WstGID = 42").Scalar().toString(), QString("t"));
        r = Centre({"status", m_conninfo});
        QVERIFY2(r.out.contains(U("последняя выгрузка зашифрована для центра")), qPrintable(r.out));

        const QStringList before = Snapshot(db);
        r = Centre({"receive", m_conninfo, "--key", m_keys + "/centre.key", "--require-sealed", m_plain});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(U("архив не зашифрован, а центр принимает только зашифрованные архивы")),
                 qPrintable(r.err));
        QCOMPARE(Snapshot(db), before);

        r = Centre({"receive", m_conninfo, m_plain});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(U("Принят незашифрованный файл")));
        r = Centre({"status", m_conninfo});
        QVERIFY2(r.out.contains(U("НЕ ЗАШИФРОВАНА: последняя выгрузка пришла незашифрованной"))
                     && r.out.contains(U("незашифрованных выгрузок: 1 из 2")),
                 qPrintable(r.out));
    }
};

VELTA_TEST_MAIN(TestCentreSeal)
#include "test_centre_seal.moc"
