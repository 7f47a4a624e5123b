// The registry import as an exchange operation: in its worker thread behind the exchange
// window (log, cancellation, the exchange log), and as velta-admin import-registry, also
// killed in the middle of a large run.
#include "RegistryFixture.h"
#include "TestSupport.h"
#include "ui/Unit_Dialogs.h"
#include "ui/Unit_RegistryEntries.h"
#include "exchange/RplRegistry.h"
#include "exchange/StrConst.h"
#include <QDir>
#include <QFile>
#include <QProcess>

using TestSupport::TWorkstation;
using namespace RegistryFixture;

namespace {

// Records what the replicator sends to its window: the title, the log lines, and the final
// button's result and caption.
class TTestWindow : public TRplWindow {
public:
    QString title, caption;
    QStringList lines;
    int result = -1;
    void SetTitle(const QString& t) override { title = t; }
    void ClearLog() override { lines.clear(); }
    void AddLogLine(const QString& l) override { lines << l; }
    // The caption turning "OK" marks the end of a run, and the tests wait for it.
    void SetButton(int r, const QString& c) override { result = r, caption = c; }
};

struct TReplicatorScope {
    // Makes the window the replicator's target for the test and clears it on leaving, even when a
    // failed QCOMPARE returns early.
    explicit TReplicatorScope(TRplWindow* w) { SetReplicator(w); }
    ~TReplicatorScope() { SetReplicator(nullptr); }
};

// Writes a generated registry of the given size and registers workstation 3, user 9 and polyclinic
// 4. The same values go into the TAppInfo the import uses, so imported rows can be checked for
// WstGID 3 and UserGID 9.
void Prepare(TWorkstation& ws, int patients)
{
    Generate(ws.PolyFolder(), patients, 5, 10, 7);
    SeedCounters(ws.Db());
    ws.Exec("insert into Workstation(WstGID, HspGID) values(3, 4)");
    ws.Exec("insert into Operator(WstGID, UserGID, UserName, UserLevel) values(3, 9, 'ADMIN', 1)");
    TAppInfo& info = ws.Info();
    info.WstGID = 3;
    info.UserGID = 9;
    info.HspGID = 4;
}

void CheckOnlyCompletePatients(TWorkstation& ws)
{
    // The database file must stay sound after a cancel or a kill.
    QCOMPARE(ws.Scalar("pragma integrity_check").toString(), QString("ok"));
    // Each person points at an existing address, and the next check requires each address to
    // belong to some person. A half-written patient fails one of the two.
    QCOMPARE(ws.Scalar("select count(*) from Person where AdrLID is null or AdrLID not in (select AdrLID from Address)")
                 .toInt(),
             0);
    QCOMPARE(
        ws.Scalar(
              "select count(*) from Address where AdrLID not in (select AdrLID from Person where AdrLID is not null)")
            .toInt(),
        0);
    // No registry key is stored twice.
    QCOMPARE(ws.Scalar("select count(*) from Person").toInt(),
             ws.Scalar("select count(distinct paspor) from Person").toInt());
    // The Person counter must equal the highest PrnLID, or 0 on an empty table, so no identifier
    // is handed out twice after a partial run.
    QCOMPARE(ws.Scalar("select AutoIncVal from SysTable where TableName = 'Person'").toInt(),
             ws.Scalar("select coalesce(max(PrnLID), 0) from Person").toInt());
}

QString Admin()
{
    // velta-admin is expected in ../src, relative to the test binary's folder.
    return QCoreApplication::applicationDirPath() + "/../src/velta-admin";
}

} // namespace

class TestRegistryExchange : public QObject {
    Q_OBJECT
private slots:
    void workerThreadRunsTheImport()
    {
        TWorkstation ws;
        Prepare(ws, 25);
        TTestWindow window;
        TReplicatorScope scope(&window);
        // An empty key imports every row, and "0" adds patients without updating present ones, as
        // the import tests show.
        auto op = TRplThread::Create<TImExternalToWorkstation>(false, ws.Info(), QStringList{"", "0"});
        // The title is already set when Create returns, before any waiting.
        QCOMPARE(window.title, U("Импорт внутренних справочников из БД \"Поликлинника\""));
        // Waits up to 20 s for the run to end.
        QTRY_COMPARE_WITH_TIMEOUT(window.caption, QString("OK"), 20000);
        QCOMPARE(window.result, int(TRplWindow::ResultOK));
        QCOMPARE(op->Count(), 25);
        // A count line appears every ten patients, plus one with the final total: 10, 20, 25.
        QCOMPARE(window.lines.filter(RplText::RecordsAddedUpdated),
                 (QStringList{U("10 записей добавлено/обновлено"), U("20 записей добавлено/обновлено"),
                              U("25 записей добавлено/обновлено")}));
        QCOMPARE(window.lines.last(), U("Импорт данных завершен"));
        QCOMPARE(ws.Scalar("select count(*) from Person where WstGID = 3 and UserGID = 9").toInt(), 25);
        // The exchange log holds the same lines, each after its moment.
        QFile log(ws.Root() + "log.txt");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // Each line in log.txt is prefixed with the fixed clock's moment.
        QVERIFY2(text.contains(U("10.12.2026 10:00:00> 25 записей добавлено/обновлено")), qPrintable(text));
        // The operation is released before the database checks run.
        op.reset();
        CheckOnlyCompletePatients(ws);
    }

    void cancelStopsAfterTheCurrentRow()
    {
        TWorkstation ws;
        // Large enough that the run is still going when Terminate arrives.
        Prepare(ws, 20000);
        TTestWindow window;
        TReplicatorScope scope(&window);
        auto op = TRplThread::Create<TImExternalToWorkstation>(false, ws.Info(), QStringList{"", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(window.lines.contains(U("10 записей добавлено/обновлено")), 20000);
        // Asks the worker to stop. The checks below require that no half-written patient remains.
        op->Terminate();
        QTRY_COMPARE_WITH_TIMEOUT(window.caption, QString("OK"), 20000);
        // The button still reads OK, but the result is Cancel.
        QCOMPARE(window.result, int(TRplWindow::ResultCancel));
        QCOMPARE(window.lines.mid(window.lines.size() - 2),
                 (QStringList{RplText::Separator, U("ОШИБКА!!! Прервано пользователем")}));
        const int written = ws.Scalar("select count(*) from Person").toInt();
        // At least the ten already reported, and fewer than all of them.
        QVERIFY(written >= 10 && written < 20000);
        // Count() agrees with the rows actually in the database.
        QCOMPARE(op->Count(), written);
        op.reset();
        CheckOnlyCompletePatients(ws);
    }

    // The single-patient import of the external search: no window, in the calling thread.
    void importOnePatient()
    {
        TWorkstation ws;
        Prepare(ws, 5);
        // Imports one generated row by its key. A second import of the same key finds the patient
        // and adds none.
        QVERIFY(ImportRegistryPatient("100003"));
        QCOMPARE(ws.Scalar("select group_concat(paspor) from Person").toString(), QString("100003"));
        QVERIFY(ImportRegistryPatient("100003"));
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 1);
        TDialogs::ClearAsked();
        // Without the Address counter the next patient fails. The function returns false, the
        // message goes through TDialogs, and the one patient already imported stays.
        ws.Exec("delete from SysTable where TableName = 'Address'");
        QVERIFY(!ImportRegistryPatient("100004"));
        QCOMPARE(TDialogs::LastText(), U("Ошибка при генерации первичного ключа"));
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 1);
    }

    void commandLine()
    {
        TWorkstation ws;
        Prepare(ws, 12);
        QProcess p;
        // The operator is given in lower case while the Operator row holds 'ADMIN'. The persons
        // still get its UserGID 9.
        p.start(Admin(), {"import-registry", ws.MainFolder(), ws.PolyFolder(), "--operator", "admin"});
        QVERIFY(p.waitForFinished(60000));
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(out.filter(RplText::RecordsAddedUpdated),
                 (QStringList{U("10 записей добавлено/обновлено"), U("12 записей добавлено/обновлено")}));
        QVERIFY(out.contains(U("Импорт данных завершен")));
        QCOMPARE(ws.Scalar("select count(*) from Person where UserGID = 9 and WstGID = 3").toInt(), 12);
        // Twelve areas for polyclinic 4 are created, one per patient.
        QCOMPARE(ws.Scalar("select count(*) from RegistrationArea where HspGID = 4").toInt(), 12);

        // A key not in the registry: nothing written, a count of 0, exit 0.
        p.start(Admin(), {"import-registry", ws.MainFolder(), ws.PolyFolder(), "--key", "777"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(U("0 записей добавлено/обновлено")));

        // Updating keeps CrDate; a failure exits non-zero with its message.
        ws.Exec("update Person set PrnSurName = 'X', CrDate = '2020-01-01 00:00:00'");
        p.start(Admin(), {"import-registry", ws.MainFolder(), ws.PolyFolder(), "--update"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(
            ws.Scalar("select count(*) from Person where PrnSurName <> 'X' and CrDate = '2020-01-01 00:00:00'").toInt(),
            12);
        // A missing polyclinic folder exits with code 1 and prints its message on standard error.
        p.start(Admin(), {"import-registry", ws.MainFolder(), ws.Root() + "nowhere"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(U("Папка базы данных поликлиники недоступна")));
    }

    // Two programs import two registries (the same towns and streets, other patients) into one
    // database at once: their batches take turns, and each batch reads again what the other
    // committed, so no identifier is handed out twice and no town or street is added twice.
    void twoImportsIntoOneDatabase()
    {
        TWorkstation ws;
        Prepare(ws, 25000);
        const QString other = ws.Root() + "poly2/";
        QDir().mkpath(other);
        // A second registry of 25000 patients, written to poly2/.
        Generate(other, 25000, 5, 10, 7, 300000);
        QProcess first, second;
        // Count lines go to the null device, so neither process's output piles up unread.
        first.setStandardOutputFile(QProcess::nullDevice());
        second.setStandardOutputFile(QProcess::nullDevice());
        first.start(Admin(), {"import-registry", ws.MainFolder(), ws.PolyFolder()});
        second.start(Admin(), {"import-registry", ws.MainFolder(), other});
        // Both processes run at the same time, each allowed up to three minutes.
        QVERIFY(first.waitForFinished(180000) && second.waitForFinished(180000));
        QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        // 25000 patients come from each registry.
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 50000);
        CheckOnlyCompletePatients(ws);
        // Shared towns, streets and occupations appear once, just as after a single run.
        QCOMPARE(ws.Scalar("select count(*) from City").toInt(), 5);
        QCOMPARE(ws.Scalar("select count(*) from Street").toInt(), 50);
        QCOMPARE(ws.Scalar("select count(*) from Post").toInt(), 7);
    }

    // Killed in the middle of a large run: the database is sound, every patient in it is
    // complete, and a second run finishes the job without duplicates.
    void killedMidRun()
    {
        TWorkstation ws;
        const int patients = 40000;
        Prepare(ws, patients);
        QProcess p;
        p.start(Admin(), {"import-registry", ws.MainFolder(), ws.PolyFolder()});
        QVERIFY(p.waitForStarted());
        QString out;
        // readAllStandardOutput returns only new bytes, so they are gathered in out until the 3000
        // count line appears.
        QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(p.readAllStandardOutput())).contains(U("3000 записей")),
                                 60000);
        p.kill(); // SIGKILL
        QVERIFY(p.waitForFinished());
        // A kill shows as CrashExit, not as an exit code.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        const int written = ws.Scalar("select count(*) from Person").toInt();
        QVERIFY2(written < patients, qPrintable(QString::number(written)));
        CheckOnlyCompletePatients(ws);

        p.setStandardOutputFile(QProcess::nullDevice()); // tens of thousands of count lines
        // The same run again must add only the missing patients, reaching all 40000 without
        // duplicates.
        p.start(Admin(), {"import-registry", ws.MainFolder(), ws.PolyFolder()});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), patients);
        CheckOnlyCompletePatients(ws);
        QCOMPARE(ws.Scalar("select count(*) from City").toInt(), 5);
        QCOMPARE(ws.Scalar("select count(*) from Street").toInt(), 50);
        QCOMPARE(ws.Scalar("select count(*) from Post").toInt(), 7);
    }
};

VELTA_TEST_MAIN(TestRegistryExchange)
#include "test_registry_exchange.moc"
