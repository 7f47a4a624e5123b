// What sealing costs, in one run on the same 200,000 rows (100,000 patients and their
// addresses):
//   the export without the centre's key, beside the same export sealed for the centre;
//   reading the archive back into table files (extraction), beside extraction and opening
//     of the sealed archive with the centre's secret key.
#include "app/Unit_GlobalObjects.h"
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
#include "BenchMain.h"
#include <memory>

namespace {
constexpr int kPatients = 100000;

class TLastExportWindow : public TRplWindow {
public:
    bool AskExportStart(bool& customDate, QDateTime&) override
    {
        customDate = false;
        return true;
    }
};

qint64 ArchiveBytes(const QString& archive)
{
    qint64 bytes = 0;
    for (const QString& v : TArchiver::Volumes(archive))
        bytes += QFileInfo(v).size();
    return bytes;
}

struct TSealBench {
    QTemporaryDir dir;
    std::unique_ptr<TAppInfo> info;
    TLastExportWindow window;
    TSealKeyPair keys = TSeal::NewKeyPair();
    QString plainArchive, sealedArchive;

    TSealBench()
    {
        const QString root = dir.path() + "/";
        for (const char* sub : {"main", "poly", "import", "export", "archives"})
            QDir(root).mkpath(sub);
        {
            TIniFile ini(root + "velta.ini");
            ini.WriteString("Workstation-To-Server Replicated Tables", "Person", QString());
            ini.WriteString("Workstation-To-Server Replicated Tables", "Address", QString());
        }
        TSchema::CreateWorkstationDatabase(root + "main");
        for (const char* name : {"PASPOR.DBF", "S_TOWN.DBF", "S_STREET.DBF", "S_PROF.DBF", "ARH_WORK.DBF"}) {
            TDbfWriter w(root + "poly/" + name, {TDbfWriter::Field{"KOD_PROF", TDbfWriter::Character, 10}});
            w.Close();
        }
        info = std::make_unique<TAppInfo>(root + "velta.ini");
        info->SetMainDBPath(root + "main/");
        info->SetPolyDBPath(root + "poly/");
        info->SetImportDBPath(root + "import/");
        info->SetExportDBPath(root + "export/");
        info->WstGID = 1;
        TScopedConnection c("bench_fill", info->MainDatabaseFile());
        QSqlDatabase& db = c.Db();
        TDatabase::Transaction(db);
        TDatabase::Exec(db, "insert into Workstation(WstGID, WstName) values(1, 'Кабинет 1')");
        QSqlQuery p(db), a(db);
        TDatabase::Prepare(p, "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, PrnSex, PrnDate, AdrLID, paspor, "
                              "CrDate, LastUpdate, WstGID, UserGID) values(?, ?, 'ИВАН', 'ПЕТРОВИЧ', 1, '1950-01-01', ?, ?, "
                              "'2026-01-01 10:00:00', '2026-06-01 10:00:00', 1, 1)");
        TDatabase::Prepare(a, "insert into Address(AdrLID, AdrHousNum, AdrRoomNum, CityLID, StrLID, CrDate, LastUpdate, "
                              "WstGID, UserGID) values(?, '12', '34', 1, 1, '2026-01-01 10:00:00', '2026-06-01 10:00:00', 1, 1)");
        for (int i = 1; i <= kPatients; ++i) {
            p.bindValue(0, i);
            p.bindValue(1, QString("ФАМИЛИЯ%1").arg(i));
            p.bindValue(2, i);
            p.bindValue(3, QString::number(100000 + i));
            TDatabase::Exec(p);
            a.bindValue(0, i);
            TDatabase::Exec(a);
        }
        TDatabase::Commit(db);
    }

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
            qInfo("%s archive: %lld bytes in %d volumes", sealed ? "sealed" : "plain", ArchiveBytes(kept), int(volumes.size()));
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

void ExportBench(benchmark::State& state, bool sealed)
{
    TSealBench& b = Bench();
    SetReplicator(&b.window);
    for (auto _ : state) {
        state.PauseTiming();
        b.SetKey(sealed);
        state.ResumeTiming();
        b.Export(state);
    }
    SetReplicator(nullptr);
}

void BM_Export200000Rows_Plain(benchmark::State& state) { ExportBench(state, false); }
void BM_Export200000Rows_Sealed(benchmark::State& state) { ExportBench(state, true); }
BENCHMARK(BM_Export200000Rows_Plain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Export200000Rows_Sealed)->Unit(benchmark::kMillisecond)->Iterations(5);

void ReadBench(benchmark::State& state, bool sealed)
{
    TSealBench& b = Bench();
    b.KeepArchives(state);
    const QString archive = sealed ? b.sealedArchive : b.plainArchive;
    for (auto _ : state) {
        QTemporaryDir target;
        if (TArchiver::ExtractArchive(target.path(), archive) != TArchiver::Ok) {
            state.SkipWithError("extraction failed");
            break;
        }
        if (sealed)
            TSealedArchive::OpenFolder(target.path(), b.keys, TArchiver::ReadWholeComment(archive));
    }
}

void BM_Read200000Rows_Plain(benchmark::State& state) { ReadBench(state, false); }
void BM_Read200000Rows_Sealed(benchmark::State& state) { ReadBench(state, true); }
BENCHMARK(BM_Read200000Rows_Plain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Read200000Rows_Sealed)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

VELTA_BENCH_MAIN(QCoreApplication)
