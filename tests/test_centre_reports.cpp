// The workstation's reports at the regional centre, on a private PostgreSQL server: a region
// of three workstations (the demo polyclinic and two generated registers whose local
// identifiers overlap) loaded into one regional database; for one workstation's scope every
// report gives the rows the workstation's own database gives; a polyclinic's counts are its
// workstations' counts added; the region's comparison page adds up to reports 3 and 4; and
// the command line writes the same CSV as velta-admin report.
#include "PgTestServer.h"
#include "ReportData.h"
#include "TestSupport.h"
#include "centre/Unit_CentreBooks.h"
#include "centre/Unit_CentreReceive.h"
#include "reports/Unit_ReportTable.h"
#include "reports/Unit_RegionReport.h"
#include "centre/Unit_CentreReportDb.h"
#include "centre/Unit_CentreReportScope.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"
#include "data/Unit_DemoData.h"
#include "exchange/Unit_AdminExchange.h"
#include <QDir>
#include "reports/Unit_SummaryReport.h"
#include "reports/Unit_Report1.h"
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QTest>

using namespace TestSupport;

namespace {

// The register tables a workstation writes, emptied before a generated register goes in.
const char* const kRegister[] = {"PrimDiag", "MapDiag",         "PrimaryInspection", "ScriningCard",
                                 "Document", "Person",          "Address",           "Street",
                                 "City",     "RegistrationArea"};

struct TParams {
    QString name, from, to, city, areas, ageMin, ageMax, sex;
};

QStringList Items(const TParams& p, const QStringList& city, int choice, int source)
{
    QStringList items = city.isEmpty() ? QStringList{"*", "0"} : city;
    items << p.areas << ShortDateText(QDate::fromString(p.from, "yyyy-MM-dd"))
          << ShortDateText(QDate::fromString(p.to, "yyyy-MM-dd")) << p.ageMin << p.ageMax << p.sex;
    return items + ChoiceItems(choice, source);
}

QStringList WorkstationCity(QSqlDatabase& db, const QString& name)
{
    QSqlQuery q(db);
    TDatabase::Prepare(q, "select CityName, CityLID from City where CityName = :n collate UNOCASE order by CityLID");
    q.bindValue(":n", name);
    TDatabase::Exec(q);
    return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString()} : QStringList();
}

std::vector<QStringList> Rows(TReport& r)
{
    return r.Table().rows;
}

QStringList CsvLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts);
}

int RunProgram(const QString& program, const QStringList& args, QString* err = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return -1;
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

} // namespace

class TestCentreReports : public QObject {
    Q_OBJECT
    std::unique_ptr<TPgTestServer> m_server;
    QString m_conninfo;
    std::unique_ptr<TPgConnection> m_pg;
    QTemporaryDir m_dir;
    QSqlDatabase m_db[3]; // workstations 1 (the demo), 2 and 3

    QSqlDatabase WsDb(int wst) { return m_db[wst - 1]; }
    QString WsRoot(int wst) { return m_dir.filePath(QString("ws%1/").arg(wst)); }
    QString WsFolder(int wst) { return WsRoot(wst) + "main"; }

    std::shared_ptr<TCentreReportDb> Centre(const TCentreReportScope& scope)
    {
        return std::make_shared<TCentreReportDb>(*m_pg, scope.workstations);
    }

    static std::vector<TParams> ParameterSets()
    {
        return {
            {"all", "2024-01-01", "2026-12-31", "", "1-100", "10", "70", "2"},
            {"half year, men", "2026-01-01", "2026-06-30", "", "1,05,2-3,12", "30", "60", "1"},
            {"city, women", "2025-01-01", "2025-12-31", "city", "1-100", "0", "120", "0"},
            {"one day, codes", "2025-06-01", "2025-06-01", "", "05,5,x", "0", "120", "2"},
        };
    }

private slots:
    void initTestCase()
    {
        // The programs run here name their database themselves: none from the caller's shell.
        qunsetenv("VELTA_CENTRE_DB");
        m_server = std::make_unique<TPgTestServer>();
        QVERIFY2(m_server->IsRunning(), qPrintable(m_server->Error()));
        m_conninfo = m_server->CreateDatabase("region");
        QVERIFY(!m_conninfo.isEmpty());
        m_pg = std::make_unique<TPgConnection>(m_conninfo);
        TCentreSchema::Create(*m_pg);
        // Workstation 1 is the demo polyclinic; 2 and 3 are demo workstations of the second
        // polyclinic whose register is replaced by a generated one (codes with leading zeros,
        // areas without a code, ties of dates), all numbering patients, addresses and
        // documents from 1. Each exports as a workstation does; the centre receives.
        for (int w : {1, 2, 3}) {
            CreateDemoPolyclinic(WsRoot(w), WsRoot(w) + "velta", w == 1 ? 300 : 20);
            m_db[w - 1] = TDatabase::Open(QString("centre_reports_%1").arg(w), WsFolder(w) + "/velta.db");
            QSqlQuery q(m_db[w - 1]);
            TDatabase::Exec(q, QString("update Workstation set WstGID = %1, WstName = 'КАБИНЕТ %1', HspGID = %2")
                                   .arg(w)
                                   .arg(w == 1 ? 1 : 2));
            TDatabase::Exec(q, QString("update Operator set WstGID = %1").arg(w));
            if (w > 1) {
                for (const char* table : kRegister)
                    TDatabase::Exec(q, QString("delete from %1").arg(QLatin1String(table)));
                ReportData::Generate(m_db[w - 1], 400, 900, w == 2 ? 7 : 11);
            }
            QVERIFY(QDir().mkpath(WsRoot(w) + "export"));
            QCOMPARE(RunAdminCommand({"export", WsFolder(w), WsRoot(w) + "export"}, WsRoot(w) + "velta"), 0);
            const QStringList files = QDir(WsRoot(w) + "export").entryList({"*.w2s"}, QDir::Files);
            QCOMPARE(files.size(), 1);
            TCentreReceiver(*m_pg).Receive(WsRoot(w) + "export/" + files[0], FixedNow());
        }
        // The region's own books (polyclinic names) come from the demo, as init takes them.
        {
            TPgTransaction t(*m_pg);
            TCentreBooks::LoadFromWorkstation(*m_pg, WsFolder(1) + "/velta.db");
            t.Commit();
        }
        QCOMPARE(m_pg->Exec("select string_agg(WstGID || ':' || HspGID, ',' order by WstGID) from CentreWorkstation")
                     .Scalar()
                     .toString(),
                 QString("1:1,2:2,3:2"));
        // Every document arrived.
        for (int w : {1, 2, 3}) {
            QSqlQuery q(m_db[w - 1]);
            TDatabase::Exec(q, "select count(*) from Document");
            QVERIFY(q.next());
            QCOMPARE(m_pg->Exec("select count(*) from Document where RgnWst = $1", {w}).Scalar().toInt(),
                     q.value(0).toInt());
        }
    }

    void cleanupTestCase()
    {
        for (int w : {1, 2, 3}) {
            m_db[w - 1] = QSqlDatabase();
            TDatabase::Close(QString("centre_reports_%1").arg(w));
        }
    }

    // The same report on a workstation's own database and at the centre for that
    // workstation alone: the same printed rows, the same counts.
    void workstationScopeEqualsWorkstation()
    {
        int compared = 0, nonEmpty = 0;
        for (int wst : {1, 2, 3}) {
            QSqlDatabase ws = WsDb(wst);
            const TCentreReportScope scope = TCentreReportScope::Workstation(*m_pg, wst);
            for (const TParams& p : ParameterSets()) {
                QStringList wsCity, centreCity;
                if (!p.city.isEmpty()) {
                    // The workstation's second city (by identifier), spelt in lower case.
                    QSqlQuery q(ws);
                    TDatabase::Exec(q, "select CityName from City order by CityLID limit 1 offset 1");
                    QVERIFY(q.next());
                    const QString name = q.value(0).toString().toLower();
                    wsCity = WorkstationCity(ws, name);
                    centreCity = scope.FindCity(*m_pg, name);
                    QCOMPARE(centreCity.first(), wsCity.first());
                }
                for (int choice = 1; choice <= 9; ++choice) {
                    for (int source : {1, 2}) {
                        if (choice <= 4 && source == 2)
                            continue;
                        const QString what =
                            QString("wst %1, %2, choice %3, source %4").arg(wst).arg(p.name).arg(choice).arg(source);
                        auto local = CreateReport(choice, ws, Items(p, wsCity, choice, source), 2);
                        auto centre = CreateReport(choice, Centre(scope), Items(p, centreCity, choice, source), 2);
                        local->Build();
                        centre->Build();
                        QVERIFY2(Rows(*local) == Rows(*centre), qPrintable(what));
                        QCOMPARE(centre->NoData(), local->NoData());
                        if (auto* s = dynamic_cast<TSummaryReport*>(local.get())) {
                            QVERIFY2(s->Counts() == dynamic_cast<TSummaryReport*>(centre.get())->Counts(),
                                     qPrintable(what));
                            nonEmpty += s->Total() > 0;
                        } else {
                            nonEmpty += !local->NoData();
                        }
                        ++compared;
                    }
                }
            }
        }
        QVERIFY(compared > 100);
        QVERIFY(nonEmpty > compared / 2); // the parameter sets find people
    }

    // A polyclinic's counts are the counts of its workstations added, although both
    // workstations number their patients, addresses and documents alike; the region's
    // are every polyclinic's; lists hold their workstations' rows together.
    void polyclinicAndRegionAddUp()
    {
        const TParams p = ParameterSets()[0];
        for (int choice = 1; choice <= 9; ++choice) {
            auto hospital =
                CreateReport(choice, Centre(TCentreReportScope::Hospital(*m_pg, 2)), Items(p, {}, choice, 1), 2);
            auto region = CreateReport(choice, Centre(TCentreReportScope::Region()), Items(p, {}, choice, 1), 2);
            hospital->Build();
            region->Build();
            std::vector<std::unique_ptr<TReport>> own;
            for (int w : {1, 2, 3}) {
                own.push_back(CreateReport(choice, WsDb(w), Items(p, {}, choice, 1), 2));
                own.back()->Build();
            }
            if (choice <= 4) {
                auto counts = [](const std::unique_ptr<TReport>& r) {
                    return dynamic_cast<TSummaryReport*>(r.get())->Counts();
                };
                std::vector<int> sum2 = counts(own[1]), sumAll = counts(own[0]);
                for (size_t i = 0; i < sum2.size(); ++i) {
                    sum2[i] += counts(own[2])[i];
                    sumAll[i] += sum2[i];
                }
                QCOMPARE(counts(hospital), sum2);
                QCOMPARE(counts(region), sumAll);
                if (choice == 1) {
                    auto persons = [](const std::unique_ptr<TReport>& r) {
                        auto* r1 = dynamic_cast<TReport1*>(r.get());
                        return std::pair{r1->PersonsExamined(), r1->PersonsWithHypertension()};
                    };
                    QCOMPARE(persons(hospital).first, persons(own[1]).first + persons(own[2]).first);
                    QCOMPARE(persons(hospital).second, persons(own[1]).second + persons(own[2]).second);
                }
            } else {
                // The same rows, ordered by name; numbers aside.
                auto rows = [](const std::vector<const TReport*>& list) {
                    QStringList all;
                    for (const TReport* r : list)
                        for (size_t i = 1; i < r->Table().rows.size(); ++i)
                            all << r->Table().rows[i].mid(1).join('|');
                    all.sort();
                    return all;
                };
                QCOMPARE(rows({hospital.get()}), rows({own[1].get(), own[2].get()}));
                QCOMPARE(rows({region.get()}), rows({own[0].get(), own[1].get(), own[2].get()}));
            }
        }
    }

    // One row per polyclinic and the total: the region's reports 3 and 4.
    void regionPageTotalsAreReports3And4()
    {
        for (const TParams& p : ParameterSets()) {
            if (!p.city.isEmpty())
                continue;
            auto source = Centre(TCentreReportScope::Region());
            TRegionReport page(source, Items(p, {}, 3, 1), 2, nullptr);
            page.Build();
            auto r3 = CreateReport(3, source, Items(p, {}, 3, 1), 2);
            auto r4 = CreateReport(4, source, Items(p, {}, 4, 1), 2);
            r3->Build();
            r4->Build();
            const auto& c3 = dynamic_cast<TSummaryReport*>(r3.get())->Counts();
            const auto& c4 = dynamic_cast<TSummaryReport*>(r4.get())->Counts();
            const auto& lines = page.Lines();
            QCOMPARE(lines.back().hspGID, -2);
            std::vector<int> expected = c3;
            expected.insert(expected.end(), c4.begin() + 1, c4.end());
            QCOMPARE(lines.back().counts, expected);
            QCOMPARE(c3[0], c4[0]);
            // Two polyclinics, each its workstations' sum.
            QCOMPARE(int(lines.size()), 3);
            QCOMPARE(lines[0].name, QString("ГОРОДСКАЯ ПОЛИКЛИНИКА №1"));
            // The printed total: examined, hypertensive and grade 1 as report 4 prints them.
            const QStringList total = page.Table().rows.back();
            QCOMPARE(total[1], QString::number(c4[0]));
            QCOMPARE(total[2], QString::number(c4[1]));
            QCOMPARE(total[3], r4->Percent(c4[1], c4[0]));
            QCOMPARE(total[4], QString::number(c4[2]));
            QCOMPARE(total[5], r4->Percent(c4[3], c4[2]));
            QCOMPARE(total[10], QString::number(c3[1]));
            QCOMPARE(total[12], QString::number(c3[3]));
        }
    }

    // The command lines: velta-centre report for one workstation writes the CSV velta-admin
    // report writes on that workstation; the region's page and a polyclinic's report too.
    void commandLineMatchesWorkstation()
    {
        QTemporaryDir out;
        const QStringList common{"--from", "2024-01-01", "--to", "2026-12-31", "--age-min", "0", "--age-max", "120"};
        for (const char* number : {"1", "4", "7", "9"}) {
            const QString choice = QString::fromLatin1(number);
            const QString a = out.filePath("a" + choice), c = out.filePath("c" + choice);
            QStringList extra = choice.toInt() >= 5 ? QStringList{"--source", "cards"} : QStringList();
            QString err;
            QCOMPARE(RunProgram(VELTA_ADMIN,
                                QStringList{"report", WsFolder(2), choice} + common + extra
                                    + QStringList{"--pdf", a + ".pdf", "--csv", a + ".csv"},
                                &err),
                     0);
            QCOMPARE(RunProgram(VELTA_CENTRE,
                                QStringList{"report", m_conninfo, choice, "--wst", "2"} + common + extra
                                    + QStringList{"--pdf", c + ".pdf", "--csv", c + ".csv"},
                                &err),
                     0);
            QVERIFY2(CsvLines(a + ".csv").size() > 2, qPrintable(choice));
            // The same table; only the scope line names what each covered.
            QCOMPARE(CsvLines(c + ".csv").mid(3), CsvLines(a + ".csv").mid(3));
            QVERIFY(CsvLines(c + ".csv").at(2).startsWith(QString::fromUtf8("Охват;рабочее место 2")));
            QVERIFY(QFile(c + ".pdf").size() > 1000);
        }
        QString err;
        QCOMPARE(RunProgram(VELTA_CENTRE,
                            QStringList{"report", m_conninfo, "region"} + common
                                + QStringList{"--pdf", out.filePath("r.pdf"), "--csv", out.filePath("r.csv")},
                            &err),
                 0);
        const QStringList region = CsvLines(out.filePath("r.csv"));
        QCOMPARE(region.size(), 7);
        QCOMPARE(region[1], QString("Период;01.01.2024;31.12.2026"));
        QVERIFY(region.last().startsWith("Итого по региону;"));
        QCOMPARE(RunProgram(VELTA_CENTRE,
                            QStringList{"report", m_conninfo, "3", "--hospital", "2"} + common
                                + QStringList{"--pdf", out.filePath("h.pdf")},
                            &err),
                 0);
        // Refusals: an unknown workstation, a polyclinic without workstations, both scopes.
        for (const QStringList& bad :
             {QStringList{"1", "--wst", "9"}, QStringList{"1", "--hospital", "77"},
              QStringList{"1", "--wst", "1", "--hospital", "1"}, QStringList{"region", "--wst", "1"}, QStringList{"10"},
              QStringList{"region", "--from", "2026-12-10", "--to", "2026-12-01"}}) {
            QCOMPARE(RunProgram(VELTA_CENTRE,
                                QStringList{"report", m_conninfo} + bad + QStringList{"--pdf", out.filePath("x.pdf")},
                                &err),
                     1);
            QVERIFY2(!err.isEmpty(), qPrintable(bad.join(' ')));
            QVERIFY(!QFile::exists(out.filePath("x.pdf")));
        }
    }

    // The region's books edited with plain SQL, as docs/centre-books.md shows: a new
    // medicine and a new polyclinic reach a workstation through velta-centre books and the
    // workstation's own server import.
    void booksCarryRowsAddedBySql()
    {
        m_pg->Exec("insert into MedPreparat(RgnWst, MprGID, MprName1, MprDose, MprDoseDay, MpgGID, CrDate, LastUpdate) "
                   "select 0, max(MprGID) + 1, 'НОВЫЙ ПРЕПАРАТ', 5, 2, min(MpgGID), now(), now() from MedPreparat "
                   "where RgnWst = 0");
        m_pg->Exec("insert into Hospital(RgnWst, HspGID, MU, HtpGID, CrDate, LastUpdate) "
                   "values (0, 77, 'ПОЛИКЛИНИКА №77', 1, now(), now())");
        const int mpr = m_pg->Exec("select max(MprGID) from MedPreparat where RgnWst = 0").Scalar().toInt();
        QTemporaryDir out;
        QString err;
        QCOMPARE(RunProgram(VELTA_CENTRE, {"books", m_conninfo, "--wst", "1", out.path()}, &err), 0);
        const QStringList files = QDir(out.path()).entryList({"*.s2w"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString ws = out.filePath("newwst/");
        TSchema::CreateWorkstationDatabase(ws + "main");
        QCOMPARE(RunAdminCommand({"import-server", ws + "main", out.filePath(files[0])}, ws + "velta"), 0);
        TScopedConnection c("centre_reports_books", ws + "main/velta.db");
        QSqlQuery q(c.Db());
        TDatabase::Exec(q, QString("select MprName1, MprDose, MprDoseDay from MedPreparat where MprGID = %1").arg(mpr));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("НОВЫЙ ПРЕПАРАТ"));
        QCOMPARE(q.value(1).toDouble(), 5.0);
        QCOMPARE(q.value(2).toDouble(), 2.0);
        TDatabase::Exec(q, "select MU from Hospital where HspGID = 77");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("ПОЛИКЛИНИКА №77"));
    }
};

VELTA_TEST_MAIN(TestCentreReports)
#include "test_centre_reports.moc"
