// The exchange on large tables, each beside a plain SQLite baseline of the same rows:
//   export of 200,000 changed rows (100,000 patients and their addresses) with the archive,
//     beside copying the same rows into the same table files with one INSERT ... SELECT each;
//   import of a server archive with a 100,000-row reference book, beside replacing the table
//     from the same table file with one DELETE and one INSERT ... SELECT.
#include "base/Unit_Clock.h"
#include "base/Unit_AppInfo.h"
#include "data/Unit_Database.h"
#include "data/Unit_DbfWriter.h"
#include "data/Unit_Schema.h"
#include "exchange/RplExport.h"
#include "exchange/RplImport.h"
#include "exchange/Unit_Archive.h"
#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "BenchExportRows.h"
#include "BenchMain.h"
#include <memory>

namespace {
constexpr int kPatients = 100000;
constexpr int kMedicines = 100000;

// The shared export workstation, with 100,000 patients and one extra baseline folder for the plain
// SQLite copies.
struct TExchangeBench : TBenchExportWorkstation {
    TExchangeBench() : TBenchExportWorkstation(kPatients, {"baseline"}) {}
    // Clearing WstRplDate makes the next export see every row as changed again. The connection
    // opens and closes within the call.
    void ResetLastExport()
    {
        TScopedConnection c("bench_reset", info->MainDatabaseFile());
        TDatabase::Exec(c.Db(), "update Workstation set WstRplDate = null");
    }
};

TExchangeBench& Bench()
{
    static TExchangeBench b;
    return b;
}

void BM_Export200000Rows(benchmark::State& state)
{
    TExchangeBench& b = Bench();
    // Set before the loop so the export's start question reaches TLastExportWindow. Reset
    // afterwards so the static fixture's window is not left registered.
    SetReplicator(&b.window);
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed: the last-export date is cleared and the export folder emptied, so each
        // iteration writes the same 200,000 rows into an empty folder.
        b.ResetLastExport();
        QDir(b.info->ExportDBPath()).removeRecursively();
        QDir().mkpath(b.info->ExportDBPath());
        state.ResumeTiming();
        auto op = TRplThread::Create<TExWorkstationToServer>(true, *b.info);
        op->RunHere();
        // A failed export marks the run with the operation's own error text.
        if (op->Result() != TRplWindow::ResultOK)
            state.SkipWithError(op->LastError().toUtf8().constData());
    }
    SetReplicator(nullptr);
}
BENCHMARK(BM_Export200000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Export200000Rows_PlainSQLite(benchmark::State& state)
{
    TExchangeBench& b = Bench();
    const QString out = b.dir.path() + "/baseline/";
    for (auto _ : state) {
        TScopedConnection c("bench_plain", b.info->MainDatabaseFile());
        for (const char* table : {"Person", "Address"}) {
            const QString file = out + table + ".db";
            // CREATE TABLE fails if the table already exists, so each iteration starts from a
            // missing file.
            QFile::remove(file);
            QSqlQuery q(c.Db());
            TDatabase::Exec(q, QString("attach database '%1' as x").arg(file));
            // Every row's LastUpdate is 2026-06-01, so this copies all of them, like the export.
            TDatabase::Exec(
                q, QString("create table x.%1 as select * from main.%1 where LastUpdate > '1899-12-30 00:00:00'")
                       .arg(table));
            TDatabase::Exec(q, "detach database x");
        }
    }
}
BENCHMARK(BM_Export200000Rows_PlainSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);

// A server archive with MedPreparat of 100,000 rows, made once.
QString ServerArchive()
{
    // Cached after the first call. Later calls return the path without rebuilding the table or the
    // archive.
    static QString archive;
    if (!archive.isEmpty())
        return archive;
    TExchangeBench& b = Bench();
    const QString folder = b.dir.path() + "/server";
    QDir().mkpath(folder);
    {
        TScopedConnection c("bench_server", folder + "/MedPreparat.db", TDatabase::Create);
        QSqlDatabase& db = c.Db();
        TDatabase::Exec(db, TSchema::CreateStatement(*TSchema::Table("MedPreparat")));
        TDatabase::Transaction(db);
        QSqlQuery q(db);
        TDatabase::Prepare(q, "insert into MedPreparat(MprGID, MprName1, MprDose, MprDoseDay, MpgGID, LastUpdate) "
                              "values(?, ?, 2.5, 2, 1, '2026-01-01 00:00:00')");
        for (int i = 1; i <= kMedicines; ++i) {
            q.bindValue(0, i);
            q.bindValue(1, QString("ПРЕПАРАТ %1").arg(i));
            TDatabase::Exec(q);
        }
        TDatabase::Commit(db);
        TDatabase::Exec(db, "pragma journal_mode=DELETE");
    }
    // A copy outside the archived folder, which the plain baseline attaches.
    QFile::copy(folder + "/MedPreparat.db", b.dir.path() + "/MedPreparat.db");
    TArchiver::Archive(folder, "000001_20261201000000", "ref.s2w");
    archive = b.dir.path() + "/ref.s2w";
    return archive;
}

void BM_ServerImport100000Rows(benchmark::State& state)
{
    TExchangeBench& b = Bench();
    const QString archive = ServerArchive();
    SetReplicator(&b.window);
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed: a fresh copy of the archive goes into the import folder, and any velta_*.db
        // file in the main folder is removed before the import starts.
        const QString file = b.info->ImportDBPath() + "ref.s2w";
        QFile::remove(file);
        QFile::copy(archive, file);
        for (const QFileInfo& f : QDir(b.info->MainDBPath()).entryInfoList({"velta_*.db"}))
            QFile::remove(f.absoluteFilePath());
        state.ResumeTiming();
        auto op = TRplThread::Create<TImServerToWorkstation>(true, *b.info);
        op->SetFileName(file);
        op->RunHere();
        if (op->Result() != TRplWindow::ResultOK)
            state.SkipWithError(op->LastError().toUtf8().constData());
    }
    SetReplicator(nullptr);
}
BENCHMARK(BM_ServerImport100000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ServerImport100000Rows_PlainSQLite(benchmark::State& state)
{
    TExchangeBench& b = Bench();
    // Called only so that the table file exists.
    ServerArchive();
    const QString tableFile = b.dir.path() + "/MedPreparat.db";
    for (auto _ : state) {
        TScopedConnection c("bench_plain", b.info->MainDatabaseFile());
        QSqlQuery q(c.Db());
        // ATTACH cannot run inside an SQLite transaction, so it comes before it and DETACH after
        // the commit.
        TDatabase::Exec(q, QString("attach database '%1' as x").arg(tableFile));
        TDatabase::Transaction(c.Db());
        TDatabase::Exec(q, "delete from main.MedPreparat");
        TDatabase::Exec(q, "insert into main.MedPreparat select * from x.MedPreparat");
        TDatabase::Commit(c.Db());
        TDatabase::Exec(q, "detach database x");
    }
}
BENCHMARK(BM_ServerImport100000Rows_PlainSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

VELTA_BENCH_MAIN(QCoreApplication)
