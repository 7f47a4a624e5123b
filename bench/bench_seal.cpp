// What sealing costs, in one run on the same 200,000 rows (100,000 patients and their
// addresses):
//   the export without the centre's key, beside the same export sealed for the centre;
//   reading the archive back into table files (extraction), beside extraction and opening
//     of the sealed archive with the centre's secret key;
//   the centre's receive of each archive into a fresh regional database on a private
//     PostgreSQL server (started by the benchmark, as the tests start theirs).
#include "PgTestServer.h"
#include "base/Unit_AppInfo.h"
#include "centre/Unit_CentreReceive.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"
#include "data/Unit_Database.h"
#include "data/Unit_DbfWriter.h"
#include "data/Unit_Schema.h"
#include "exchange/RplExport.h"
#include "exchange/Unit_Archive.h"
#include "exchange/Unit_ExportKey.h"
#include "exchange/Unit_SealedArchive.h"
#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "BenchExportRows.h"
#include "BenchMain.h"
#include <QElapsedTimer>
#include <functional>
#include <memory>

namespace {
constexpr int kPatients = 100000;

qint64 ArchiveBytes(const QString& archive)
{
    qint64 bytes = 0;
    for (const QString& v : TArchiver::Volumes(archive))
        bytes += QFileInfo(v).size();
    return bytes;
}

struct TSealBench : TBenchExportWorkstation {
    TSealKeyPair keys = TSeal::NewKeyPair();
    QString plainArchive, sealedArchive;

    TSealBench() : TBenchExportWorkstation(kPatients, {"archives"}) {}

    void SetKey(bool sealed)
    {
        TScopedConnection c("bench_key", info->MainDatabaseFile());
        if (sealed)
            TExportKey::Write(c.Db(), keys.PublicKey, QDateTime::currentDateTime());
        else
            TExportKey::Remove(c.Db());
        TDatabase::Exec(c.Db(), "update Workstation set WstRplDate = null");
    }

    // One export into an empty export folder; the archive it made.
    QString Export(benchmark::State& state)
    {
        QDir(info->ExportDBPath()).removeRecursively();
        QDir().mkpath(info->ExportDBPath());
        auto op = TRplThread::Create<TExWorkstationToServer>(true, *info);
        op->RunHere();
        if (op->Result() != TRplWindow::ResultOK)
            state.SkipWithError(op->LastError().toUtf8().constData());
        const QStringList made = QDir(info->ExportDBPath()).entryList({"*.w2s"});
        return made.isEmpty() ? QString() : info->ExportDBPath() + made.first();
    }

    // An archive of each kind kept for the reading side.
    void KeepArchives(benchmark::State& state)
    {
        if (!plainArchive.isEmpty())
            return;
        SetReplicator(&window);
        for (bool sealed : {false, true}) {
            SetKey(sealed);
            const QString made = Export(state);
            const QString kept = dir.path() + (sealed ? "/archives/sealed.w2s" : "/archives/plain.w2s");
            const QStringList volumes = TArchiver::Volumes(made);
            for (int n = 1; n <= volumes.size(); ++n)
                QFile::copy(volumes[n - 1], TArchiver::VolumeName(kept, n));
            qInfo("%s archive: %lld bytes in %d volumes", sealed ? "sealed" : "plain", ArchiveBytes(kept),
                  int(volumes.size()));
            (sealed ? sealedArchive : plainArchive) = kept;
        }
        SetReplicator(nullptr);
    }
};

TSealBench& Bench()
{
    static TSealBench b;
    return b;
}

// Plain and sealed runs taken in turn, so that a machine busy with other work weighs on both
// alike; the figures are the mean wall-clock times of each kind and what sealing adds.
void Interleaved(benchmark::State& state, const std::function<void(bool sealed)>& prepare,
                 const std::function<void(bool sealed)>& run)
{
    double plainMs = 0, sealedMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        double pair = 0;
        for (bool sealed : {false, true}) {
            prepare(sealed);
            QElapsedTimer t;
            t.start();
            run(sealed);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            (sealed ? sealedMs : plainMs) += ms;
            pair += ms;
        }
        state.SetIterationTime(pair / 1000.0);
        ++rounds;
    }
    if (rounds == 0)
        return;
    state.counters["plain_ms"] = plainMs / rounds;
    state.counters["sealed_ms"] = sealedMs / rounds;
    state.counters["added_pct"] = plainMs > 0 ? (sealedMs - plainMs) * 100.0 / plainMs : 0;
}

void BM_Export200000Rows_PlainBesideSealed(benchmark::State& state)
{
    TSealBench& b = Bench();
    SetReplicator(&b.window);
    Interleaved(
        state, [&](bool sealed) { b.SetKey(sealed); }, [&](bool) { b.Export(state); });
    SetReplicator(nullptr);
}
BENCHMARK(BM_Export200000Rows_PlainBesideSealed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// What the centre does before its database work: the archive extracted, and opened when sealed.
void BM_Read200000Rows_PlainBesideSealed(benchmark::State& state)
{
    TSealBench& b = Bench();
    b.KeepArchives(state);
    std::unique_ptr<QTemporaryDir> target;
    Interleaved(
        state, [&](bool) { target = std::make_unique<QTemporaryDir>(); },
        [&](bool sealed) {
            const QString archive = sealed ? b.sealedArchive : b.plainArchive;
            if (TArchiver::ExtractArchive(target->path(), archive) != TArchiver::Ok)
                state.SkipWithError("extraction failed");
            else if (sealed)
                TSealedArchive::OpenFolder(target->path(), b.keys, TArchiver::ReadWholeComment(archive));
        });
}
BENCHMARK(BM_Read200000Rows_PlainBesideSealed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

TPgTestServer& Server()
{
    static TPgTestServer server;
    return server;
}

// The centre's receive, each archive into a fresh regional database.
void BM_Receive200000Rows_PlainBesideSealed(benchmark::State& state)
{
    TSealBench& b = Bench();
    b.KeepArchives(state);
    if (!Server().IsRunning()) {
        state.SkipWithError(Server().Error().toUtf8().constData());
        return;
    }
    static int databases = 0;
    std::unique_ptr<TPgConnection> db;
    Interleaved(
        state,
        [&](bool) {
            db.reset();
            db = std::make_unique<TPgConnection>(Server().CreateDatabase(QString("bench%1").arg(++databases)));
            TCentreSchema::Create(*db);
        },
        [&](bool sealed) {
            TCentreReceiver receiver(*db);
            receiver.SetKeys(b.keys);
            try {
                receiver.Receive(sealed ? b.sealedArchive : b.plainArchive, QDateTime::currentDateTime());
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
            }
        });
}
BENCHMARK(BM_Receive200000Rows_PlainBesideSealed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
} // namespace

VELTA_BENCH_MAIN(QCoreApplication)
