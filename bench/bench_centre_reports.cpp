// The centre's reports on a region of 1,000,000 patients and 2,000,000 documents (sheets and
// cards) over 20 polyclinics of two workstations each, in a private PostgreSQL server: each
// of the wizard's nine choices for the whole region and the region's comparison page, beside
// a plain count(*) of the period's documents in the same run as the baseline. The region is
// written with COPY, every workstation numbering its patients and documents from 1.
//
// VELTA_BENCH_PATIENTS scales the region (documents twice the patients). VELTA_BENCH_CENTRE_DB,
// a libpq connection string, runs the reports on that database instead of a private server:
// the region is written there when it holds no regional schema yet and reused as it is
// otherwise, so that plans can be studied in psql between runs.
#include "PgTestServer.h"
#include "base/Unit_Clock.h"
#include "reports/Unit_ReportTable.h"
#include "reports/Unit_RegionReport.h"
#include "centre/Unit_CentreReportDb.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"
#include "reports/Unit_ReportBase.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <QThread>
#include "BenchMain.h"
#include <cstdio>
#include <memory>

namespace {
constexpr int kHospitals = 20;
constexpr int kWorkstations = 40;
const int kPatients = [] {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELTA_BENCH_PATIENTS", &ok);
    return ok && n >= kWorkstations ? n : 1000000;
}();
const int kDocuments = 2 * kPatients;
const QDate kFrom(2025, 6, 1), kTo(2026, 6, 1);

void Generate(TPgConnection& db)
{
    QRandomGenerator rnd(2026);
    const int perWst = kPatients / kWorkstations;
    const int docsPerWst = kDocuments / kWorkstations;
    const QDate today(2026, 12, 10), first(2025, 1, 1);
    const int span = int(first.daysTo(today));
    TPgTransaction t(db);
    for (int h = 1; h <= kHospitals; ++h)
        db.Exec("insert into Hospital(RgnWst, HspGID, MU) values (0, $1, $2)", {h, QString("ПОЛИКЛИНИКА №%1").arg(h)});
    for (int w = 1; w <= kWorkstations; ++w)
        db.Exec("insert into CentreWorkstation(WstGID, WstName, HspGID) values ($1, $2, $3)",
                {w, QString("КАБИНЕТ %1").arg(w), 1 + (w - 1) % kHospitals});
    db.CopyBegin("City", {"RgnWst", "CityLID", "CityName"});
    for (int w = 1; w <= kWorkstations; ++w)
        for (int c = 1; c <= 3; ++c)
            db.CopyRow({w, c, QStringList{"ГОРОДСК", "ЗАРЕЧЬЕ", "ДАЛЬНИЙ"}[c - 1]});
    db.CopyEnd();
    db.CopyBegin("Street", {"RgnWst", "StrLID", "StrName", "CityLID"});
    for (int w = 1; w <= kWorkstations; ++w)
        for (int c = 1; c <= 3; ++c)
            db.CopyRow({w, c, QString("УЛ. %1").arg(c), c});
    db.CopyEnd();
    db.CopyBegin("RegistrationArea", {"RgnWst", "AreaLID", "AreaCode", "HspGID"});
    for (int w = 1; w <= kWorkstations; ++w)
        for (int a = 1; a <= 20; ++a)
            db.CopyRow({w, a, a == 20 ? QVariant() : QVariant(QString::number(a)), 1 + (w - 1) % kHospitals});
    db.CopyEnd();
    db.CopyBegin("Address", {"RgnWst", "AdrLID", "AdrHousNum", "AdrRoomNum", "CityLID", "StrLID"});
    for (int w = 1; w <= kWorkstations; ++w)
        for (int i = 1; i <= perWst; ++i) {
            const int city = 1 + int(rnd.bounded(3));
            db.CopyRow({w, i, QString::number(1 + rnd.bounded(90)), QString::number(rnd.bounded(200)), city, city});
        }
    db.CopyEnd();
    db.CopyBegin("Person",
                 {"RgnWst", "PrnLID", "PrnSurName", "PrnName", "PrnOtch", "PrnSex", "PrnDate", "AreaLID", "AdrLID"});
    for (int w = 1; w <= kWorkstations; ++w)
        for (int i = 1; i <= perWst; ++i)
            db.CopyRow({w, i, QString("ФАМИЛИЯ%1").arg(rnd.bounded(50000)), "ИВАН", "ИВАНОВИЧ", int(rnd.bounded(2)),
                        today.addDays(-int(3650 + rnd.bounded(80 * 365))).toString("yyyy-MM-dd"),
                        1 + int(rnd.bounded(20)), i});
    db.CopyEnd();
    // Documents: either kind at random; each patient's documents spread over two years.
    std::vector<qint8> kind(static_cast<size_t>(kDocuments));
    std::vector<qint16> day(static_cast<size_t>(kDocuments));
    db.CopyBegin("Document", {"RgnWst", "DocLID", "DocDate", "DtpGID", "PrnLID"});
    for (int w = 1; w <= kWorkstations; ++w)
        for (int d = 1; d <= docsPerWst; ++d) {
            const size_t at = size_t(w - 1) * size_t(docsPerWst) + size_t(d - 1);
            kind[at] = qint8(1 + rnd.bounded(2));
            day[at] = qint16(rnd.bounded(span));
            db.CopyRow(
                {w, d, first.addDays(day[at]).toString("yyyy-MM-dd"), int(kind[at]), 1 + int(rnd.bounded(perWst))});
        }
    db.CopyEnd();
    const QStringList sheet{"RgnWst",  "DocLID",  "ObjCAD",     "ObjDAD",    "PinPrepAD", "Dispanser",
                            "Smoking", "Spirits", "IndexKetle", "AlsBlChol", "AlsBlGluk", "CrDate"};
    const QStringList card{"RgnWst",  "DocLID",  "ADSredHi",   "ADSredLow", "Preparat",  "Dispanser",
                           "Smoking", "AlkWine", "IndexKetle", "Holest",    "BloodGluk", "CrDate"};
    for (int k : {1, 2}) {
        db.CopyBegin(k == 1 ? "PrimaryInspection" : "ScriningCard", k == 1 ? sheet : card);
        for (int w = 1; w <= kWorkstations; ++w)
            for (int d = 1; d <= docsPerWst; ++d) {
                const size_t at = size_t(w - 1) * size_t(docsPerWst) + size_t(d - 1);
                if (kind[at] != k)
                    continue;
                db.CopyRow({w, d, 100 + int(rnd.bounded(100)), 60 + int(rnd.bounded(60)), int(rnd.bounded(2)),
                            int(rnd.bounded(3)), int(rnd.bounded(2)), int(rnd.bounded(3)), 17 + rnd.bounded(200) / 10.0,
                            3.5 + rnd.bounded(50) / 10.0, 4 + rnd.bounded(40) / 10.0,
                            first.addDays(day[at]).toString("yyyy-MM-dd") + " 09:00:00"});
            }
        db.CopyEnd();
    }
    db.CopyBegin("PrimDiag", {"RgnWst", "DiagGID", "DocLID", "DiagType"});
    for (int w = 1; w <= kWorkstations; ++w)
        for (int d = 1; d <= docsPerWst; d += 3)
            db.CopyRow({w, 9, d, 1});
    db.CopyEnd();
    t.Commit();
    // The state autovacuum leaves a received region in: statistics, and the visibility map
    // that lets an index answer without the table's rows. A vacuum right after the load may
    // find the server's own analysis of the new tables still looking at them, and leave the
    // pages unmarked: it is repeated until the documents' pages are.
    for (int i = 0; i < 20; ++i) {
        db.Exec("vacuum analyze");
        if (db.Exec("select relallvisible >= relpages from pg_class where relname = 'document'").Scalar().toString()
            == "t")
            break;
        QThread::msleep(500);
    }
}

struct TRegion {
    std::unique_ptr<TPgTestServer> server;
    std::unique_ptr<TPgConnection> db;
    TRegion()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        TClock::SetFixed(QDateTime(QDate(2026, 12, 10), QTime(10, 0)));
        const QString given = qEnvironmentVariable("VELTA_BENCH_CENTRE_DB");
        if (given.isEmpty()) {
            server = std::make_unique<TPgTestServer>();
            if (!server->IsRunning())
                qFatal("%s", qPrintable(server->Error()));
            db = std::make_unique<TPgConnection>(server->CreateDatabase("region"));
        } else {
            db = std::make_unique<TPgConnection>(given);
        }
        // What a regional server with two cores, as this machine, is set to: one parallel
        // worker beside each statement's own process.
        db->Exec("set max_parallel_workers_per_gather = 1");
        if (!given.isEmpty() && TCentreSchema::Exists(*db)) {
            std::fprintf(stderr, "region reused as it is\n");
            return;
        }
        TCentreSchema::Create(*db);
        QElapsedTimer t;
        t.start();
        Generate(*db);
        std::fprintf(stderr, "region written in %.1f s\n", double(t.elapsed()) / 1000.0);
    }
};

TRegion& Region()
{
    static TRegion r;
    return r;
}

// With VELTA_BENCH_EXPLAIN set, every statement's plan as the server ran it goes to stderr.
class TExplainingDb : public TCentreReportDb {
public:
    using TCentreReportDb::TCentreReportDb;
    std::vector<QSqlRecord> Select(const QString& sql, const QVariantMap& bindings) override
    {
        if (qEnvironmentVariableIsSet("VELTA_BENCH_EXPLAIN")) {
            QVariantList values;
            const QString text = Numbered(sql, bindings, values);
            TPgConnection& db = *Region().db;
            TPgTransaction t(db);
            for (const QString& set : StatementSettings())
                db.Exec(set);
            const TPgResult plan = db.Exec("explain (analyze, buffers) " + text, values);
            std::fprintf(stderr, "%s\n", qPrintable(text));
            QStringList shown;
            for (const QVariant& v : values)
                shown << (v.isNull() ? QStringLiteral("null") : "'" + v.toString() + "'");
            std::fprintf(stderr, "-- values: %s\n", qPrintable(shown.join(", ")));
            for (int i = 0; i < plan.Rows(); ++i)
                std::fprintf(stderr, "%s\n", qPrintable(plan.Value(i, 0).toString()));
        }
        return TCentreReportDb::Select(sql, bindings);
    }
};

std::shared_ptr<TReportDb> Source()
{
    return std::make_shared<TExplainingDb>(*Region().db, QList<int>());
}

QStringList Params(int choice)
{
    return QStringList{"*", "0", "1-100", ShortDateText(kFrom), ShortDateText(kTo), "10", "70", "2"}
           + ChoiceItems(choice, 1);
}

// The baseline: every document of the period counted in one scan.
void BM_CountPeriodDocuments(benchmark::State& state)
{
    TPgConnection& db = *Region().db;
    for (auto _ : state) {
        const TPgResult r = db.Exec("select count(*) from Document where DocDate >= $1 and DocDate <= $2",
                                    {kFrom.toString("yyyy-MM-dd"), kTo.toString("yyyy-MM-dd")});
        state.counters["documents"] = r.Scalar().toDouble();
    }
}
BENCHMARK(BM_CountPeriodDocuments)->Unit(benchmark::kMillisecond);

void BM_RegionChoice(benchmark::State& state)
{
    const int choice = int(state.range(0));
    auto source = Source();
    int rows = 0;
    for (auto _ : state) {
        std::unique_ptr<TReport> r = CreateReport(choice, source, Params(choice), 2);
        r->Build();
        rows = int(r->Table().rows.size()) - 1;
        benchmark::DoNotOptimize(r);
    }
    state.counters["printed_rows"] = rows;
}
BENCHMARK(BM_RegionChoice)->DenseRange(1, 9)->Unit(benchmark::kMillisecond);

void BM_RegionPage(benchmark::State& state)
{
    auto source = Source();
    for (auto _ : state) {
        TRegionReport r(source, Params(3), 2, nullptr);
        r.Build();
        state.counters["examined"] = r.Total();
    }
}
BENCHMARK(BM_RegionPage)->Unit(benchmark::kMillisecond);

} // namespace

VELTA_BENCH_MAIN(QGuiApplication)
