// The regional centre's receiving on a private PostgreSQL server, beside PostgreSQL's own
// COPY of the same rows into the same tables in one transaction:
//   receive of one export of 100,000 patients with their addresses and 200,000 documents
//     (100,000 sheets, 100,000 cards, two diagnoses each) into an empty region;
//   the same rows by COPY ... FROM STDIN, their text prepared beforehand;
//   receiving the same archive a second time (nothing new);
//   a later export holding the same rows again (every row goes through the staging tables and
//     the LastUpdate rule; nothing replaces what is there).
#include "PgTestServer.h"
#include "base/Unit_Clock.h"
#include "centre/Unit_CentreReceive.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"
#include "data/Unit_Database.h"
#include "data/Unit_Schema.h"
#include "exchange/Unit_Archive.h"
#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sqlite3.h>
#include "BenchMain.h"
#include <memory>

namespace {
constexpr int kPatients = 100000;
constexpr int kSheets = 100000; // and as many cards: 200,000 documents

// The rows of each table, made by SQL in the table files themselves.
struct TFill {
    // columns and select must pair up one for one. select is evaluated for each i from 1 to rows,
    // and the same i supplies the row's key.
    const char* table;
    const char* columns;
    const char* select;
    int rows;
};
const TFill kFills[] = {
    {"Person",
     "PrnLID, PrnSurName, PrnName, PrnOtch, PrnSex, PrnDate, PrnPhone, AreaLID, PosLID, AdrLID, paspor, kod, CrDate, "
     "LastUpdate, WstGID, UserGID",
     "i, 'ИВАНОВ' || (i % 97), 'ПЕТР', 'ПЕТРОВИЧ', i % 2, date('1950-01-01', '+' || (i % 20000) || ' days'), '80172' "
     "|| i, 1 + i % 12, 1 + i % 12, i, 100000 + i, 500000 + i, '2026-01-01 10:00:00', '2026-12-01 10:00:00', 3, 2",
     kPatients},
    {"Address", "AdrLID, AdrHousNum, AdrRoomNum, CityLID, StrLID, CrDate, LastUpdate, UserGID, WstGID",
     "i, 1 + i % 120, 1 + i % 200, 1 + i % 3, 1 + i % 30, '2026-01-01 10:00:00', '2026-12-01 10:00:00', 2, 3",
     kPatients},
    {"Document", "DocLID, DocDate, DocNumber, DtpGID, PrnLID, CrDate, LastUpdate, WstGID, UserGID",
     "i, date('2025-01-01', '+' || (i % 700) || ' days'), i, 1 + (i > 100000), 1 + i % 100000, '2026-01-01 10:00:00', "
     "'2026-12-01 10:00:00', 3, 2",
     2 * kSheets},
    {"PrimaryInspection",
     "DocLID, PinNumber, PinInsDate, ObjCAD, ObjDAD, ObjGrowth, ObjMass, IndexKetle, CmpGiddine, CmpNoise, Smoking, "
     "AlsBlChol, Dispanser, MprGID1, MprDose1, CrDate, LastUpdate, WstGID, UserGID",
     "i, i, '2026-03-01 09:00:00', 120 + i % 60, 70 + i % 30, 150 + i % 40, 50 + i % 60, 22.5, i % 2, 0, i % 3, 5.2, "
     "0, 1 + i % 16, 10, '2026-01-01 10:00:00', '2026-12-01 10:00:00', 3, 2",
     kSheets},
    {"ScriningCard",
     "DocLID, CardNumber, CardDate, Hyper, ADHi, Diabet, Preparat, Smoking, Rost, Massa, IndexKetle, AD1Hi, AD1Low, "
     "AD2Hi, AD2Low, Puls, Holest, Dispanser, CrDate, LastUpdate, WstGID, UserGID",
     "100000 + i, i, '2026-03-01', i % 3, i % 2, 0, 1, i % 3, 170.5, 80.25, 27.6, 130, 85, 128, 84, 72, 5.4, 0, "
     "'2026-01-01 10:00:00', '2026-12-01 10:00:00', 3, 2",
     kSheets},
    {"PrimDiag", "DiagGID, DocLID, DiagType, CrDate, LastUpdate, WstGID, UserGID",
     "1 + i % 18, 1 + (i - 1) / 2, i % 2, '2026-01-01 10:00:00', '2026-12-01 10:00:00', 3, 2", 2 * kSheets},
    {"MapDiag", "DiagGID, DocLID, DiagType, CrDate, LastUpdate, WstGID, UserGID",
     "1 + i % 18, 100000 + 1 + (i - 1) / 2, i % 2, '2026-01-01 10:00:00', '2026-12-01 10:00:00', 3, 2", 2 * kSheets},
};

// A table file's rows as COPY text with the workstation number in front.
QByteArray CopyText(const QString& file, const TTableDef& t)
{
    // Reads the file through sqlite3 directly, read-only. Each row becomes one line: "3", then a
    // tab before each of the table's columns, then a newline. NULL is written as \N; any other
    // value goes through AppendCopyText as its text bytes.
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    // select * returns the columns in the order CreateStatement gave them. So column i lines up
    // with t.columns[i], and with the column list PlainCopy builds from the same definition.
    const QByteArray sql = QString("select * from %1").arg(QLatin1String(t.name)).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    QByteArray out;
    const int n = int(t.columns.size());
    while (sqlite3_step(s) == SQLITE_ROW) {
        // The RgnWst value: workstation 3, as in the WstGID the fills write and the 000003 of the
        // archive names.
        out += "3";
        for (int i = 0; i < n; ++i) {
            out += '\t';
            if (sqlite3_column_type(s, i) == SQLITE_NULL)
                out += "\\N";
            else
                TPgConnection::AppendCopyText(out, reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                              sqlite3_column_bytes(s, i));
        }
        out += '\n';
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// Made once through Bench(). dir holds two identical workstation folders and their two archives.
// copyText is prepared here so that the PlainCopy benchmark times only the COPY.
struct TCentreBench {
    QTemporaryDir dir;
    TPgTestServer server;
    QString archive, later;
    std::vector<std::pair<const TTableDef*, QByteArray>> copyText;
    // Numbers the databases NewDatabase creates, so each call gets a fresh name: bench1, bench2,
    // and so on.
    int databases = 0;

    TCentreBench()
    {
        const QString work = dir.path() + "/ws_20261210100000";
        QDir().mkpath(work);
        for (const TFill& f : kFills) {
            const TTableDef& t = *TSchema::Table(QLatin1String(f.table));
            const QString file = work + "/" + f.table + ".db";
            {
                // With no journal and one transaction, the fill is a single write. The braces
                // close the connection before CopyText opens the file read-only.
                TScopedConnection c("velta_bench_centre", file, TDatabase::Create);
                TDatabase::Exec(c.Db(), "pragma journal_mode=OFF");
                TDatabase::Transaction(c.Db());
                TDatabase::Exec(c.Db(), TSchema::CreateStatement(t));
                // The recursive CTE yields i = 1..rows; for Document that is 1..200000, each
                // passed through the table's select.
                TDatabase::Exec(
                    c.Db(), QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                    "insert into %2 (%3) select %4 from n")
                                .arg(f.rows)
                                .arg(QLatin1String(f.table), QLatin1String(f.columns), QString::fromUtf8(f.select)));
                TDatabase::Commit(c.Db());
            }
            // Kept in kFills order, so PlainCopy loads Person first and the diagnoses last.
            copyText.emplace_back(&t, CopyText(file, t));
        }
        const QString copy = dir.path() + "/ws_20261211100000";
        QDir().mkpath(copy);
        // A byte-for-byte copy, so the later archive holds exactly the rows of the first.
        for (const QString& f : QDir(work).entryList(QDir::Files))
            QFile::copy(work + "/" + f, copy + "/" + f);
        // The second archive's window starts at 20261210100000, the moment the first one's ends.
        // Both are read back from dir under the names stored below.
        TArchiver::Archive(work, "000003_18991230000000_20261210100000_от БЕНЧ", "bench.w2s");
        TArchiver::Archive(copy, "000003_20261210100000_20261211100000_от БЕНЧ", "later.w2s");
        archive = dir.path() + "/bench.w2s";
        later = dir.path() + "/later.w2s";
    }

    // Each call creates an empty database with the centre schema. The schema connection closes at
    // return, and callers open their own from the returned connection string.
    QString NewDatabase()
    {
        const QString conninfo = server.CreateDatabase(QString("bench%1").arg(++databases));
        TPgConnection db(conninfo);
        TCentreSchema::Create(db);
        return conninfo;
    }
};

TCentreBench& Bench()
{
    static TCentreBench bench;
    return bench;
}

void BM_Receive300000Rows(benchmark::State& state)
{
    TCentreBench& b = Bench();
    for (auto _ : state) {
        // Creating the database and schema stays out of the timing; only Receive is measured, each
        // time into an empty region.
        state.PauseTiming();
        TPgConnection db(b.NewDatabase());
        state.ResumeTiming();
        TCentreReceiver(db).Receive(b.archive, TClock::Now());
    }
}
BENCHMARK(BM_Receive300000Rows)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Receive300000Rows_PlainCopy(benchmark::State& state)
{
    TCentreBench& b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        TPgConnection db(b.NewDatabase());
        state.ResumeTiming();
        // One transaction over all seven tables. The column list, RgnWst then the schema columns,
        // matches the line layout CopyText wrote, and each table's whole text goes in a single
        // CopyLine.
        TPgTransaction t(db);
        for (const auto& [table, text] : b.copyText) {
            QStringList cols{"RgnWst"};
            for (const TColumnDef& c : table->columns)
                cols << QLatin1String(c.name);
            db.CopyBegin(QLatin1String(table->name), cols);
            db.CopyLine(text);
            db.CopyEnd();
        }
        t.Commit();
    }
}
BENCHMARK(BM_Receive300000Rows_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReceiveSameArchiveAgain(benchmark::State& state)
{
    TCentreBench& b = Bench();
    TPgConnection db(b.NewDatabase());
    // The first receive happens before the loop and is untimed. Each timed receive must then
    // report AlreadyReceived, or the run is marked with an error.
    TCentreReceiver(db).Receive(b.archive, TClock::Now());
    for (auto _ : state)
        if (!TCentreReceiver(db).Receive(b.archive, TClock::Now()).AlreadyReceived)
            state.SkipWithError("received twice");
}
BENCHMARK(BM_ReceiveSameArchiveAgain)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_ReceiveLaterExportOfTheSameRows(benchmark::State& state)
{
    TCentreBench& b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        TPgConnection db(b.NewDatabase());
        // The first archive is received untimed, so only the second, identical export is measured
        // against a full region.
        TCentreReceiver(db).Receive(b.archive, TClock::Now());
        state.ResumeTiming();
        TCentreReceiver(db).Receive(b.later, TClock::Now());
    }
}
BENCHMARK(BM_ReceiveLaterExportOfTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

// QCoreApplication is enough here: nothing in this file opens a window.
VELTA_BENCH_MAIN(QCoreApplication)
