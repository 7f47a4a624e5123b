// The seven reports without a window: parameters, the area list, percentages, each report's
// counts on a register worked out by hand, the set-based counting against the plain
// per-patient walk on generated data, the lists' rows, the printed pages (read back with
// pdftotext) and the command line.
#include "ReportData.h"
#include "ReportFixture.h"
#include "ui/Unit_Dialogs.h"
#include "ui/Widget_ReportPreview.h"
#include "base/Unit_Exceptions.h"
#include "reports/Unit_ReportTable.h"
#include "documents/Unit_AutoDiagnosisRules.h"
#include "documents/Unit_Hypertension.h"
#include "reports/Unit_Report1.h"
#include "reports/Unit_Report7.h"
#include "reports/Unit_SummaryReport.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace TestSupport;

namespace {

// Builds a report as the wizard would, but with no dialog or preview. The common parameters and
// the choice's own items go to CreateReport, then Build fills the counts or rows. source picks the
// documents a list reads; report5 passes 2 to get the list of cards. ChoiceItems(1, 1) is empty,
// as choiceItems checks.
std::unique_ptr<TReport> Built(TReportFixture& f, int choice, const TListParams& p = {}, int source = 1)
{
    std::unique_ptr<TReport> r = CreateReport(choice, f.Db(), p.Items(ChoiceItems(choice, source)), 2);
    // Build, not RunReport, so nothing is asked and nothing is previewed; tests that need the
    // message boxes go through RunReport instead.
    r->Build();
    return r;
}

// Each printed row of a summary table, cells joined by "|", captions trimmed.
QStringList Printed(const TReport& r)
{
    QStringList rows;
    for (const QStringList& row : r.Table().rows) {
        // A caption cell holds a line break wherever it wraps on the page; each break becomes one
        // space, so a wrapped caption compares as one line. Row 0, the column header, is kept too.
        QStringList cells;
        for (const QString& c : row)
            cells << c.split('\n').join(' ').simplified();
        rows << cells.join('|');
    }
    return rows;
}

// The surnames a list printed, in order.
QStringList Surnames(const TReport& r)
{
    QStringList names;
    const auto& rows = r.Table().rows;
    // Row 0 is the column header, so the walk starts at 1; column 1 holds the name one part per
    // line, and only its first line, the surname, is kept.
    for (size_t i = 1; i < rows.size(); ++i)
        names << rows[i][1].split('\n').first();
    return names;
}

// One column of a list's printed rows, by the CSV head.
QStringList ColumnOf(const TReport& r, const QString& head)
{
    const auto& rows = r.Table().rows;
    // The heading must match row 0 exactly, line breaks included, as report5's
    // "Повышен.\nхолестерин" shows; the cells come back raw, so an address keeps its line breaks.
    const int c = int(rows[0].indexOf(head));
    // Without this stop, c of -1 would index before each row's first cell; qFatal ends the whole
    // run rather than failing one check.
    if (c < 0)
        qFatal("no column %s", qPrintable(head));
    QStringList values;
    for (size_t i = 1; i < rows.size(); ++i)
        values << rows[i][c];
    return values;
}

QStringList PdfPages(const QString& pdf)
{
    QProcess p;
    // -layout keeps the words of one printed line together on one text line, in their columns; "-"
    // sends the text to standard output instead of a file.
    p.start("pdftotext", {"-layout", pdf, "-"});
    // A pdftotext that cannot start, runs past 30 seconds or exits with an error stops the run,
    // since every later check would read empty text.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("pdftotext failed");
    // pdftotext ends each page with a form feed, so splitting on it gives one string per page;
    // SkipEmptyParts drops the empty piece after the last one.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
}

// A printed word with its box in points, as pdftotext -bbox gives it.
struct TPdfWord {
    // Counted from 1, as PdfWords raises its counter from 0 at each page tag.
    int page;
    // The word as it stands between the word tags of pdftotext's HTML, with no entity decoding.
    QString text;
    // In PDF points, the unit Points converts millimetres to.
    QRectF box;
};

std::vector<TPdfWord> PdfWords(const QString& pdf)
{
    QProcess p;
    // -bbox writes HTML: a page element for each page, holding one word element per word with
    // xMin, yMin, xMax and yMax.
    p.start("pdftotext", {"-bbox", pdf, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("pdftotext failed");
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One pattern matches either a page opening or a whole word element, so a single pass keeps
    // pages and words in document order; it is static, so it is compiled once for all calls.
    static const QRegularExpression tag(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<TPdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A page tag only moves the counter; a word seen before any page tag would keep page 0.
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        // QRectF takes a width and a height, so the right and bottom coordinates become sizes: a
        // word from x 100 to x 130 gets width 30.
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        words.push_back(
            {page, m.captured(5), QRectF(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0)});
    }
    return words;
}

// 72 points to the inch over 25.4 mm to the inch: 10 mm is about 28.35 points, and 194 mm about
// 549.9.
double Points(double mm)
{
    return mm * 72.0 / 25.4;
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function, so AskedTexts holds only the messages of the
    // test at hand.
    void init() { TDialogs::ClearAsked(); }

    void areaClause_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clause");
        // Each code is quoted as text, and 6-14 expands to the nine codes from 6 to 14, both ends
        // included.
        QTest::newRow("example") << "1,2,6-14,20"
                                 << R"(in ("1","2","6","7","8","9","10","11","12","13","14","20"))";
        // A range whose start is above its end expands to nothing, and a list with no codes
        // becomes "in ()".
        QTest::newRow("backwards range") << "3-1"
                                         << "in ()";
        QTest::newRow("one") << "5"
                             << R"(in ("5"))";
        // An empty word between commas is dropped; it does not become a code of its own.
        QTest::newRow("empty word") << "1,,2"
                                    << R"(in ("1","2"))";
        // Only the first two pieces of a word with two dashes are read.
        QTest::newRow("third piece ignored") << "1-3-9"
                                             << R"(in ("1","2","3"))";
        // A single word keeps its text as written, zeros included; only range bounds are read as
        // numbers.
        QTest::newRow("leading zeros kept in a word") << "05,07"
                                                      << R"(in ("05","07"))";
        QTest::newRow("only commas") << ",,,"
                                     << "in ()";
    }
    void areaClause()
    {
        QFETCH(QString, text);
        QFETCH(QString, clause);
        QCOMPARE(BuildAreaClause(text), clause);
    }
    // A bound that is not a whole number throws at construction, at either end of the range.
    void areaBoundNotANumber()
    {
        QVERIFY_THROWS_EXCEPTION(AppException, TAreaList("1,a-5"));
        QVERIFY_THROWS_EXCEPTION(AppException, TAreaList("2-x"));
    }
    // Ranges are expanded code by code: a huge one is refused at once with a message.
    void areaRangeTooLarge()
    {
        // One range of exactly 10000 codes is accepted.
        QCOMPARE(TAreaList("1-10000").Items().size(), 10000);
        // 1 + 9999 + 1 = 10001 items pass here, while two ranges of 5000 and 5001 codes, also
        // 10001, are refused below. The limit the test shows is on codes from ranges. Duplicates
        // are kept: 5 and 20 lie inside 1-9999, yet the size is 10001.
        QCOMPARE(TAreaList("5,1-9999,20").Items().size(), 10001);
        // The last text spans the whole positive int range; like the others, it must end in the
        // message rather than in a list being built.
        for (const char* text : {"1-2000000000", "1-10001", "1-5000,6000-11000", "0-2147483647"}) {
            try {
                TAreaList list{QString::fromLatin1(text)};
                // Getting here means the constructor took the text; the failure names that text.
                QFAIL(text);
            } catch (const AppException& e) {
                QVERIFY2(e.Message().contains(QString::fromUtf8("слишком велик")), qPrintable(e.Message()));
            }
        }
    }

    // Codes compare as text; a range selects codes without leading zeros; text that would
    // break a pasted statement selects nobody and leaves the data alone.
    void areaListSelectsByBoundCodes_data()
    {
        QTest::addColumn<QString>("areas");
        QTest::addColumn<QString>("examined");
        // Person 1 has code 05, person 2 code 5 and person 3 code x'y, each with one sheet, so the
        // examined count is how many codes matched.
        QTest::newRow("05 only") << "05"
                                 << "1";
        // 4-6 expands to "4", "5" and "6"; compared as text, "5" does not match "05".
        QTest::newRow("range gives 5, not 05") << "4-6"
                                               << "1";
        QTest::newRow("both") << "05,5"
                              << "2";
        // The quote is matched as part of the code, so person 3 is found.
        QTest::newRow("quote in a word") << "x'y"
                                         << "1";
        QTest::newRow("statement in a word") << "1\");delete from Person;"
                                             << "0";
        QTest::newRow("condition in a word") << "1' or '1'='1"
                                             << "0";
        QTest::newRow("word of text") << "abc"
                                      << "0";
    }
    void areaListSelectsByBoundCodes()
    {
        QFETCH(QString, areas);
        QFETCH(QString, examined);
        TReportFixture f;
        f.Person(1, "А", 1, "1980-01-01", 3); // code 05
        f.Person(2, "Б", 1, "1980-01-01", 4); // code 5
        f.Person(3, "В", 1, "1980-01-01", 7); // code x'y
        // One sheet each, inside the default period, so whether a person counts depends only on
        // the area code.
        for (int p = 1; p <= 3; ++p)
            f.Sheet(p, "2026-03-01", {{"ObjCAD", 120}});
        TListParams params;
        params.areas = areas;
        // Choice 2, report 2, prints the examined count on row 1.
        auto r = Built(f, 2, params);
        // With anyone examined, the examined are 100 percent of themselves; with nobody, the share
        // is 0, as Percent gives for a whole of 0.
        QCOMPARE(Printed(*r).at(1),
                 "1|Общее количество осмотренных|" + examined + "|" + (examined == "0" ? "0" : "100"));
        // The register still holds all three persons, whatever text was given as areas.
        QCOMPARE(f.ws.Scalar("select count(*) from Person").toInt(), 3);
    }

    void emptyAreaListSaysSo()
    {
        TReportFixture f;
        f.Person(1, "А", 1, "1980-01-01");
        f.Sheet(1, "2026-03-01", {{"ObjCAD", 150}});
        TListParams params;
        // ",," yields no codes at all.
        params.areas = ",,";
        // Made by CreateReport and run by RunReport, since the empty-list message is asked during
        // the run.
        auto r = CreateReport(1, f.Db(), params.Items(), 2);
        RunReport(*r);
        QCOMPARE(AskedTexts(), QStringList{QString::fromUtf8(kEmptyAreaListText)});
        // The report still builds, with 0 examined and a share of 0.
        QCOMPARE(Printed(*r).at(1), "1|Общее количество осмотренных|0|0");
    }

    void percentages_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("whole");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Percent(part, whole) writes part × 100 / whole with a decimal comma; 1/3 is 33.333…,
        // written 33,33.
        QTest::newRow("1 of 3") << 1 << 3 << 2 << "33,33";
        // 2/3 is 66.666…, which rounds up to 66,67 at two decimals.
        QTest::newRow("2 of 3") << 2 << 3 << 2 << "66,67";
        // Trailing zeros are dropped: 12.50 is written 12,5, and 100.00 is written 100.
        QTest::newRow("1 of 8") << 1 << 8 << 2 << "12,5";
        QTest::newRow("2 of 2") << 2 << 2 << 2 << "100";
        // 1/800 is exactly 0.125, and the half rounds up to 0,13.
        QTest::newRow("1 of 800, half up") << 1 << 800 << 2 << "0,13";
        QTest::newRow("no decimals cut") << 2 << 3 << 0 << "66";
        // A whole of 0 gives "0" instead of dividing by it.
        QTest::newRow("of nothing") << 1 << 0 << 2 << "0";
    }
    void percentages()
    {
        QFETCH(int, part);
        QFETCH(int, whole);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        TReportFixture f;
        // TReport1 is made directly to reach Percent; its third argument is the number of
        // decimals.
        TReport1 r(f.Db(), TListParams().Items(), decimals, nullptr);
        QCOMPARE(r.Percent(part, whole), text);
    }
    // RoundHalfEven(part, whole) gives a whole percent, sending an exact half to the even
    // neighbour: 1/8 is 12.5 → 12, 3/8 is 37.5 → 38, 5/8 is 62.5 → 62. Percent, by contrast,
    // rounds 0.125 up to 0,13.
    void halvesToEven()
    {
        QCOMPARE(TReport1::RoundHalfEven(1, 8), 12);
        QCOMPARE(TReport1::RoundHalfEven(3, 8), 38);
        QCOMPARE(TReport1::RoundHalfEven(5, 8), 62);
        QCOMPARE(TReport1::RoundHalfEven(1, 3), 33);
        // A whole of 0 gives 0.
        QCOMPARE(TReport1::RoundHalfEven(1, 0), 0);
    }
    void badParameters_data()
    {
        // item is the index, in the list from Items(), of the entry the bad text replaces.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("age") << 5 << "1O"
                             << "\"1O\" не является целым числом.";
        // February has no 31st, so the date is refused by its value, though its form is right.
        QTest::newRow("date") << 3 << "31.02.2026"
                              << "\"31.02.2026\" — неверная дата.";
        QTest::newRow("city id") << 1 << "x"
                                 << "\"x\" не является целым числом.";
    }
    void badParameters()
    {
        QFETCH(int, item);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TReportFixture f;
        TListParams p;
        p.city = "ГОРОДСК";
        QStringList items = p.Items();
        // The bad text goes straight into the built list, past TListParams's own fields.
        items[item] = value;
        // CreateReport takes the items as they are; the error comes only from RunReport, inside
        // the try.
        auto r = CreateReport(2, f.Db(), items, 2);
        try {
            RunReport(*r);
            QFAIL("no error");
        } catch (const AppException& e) {
            QCOMPARE(e.Message(), message);
        }
    }

    // Report 1 worked by hand: period 2026, ages 10 to 70, areas 1-100.
    void report1()
    {
        // Persons 1, 2, 3, 6 and 8 are examined, 5 in all. Person 4 is outside the areas, person 5
        // is past 70 and person 7 is before the period.
        TReportFixture f;
        f.Person(1, "П1", 1, "1986-01-01");
        const int s1 = f.Sheet(1, "2026-03-01", {{"Dispanser", 2}, {"AlsBlChol", 5.0}});
        f.Card(1, "2026-05-01", {{"Dispanser", 1}}); // later in the period: not looked at by the walk
        f.Person(2, "П2", 0, "1976-01-01", 2);
        f.Card(2, "2026-02-01", {{"Dispanser", 1}, {"COE", 0}});
        f.Person(3, "П3", 0, "1960-01-01");
        // Diagnosis 9 is the code PressureCode gives for hypertension. Person 3 is the one patient
        // whose latest document carries it, hence row 2's single count.
        const int s3 = f.Sheet(3, "2026-04-01", {{"EKGNegT", 1}, {"Dispanser", 0}});
        f.Diagnosis(s3, 9);
        f.Person(4, "П4", 1, "1980-01-01", 5); // code 07: not in 1-100
        f.Sheet(4, "2026-04-01", {{"Dispanser", 2}});
        f.Person(5, "П5", 1, "1955-06-01"); // 70 years and 9 months at the document
        f.Sheet(5, "2026-03-01", {{"Dispanser", 2}});
        f.Person(6, "П6", 1, "1990-01-01");
        // Two sheets on one day: the one with the smaller identifier is the patient's.
        f.Sheet(6, "2026-06-01", {{"Dispanser", 2}});
        // The first of the two sheets, with Dispanser 2, is the one that counts for person 6.
        f.Sheet(6, "2026-06-01", {{"Dispanser", 1}});
        f.Person(7, "П7", 1, "1990-01-01");
        f.Sheet(7, "2025-06-01", {{"Dispanser", 2}}); // before the period
        f.Person(8, "П8", 1, "1970-01-01");
        const int s8 = f.Sheet(8, "2026-02-01");
        f.Diagnosis(s8, 9);
        f.Card(8, "2026-08-01"); // latest document a card: not found hypertensive by statement B
        Q_UNUSED(s1);

        auto r = Built(f, 1);
        // Dispanser 2 marks the newly registered (persons 1 and 6, row 4) and Dispanser 1 those
        // registered before (person 2, row 5); row 6 is their sum, 3. Every share is of the 5
        // examined: 1 is 20, 2 is 40, 3 is 60.
        QCOMPARE(Printed(*r), QStringList({
                                  "№|Показатели|Абс.|%",
                                  "1|Общее количество осмотренных|5|100",
                                  "2|Количество выявленных лиц с артериальной гипертонией|1|20",
                                  "3|Количество обследованных лиц с артериальной гипертонией|2|40",
                                  "4|Количество впервые взятых на диспансерный учёт|2|40",
                                  "5|Количество состоявших ранее на диспансерном учёте|1|20",
                                  "6|Итого: Количество находящихся на диспансерном учёте|3|60",
                              }));
        // Choice 1 makes a TReport1, so the cast reaches its counters.
        auto* r1 = static_cast<TReport1*>(r.get());
        QCOMPARE(r1->PersonsExamined(), 5);
        QCOMPARE(r1->PersonsWithHypertension(), 1);
    }

    // The hypertension count looks at the documents of the patient's latest date: any of
    // them with the diagnosis counts, an earlier one does not, one after the period hides all.
    void report1LatestDate()
    {
        TReportFixture f;
        f.Person(1, "П1", 1, "1980-01-01");
        f.Sheet(1, "2026-04-01");
        f.Diagnosis(f.Sheet(1, "2026-04-01"), 9); // the second of two on the latest date: counted
        f.Person(2, "П2", 1, "1980-01-01");
        f.Diagnosis(f.Sheet(2, "2026-03-01"), 9);
        f.Sheet(2, "2026-05-01"); // the latest has no diagnosis: not counted
        f.Person(3, "П3", 1, "1980-01-01");
        f.Diagnosis(f.Sheet(3, "2026-05-01"), 9);
        f.Diagnosis(f.Card(3, "2026-05-01"), 9); // two with it on one date: counted once
        f.Person(4, "П4", 1, "1980-01-01");
        f.Diagnosis(f.Sheet(4, "2025-12-01"), 9); // before the period: not examined
        // Persons 1 and 3 are hypertensive and person 2 is not; person 4 is not examined. That
        // gives 3 examined and 2 hypertensive.
        auto r = Built(f, 1);
        auto* r1 = static_cast<TReport1*>(r.get());
        QCOMPARE(r1->PersonsExamined(), 3);
        QCOMPARE(r1->PersonsWithHypertension(), 2);
    }

    // Report 2 by city and sex; a patient whose area has no code counts in neither.
    void report2_data()
    {
        // city "*" leaves the city unset; sex "2" selects both sexes, "1" men and "0" women.
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QStringList>("rows");
        // Each row is count|share for the examined, the hypertensive and those on drugs. Q4's area
        // has no code, so "all" counts Q1, Q2 and Q3. Q1 at 150 and Q2 on drugs are hypertensive,
        // 2 of 3 = 66,67; only Q2 took drugs, 33,33.
        QTest::newRow("all") << "*"
                             << "2" << QStringList{"3|100", "2|66,67", "1|33,33"};
        // City 1 holds Q1 and Q2: both are hypertensive, and one of the two, 50, took drugs.
        QTest::newRow("city 1") << "1"
                                << "2" << QStringList{"2|100", "2|100", "1|50"};
        // The men are Q2 and Q3; only Q2 is hypertensive, and he is on drugs.
        QTest::newRow("men") << "*"
                             << "1" << QStringList{"2|100", "1|50", "1|50"};
        // No woman lives in city 2, so every count and share is 0.
        QTest::newRow("women of city 2") << "2"
                                         << "0" << QStringList{"0|0", "0|0", "0|0"};
    }
    void report2()
    {
        QFETCH(QString, city);
        QFETCH(QString, sex);
        QFETCH(QStringList, rows);
        TReportFixture f;
        // The last two arguments are the area and the city; area 6 has no code.
        f.Person(1, "Q1", 0, "1970-01-01", 1, 1);
        f.Sheet(1, "2026-03-01", {{"ObjCAD", 150}, {"ObjDAD", 80}, {"PinPrepAD", 0}});
        f.Person(2, "Q2", 1, "1970-01-01", 1, 1);
        f.Card(2, "2026-03-01", {{"ADSredHi", 120}, {"ADSredLow", 80}, {"Preparat", 1}});
        f.Person(3, "Q3", 1, "1970-01-01", 2, 2);
        f.Sheet(3, "2026-03-01", {{"ObjCAD", 130}, {"ObjDAD", 85}});
        f.Person(4, "Q4", 0, "1970-01-01", 6, 1);
        f.Sheet(4, "2026-03-01", {{"ObjCAD", 170}});
        TListParams p;
        if (city != "*") {
            // Both the city's name and its id are set for a chosen city.
            p.city = city == "1" ? "ГОРОДСК" : "ЗАРЕЧЬЕ";
            p.cityLID = city;
        }
        p.sex = sex;
        auto r = Built(f, 2, p);
        QStringList got;
        // mid(1) drops the header, and section(2) drops the number and caption, leaving
        // count|share.
        for (const QString& row : Printed(*r).mid(1))
            got << row.section('|', 2);
        QCOMPARE(got, rows);
    }

    // Report 3's edge cases: drugs alone make hypertension, 24.9 and 19.0 are neither over-
    // nor underweight, wine alone is alcohol, and every share is of the total.
    void report3()
    {
        TReportFixture f;
        f.Person(1, "R1", 1, "1970-01-01");
        f.Sheet(1, "2026-03-01",
                {{"ObjCAD", 130}, {"ObjDAD", 85}, {"PinPrepAD", 1}, {"Smoking", 1}, {"IndexKetle", 22}});
        f.Person(2, "R2", 1, "1970-01-01");
        f.Sheet(2, "2026-03-01",
                {{"ObjCAD", 120}, {"ObjDAD", 80}, {"PinPrepAD", 0}, {"Spirits", 2}, {"IndexKetle", 24.9}});
        f.Person(3, "R3", 1, "1970-01-01");
        f.Card(3, "2026-03-01",
               {{"ADSredHi", 120}, {"ADSredLow", 70}, {"Preparat", 0}, {"AlkWine", 1}, {"IndexKetle", 19.0}});
        f.Person(4, "R4", 1, "1970-01-01");
        f.Card(4, "2026-03-01", {{"ADSredHi", 150}, {"ADSredLow", 95}, {"Preparat", 0}, {"IndexKetle", 30}});
        f.Person(5, "R5", 1, "1970-01-01", 6); // area without a code counts in reports 3 and 4
        f.Sheet(5, "2026-03-01", {{"ObjCAD", 120}, {"ObjDAD", 80}, {"PinPrepAD", 0}, {"IndexKetle", 18.5}});
        // R1 (drugs at 130/85) and R4 (150/95) are hypertensive. R2 (spirits) and R3 (wine) drink.
        // R4's 30 is the only index over 24.9 and R5's 18.5 the only one under 19.0. In sections 2
        // and 3 the shares stay of all 5 examined: R1's smoking is 1 of 5, 20.
        auto r = Built(f, 3);
        QCOMPARE(Printed(*r),
                 QStringList({
                     "№|Показатели|Абс.|%",
                     "1.|Частота встречаемости факторов риска среди осмотренных||",
                     "1.1|Общее количество осмотренных|5|100",
                     "1.2|ФР Курение|1|20",
                     "1.3|ФР Употребление алкоголя|2|40",
                     "1.4|ФР Избыточная масса тела (Индекс Кетле>24.9)|1|20",
                     "1.5|ФР Недостаточная масса тела (Индекс Кетле<19.0)|1|20",
                     "|||",
                     "2.|Частота встречаемости факторов риска среди выявленных лиц с артериальной гипертонией||",
                     "2.1|Количество вывленных лиц с артериальной гипертонией|2|40",
                     "2.2|ФР Курение|1|20",
                     "2.3|ФР Употребление алкоголя|0|0",
                     "2.4|ФР Избыточная масса тела (Индекс Кетле>24.9)|1|20",
                     "2.5|ФР Недостаточная масса тела (Индекс Кетле<19.0)|0|0",
                     "|||",
                     "3.|Частота встречаемости факторов риска среди выявленных лиц не имеющих артериальной гипертонии "
                     "(здоровых)||",
                     "3.1|Количество вывленных лиц без артериальной гипертонии|3|60",
                     "3.2|ФР Курение|0|0",
                     "3.3|ФР Употребление алкоголя|2|40",
                     "3.4|ФР Избыточная масса тела (Индекс Кетле>24.9)|0|0",
                     "3.5|ФР Недостаточная масса тела (Индекс Кетле<19.0)|1|20",
                     "|||",
                 }));
    }

    // Report 4: the grade bounds, drugs alone without a grade, shares of a grade.
    void report4()
    {
        TReportFixture f;
        // Each triple is systolic, diastolic and drugs; odd-numbered persons get a sheet and
        // even-numbered ones a card, so both kinds of document feed the same grades.
        const QList<QVariantList> pressures = {{140, 90, 0},  {159, 99, 1}, {160, 99, 0}, {179, 109, 1}, {180, 80, 0},
                                               {120, 110, 0}, {130, 80, 1}, {120, 80, 0}, {165, 95, 0},  {150, 112, 0}};
        int prn = 1;
        for (const QVariantList& bp : pressures) {
            f.Person(prn, "G", 1, "1970-01-01");
            if (prn % 2)
                f.Sheet(prn, "2026-03-01", {{"ObjCAD", bp[0]}, {"ObjDAD", bp[1]}, {"PinPrepAD", bp[2]}});
            else
                f.Card(prn, "2026-03-01", {{"ADSredHi", bp[0]}, {"ADSredLow", bp[1]}, {"Preparat", bp[2]}});
            ++prn;
        }
        // 140/90 and 159/99 are grade 1. 160/99, 179/109 and 165/95 are grade 2, the higher
        // pressure deciding. 180/80, 120/110 and 150/112 are grade 3. 130/80 on drugs is
        // hypertensive with no grade, and 120/80 is normal, so 9 are hypertensive and 8 are
        // graded.
        auto r = Built(f, 4);
        const QStringList rows = Printed(*r);
        QCOMPARE(rows.mid(1, 5), QStringList({
                                     "1.|Общее количество осмотренных|10|100",
                                     "2.|Количество выявленных лиц с артериальной гипертонией|9|90",
                                     "3.|Количество больных АГ 1 степени (\"мягкой\" АГ) САД 140-159 мм рт.ст. и или "
                                     "ДАД 90-99 мм рт.ст.|2|20",
                                     "4.|Количество больных АГ 2 степени (\"умеренной\" АГ) САД 160-179 мм рт.ст. и "
                                     "или ДАД 100-109 мм рт.ст.|3|30",
                                     "5.|Количество больных АГ 3 степени (\"тяжёлая\" АГ) САД >= 180 мм рт.ст. и или "
                                     "ДАД >= 110 мм рт.ст.|3|30",
                                 }));
        // Row 6 is a caption alone in one cell, with no separator.
        QCOMPARE(rows.at(6), "Принимали гипотензивные препараты в последние 2 недели из общего количества больных "
                             "артериальной гипертонией");
        QStringList sub;
        // Keeps the number and the values after the caption: the grade's count, how many of them
        // took drugs, and that as a share of the grade. Grade 1 has 2 with 1 treated, 50; grade 2
        // has 3 with 1, 33,33.
        for (const QString& row : rows.mid(7))
            sub << row.section('|', 0, 0) + "|" + row.section('|', 2);
        QCOMPARE(sub, QStringList({"6.|2|1|50", "7.|3|1|33,33", "8.|3|0|0"}));
    }
    void report4NoneHypertensive()
    {
        TReportFixture f;
        f.Person(1, "G", 1, "1970-01-01");
        f.Sheet(1, "2026-03-01", {{"ObjCAD", 120}, {"ObjDAD", 80}, {"PinPrepAD", 0}});
        auto r = Built(f, 4);
        QStringList values;
        // With nobody hypertensive, every grade row and sub row reads 0, with no division by an
        // empty grade; the caption row gives "" because it has no separator.
        for (const QString& row : Printed(*r).mid(1))
            values << row.section('|', 2);
        QCOMPARE(values, QStringList({"1|100", "0|0", "0|0", "0|0", "0|0", "", "0|0|0", "0|0|0", "0|0|0"}));
    }

    // Reports 3 and 4 count a patient whose area has no code: a code stored as '' is as empty
    // as one stored as null.
    void emptyAreaCodeCountsLikeNull_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("totalRow");
        QTest::newRow("report 3") << 3 << "1.1|Общее количество осмотренных|3|100";
        QTest::newRow("report 4") << 4 << "1.|Общее количество осмотренных|3|100";
    }
    void emptyAreaCodeCountsLikeNull()
    {
        QFETCH(int, report);
        QFETCH(QString, totalRow);
        TReportFixture f;
        f.Person(1, "N", 1, "1970-01-01", 6); // AreaCode null
        f.Sheet(1, "2026-03-01", {{"ObjCAD", 150}, {"ObjDAD", 95}, {"PinPrepAD", 0}});
        f.Person(2, "E", 1, "1970-01-01", 8); // AreaCode ''
        f.Sheet(2, "2026-03-01", {{"ObjCAD", 150}, {"ObjDAD", 95}, {"PinPrepAD", 0}});
        f.Person(3, "L", 1, "1970-01-01", 1); // a listed code
        f.Card(3, "2026-03-01", {{"ADSredHi", 120}, {"ADSredLow", 70}, {"Preparat", 0}});
        f.Person(4, "O", 1, "1970-01-01", 2); // a code not in the list
        f.Sheet(4, "2026-03-01", {{"ObjCAD", 150}, {"ObjDAD", 95}, {"PinPrepAD", 0}});
        TListParams p;
        p.areas = "1";
        // Areas "1" selects L by its code and N and E for having none, and leaves O out: 3
        // examined. contains is used because the total sits in a different row in the two reports.
        auto r = Built(f, report, p);
        QVERIFY2(Printed(*r).contains(totalRow), qPrintable(Printed(*r).join('\n')));
    }

    // The set-based counting gives what the plain walk gives, on a register with every
    // trap, for every summary report and several parameter sets.
    void setBasedEqualsWalk_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<int>("city");
        QTest::addColumn<int>("sex");
        QTest::addColumn<QString>("areas");
        QTest::addColumn<QStringList>("codes");
        // city -1 leaves the city unset. codes is the set of area codes the walk is given for each
        // area text, written out by hand.
        for (int report = 1; report <= 4; ++report) {
            QTest::addRow("report %d, defaults", report)
                << report << -1 << 2 << "1-100" << QStringList{"1", "2", "5", "12"};
            QTest::addRow("report %d, city 2, women", report)
                << report << 2 << 0 << "05,1-2" << QStringList{"05", "1", "2"};
            QTest::addRow("report %d, men, 5 and 05", report) << report << -1 << 1 << "5,05" << QStringList{"5", "05"};
        }
    }
    void setBasedEqualsWalk()
    {
        QFETCH(int, report);
        QFETCH(int, city);
        QFETCH(int, sex);
        QFETCH(QString, areas);
        QFETCH(QStringList, codes);
        // A fresh workstation database, filled by ReportData::Generate rather than by the
        // fixture's hand-made persons.
        TWorkstation ws;
        QSqlDatabase db = ws.Db();
        ReportData::Generate(db, 1500, 4000);
        TListParams p;
        p.from = QDate(2025, 6, 1);
        p.to = QDate(2026, 6, 1);
        p.areas = areas;
        p.sex = QString::number(sex);
        if (city != -1) {
            p.city = "ЗАРЕЧЬЕ";
            p.cityLID = QString::number(city);
        }
        // Choices 1 to 4 give the summary reports, which is why the cast to TSummaryReport below
        // holds.
        auto r = CreateReport(report, db, p.Items(), 2);
        r->Build();
        ReportData::TWalkParams w;
        w.cityLID = city;
        w.areaCodes = codes;
        w.start = p.from;
        w.stop = p.to;
        w.sex = sex;
        const std::vector<int> walked = ReportData::Walk(db, report, w);
        QVERIFY(walked[0] > 20); // the parameters select enough to mean something
        // Counts is compared as a whole vector, so every figure must match the walk's, in the same
        // order.
        QCOMPARE(static_cast<TSummaryReport*>(r.get())->Counts(), walked);
    }

    // Report 5: the latest sheet decides, ties are listed once through the larger
    // identifier, age columns and the address without a flat.
    void report5()
    {
        TReportFixture f;
        f.Person(1, "АНДРЕЕВ", 1, "1987-01-01"); // vozrast 39 today
        f.Sheet(1, "2026-03-01", {{"AlsBlChol", 5.2}});
        f.Person(2, "БОРИСОВ", 1, "1981-01-01");
        f.Sheet(2, "2026-03-01", {{"AlsBlChol", 6.0}});
        f.Sheet(2, "2026-09-01", {{"AlsBlChol", 4.0}}); // the latest, after the period
        f.Person(3, "ВАСИЛЬЕВ", 1, "1971-01-01", 1, 1, "7", "15");
        f.Sheet(3, "2026-04-01", {{"AlsBlChol", 5.3}});
        f.Sheet(3, "2026-04-01", {{"AlsBlChol", 7.0}, {"HypMother", 1}}); // same day, larger identifier
        f.Person(4, "ГРИГОРЬЕВ", 1, "1971-01-01");
        f.Sheet(4, "2026-04-01", {{"AlsBlGluk", 5.55}, {"IndexKetle", 28}});
        f.Person(5, "ДМИТРИЕВ", 1, "1961-01-01");   // vozrast 65
        f.Card(5, "2026-04-01", {{"Holest", 8.0}}); // a card: not in a list of sheets
        TListParams p;
        p.to = QDate(2026, 6, 30);
        // The period ends on 30 June, before БОРИСОВ's latest sheet.
        auto r = Built(f, 5, p);
        // БОРИСОВ is left out because his latest sheet, after the period, decides, though an
        // earlier one inside it had 6.0. ГРИГОРЬЕВ is not listed, and ДМИТРИЕВ has only a card.
        QCOMPARE(Surnames(*r), QStringList({"АНДРЕЕВ", "ВАСИЛЬЕВ"}));
        // An age column holds the birth year of a person in its band and is empty otherwise.
        QCOMPARE(ColumnOf(*r, "Возраст до 39"), QStringList({"1987", ""}));
        QCOMPARE(ColumnOf(*r, "Возраст > 50"), QStringList({"", "1971"}));
        // The address puts city, street and house on separate lines; without a flat, the house
        // keeps a trailing space, as in "д.12 ".
        QCOMPARE(ColumnOf(*r, "Адрес"), QStringList({"ГОРОДСК\nУЛ. ЛЕСНАЯ\nд.12 ", "ГОРОДСК\nУЛ. ЛЕСНАЯ\nд.7 кв.15"}));
        // ВАСИЛЬЕВ's marks come from the sheet with the larger identifier (7.0 and the hereditary
        // mark), where report 1 takes the smaller; АНДРЕЕВ's 5.2 gets no mark.
        QCOMPARE(ColumnOf(*r, "Факторы риска Повышен.\nхолестерин"), QStringList({"", "V"}));
        QCOMPARE(ColumnOf(*r, "Факторы риска Наследст. ССЗ"), QStringList({"", "V"}));
        QCOMPARE(
            r->Title(),
            "Список лиц, имеющих факторы риска, угрожаемые по ССЗ с № АД (по данным листов первичного обследования)");
        // The same parameters with source 2 list from cards and find only ДМИТРИЕВ.
        auto cards = Built(f, 5, p, 2);
        QCOMPARE(Surnames(*cards), QStringList({"ДМИТРИЕВ"}));
        QCOMPARE(ColumnOf(*cards, "Возраст > 50"), QStringList({"1961"}));
    }

    // Report 6: both pressures in the band, made in the period with the whole last day.
    void report6And7()
    {
        TReportFixture f;
        f.Person(1, "М1", 1, "1970-01-01");
        f.Sheet(1, "2026-06-30", {{"ObjCAD", 150}, {"ObjDAD", 95}, {"Smoking", 1}, {"CrDate", "2026-06-30 15:30:00"}});
        f.Person(2, "М2", 1, "1970-01-01");
        f.Sheet(2, "2026-03-01", {{"ObjCAD", 150}, {"ObjDAD", 85}});
        f.Person(3, "М3", 1, "1970-01-01");
        f.Sheet(3, "2026-06-30", {{"ObjCAD", 145}, {"ObjDAD", 92}, {"CrDate", "2026-07-01 00:00:00"}});
        f.Person(4, "М4", 1, "1970-01-01");
        f.Sheet(4, "2026-03-01", {{"ObjCAD", 150}, {"ObjDAD", 105}, {"Dispanser", 1}});
        f.Person(5, "М5", 1, "1970-01-01");
        f.Sheet(5, "2026-03-01", {{"ObjCAD", 185}, {"ObjDAD", 115}});
        TListParams p;
        p.to = QDate(2026, 6, 30);
        auto grade1 = Built(f, 6, p);
        // М1 was created at 15:30 on the last day and is in. М3, dated the same day but created at
        // midnight after it, is out. М2's 85 and М4's 105 fall outside 90-99.
        QCOMPARE(Surnames(*grade1), QStringList({"М1"}));
        QCOMPARE(ColumnOf(*grade1, "Факторы риска Курение"), QStringList({"V"}));
        QCOMPARE(grade1->Title(),
                 "Список лиц с АГ, I степень АД 140-159/90-99 (по данным листов первичного обследования)");
        // Choice 8 is the grade III list, and 185/115 is the only such pair.
        QCOMPARE(Surnames(*Built(f, 8, p)), QStringList({"М5"}));
        // Choice 9 lists everyone examined in the period; М3 is left out for being created after
        // it.
        auto all = Built(f, 9, p);
        QCOMPARE(Surnames(*all), QStringList({"М1", "М2", "М4", "М5"}));
        // A note names the grade only when both pressures fall in one band. М2 (85, below 90) and
        // М4 (105, above 99) get none.
        QCOMPARE(ColumnOf(*all, "Примечание"), QStringList({"I степень", "", "", "III степень"}));
        // Dispanser 1 on М4's sheet sets the mark.
        QCOMPARE(ColumnOf(*all, "Состоит на \"Д\" учете"), QStringList({"", "", "V", ""}));
        QCOMPARE(all->Title(), "Все обследуемые с указанием степени АГ");
    }

    void emptyListWarns()
    {
        TReportFixture f;
        // Choice 7 from cards on an empty register gives an empty list.
        auto r = CreateReport(7, f.Db(), TListParams().Items(ChoiceItems(7, 2)), 2);
        bool previewed = false;
        // The hook stands in for the preview window. It captures previewed by reference, so it is
        // cleared right after the run, before that local is gone.
        ReportHooks().Preview = [&](const TReportLayout&) { previewed = true; };
        RunReport(*r);
        ReportHooks().Preview = nullptr;
        QVERIFY(!previewed);
        // The no-data message is the only thing asked, and nothing is previewed.
        QCOMPARE(AskedTexts(), QStringList{QString::fromUtf8(kNoDataText)});
    }

    // The one table of reports: every key once, the wizard's nine choices, the region's page
    // only at the centre; a period that ends before it begins is refused for every caller.
    void reportTable()
    {
        QStringList keys;
        QList<int> choices;
        for (const TReportKind& k : ReportKinds()) {
            QVERIFY2(!keys.contains(k.key), qPrintable(k.key));
            keys << k.key;
            if (k.choice)
                choices << k.choice;
            QVERIFY(k.make && k.ownItems && !k.title.isEmpty());
            // A kind belongs to the workstation exactly when it has a wizard choice.
            QCOMPARE(k.workstation, k.choice != 0);
        }
        // Choices are collected in table order, so their order is checked as well.
        QCOMPARE(choices, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QVERIFY(!ReportKind("region").workstation);
        QVERIFY_THROWS_EXCEPTION(AppException, ReportKind("10"));
        TReportRequest backwards;
        backwards.from = QDate(2026, 12, 10);
        backwards.to = QDate(2026, 12, 1);
        // No database is given, so the period check must throw before anything reads one.
        for (const TReportKind& k : ReportKinds())
            QVERIFY_THROWS_EXCEPTION(AppException, CreateReport(k, nullptr, backwards, 2));
    }

    // The CSV as a spreadsheet reads it: separators and quotes quoted, lines joined, and no
    // cell it would run as a formula.
    void csvCells()
    {
        TReportTable t;
        t.rows.push_back({"=HYPERLINK(\"http://x\";\"y\")", "+7 900", "-", "@SUM(A1)", "a;b", "two\nlines", "12,5"});
        QTemporaryDir dir;
        t.WriteCsv(dir.filePath("t.csv"));
        QFile f(dir.filePath("t.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file opens with the UTF-8 byte order mark, and ';' separates cells. A cell starting
        // with =, +, - or @ gets a leading apostrophe. A cell holding a separator or a quote is
        // quoted, with its quotes doubled, so the first cell gets both treatments. Line breaks
        // become spaces, 12,5 stays plain, and the row ends with CRLF.
        const QByteArray expected = "\xEF\xBB\xBF\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\";'+7 900;'-;'@SUM(A1);"
                                    "\"a;b\";two lines;12,5\r\n";
        QCOMPARE(f.readAll(), expected);
    }

    void hypertensionRule_data()
    {
        QTest::addColumn<int>("systolic");
        QTest::addColumn<int>("diastolic");
        QTest::addColumn<bool>("drugs");
        QTest::addColumn<bool>("hypertensive");
        // 139/89 is just under both bounds; 140 systolic alone, or 90 diastolic alone, is enough.
        QTest::newRow("normal") << 139 << 89 << false << false;
        QTest::newRow("systolic 140") << 140 << 60 << false << true;
        QTest::newRow("diastolic 90") << 110 << 90 << false << true;
        // Drugs make a patient hypertensive whatever the pressure.
        QTest::newRow("treated, pressure normal") << 120 << 80 << true << true;
        // 0/0 means not measured and, without drugs, is not hypertensive.
        QTest::newRow("not measured") << 0 << 0 << false << false;
    }
    void hypertensionRule()
    {
        QFETCH(int, systolic);
        QFETCH(int, diastolic);
        QFETCH(bool, drugs);
        QFETCH(bool, hypertensive);
        QCOMPARE(THypertension::IsHypertensive(systolic, diastolic, drugs), hypertensive);
        // The questionnaires' diagnosis says the same.
        QCOMPARE(PressureCode(systolic, diastolic, drugs) == "9", hypertensive);
    }

    void choiceItems()
    {
        // For a band list: systolic low and high, diastolic low and high, the title, then the
        // source number.
        QCOMPARE(ChoiceItems(7, 2),
                 QStringList({"160", "179", "100", "109", "Список лиц с АГ, II степень АД 160-179/100-109", "2"}));
        QCOMPARE(ChoiceItems(9, 1), QStringList({"Все обследуемые с указанием степени АГ", "1"}));
        // A summary report has no items of its own.
        QVERIFY(ChoiceItems(1, 1).isEmpty());
    }

    // The printed page of report 1 read back from its PDF.
    void summaryPdfText()
    {
        TReportFixture f;
        f.Person(1, "А", 1, "1980-01-01");
        f.Sheet(1, "2026-03-01", {{"Dispanser", 1}});
        TListParams p;
        p.city = "ГОРОДСК";
        p.cityLID = "1";
        p.areas = "1,2,6-14";
        auto r = Built(f, 1, p);
        QTemporaryDir dir;
        r->Layout().SaveToPdf(dir.filePath("r1.pdf"));
        const QStringList pages = PdfPages(dir.filePath("r1.pdf"));
        QCOMPARE(pages.size(), 1);
        // simplified collapses the layout's column spacing, so a phrase that spans cells reads as
        // single-spaced text.
        const QString text = pages[0].simplified();
        // The period prints day, month and year apart; the area text prints as typed, 6-14 not
        // expanded.
        for (const char* s : {"Результаты активного выявления артериальной гипертонии по поликлинике,",
                              "терапевтическому участку", "Начало отчётного периода 1 1 2026",
                              "Окончание отчётного периода 31 12 2026", "Название населённого пункта ГОРОДСК",
                              "1,2,6-14", "Показатели Абс. %", "Общее количество осмотренных 1 100",
                              "Количество состоявших ранее на диспансерном", "Указать пол Все Мужской Женский"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    }

    // A city name of 50 letters and an area list of 33 areas are printed whole, inside their
    // cells, in the header block of reports 1 to 4 and in the title band of a list; the cells
    // grow as tall as the lines need.
    void longTextsWrapInTheirCells_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<double>("cellRight"); // mm from the sheet's left edge
        // 10 + 7 + 177 = 194 mm, about 549.9 points; the list's 240 mm is about 680.3 points.
        for (int choice : {1, 2, 3, 4})
            QTest::newRow(qPrintable(QString("report %1").arg(choice))) << choice << 10.0 + 7 + 177;
        QTest::newRow("list") << 9 << 10.0 + 110 + 120;
    }
    void longTextsWrapInTheirCells()
    {
        QFETCH(int, choice);
        QFETCH(double, cellRight);
        TReportFixture f;
        f.Person(1, "ИВАНОВ", 1, "1970-01-01");
        f.Sheet(1, "2026-03-01", {{"ObjCAD", 150}, {"ObjDAD", 95}});
        // 50 letters and no space, so no line break can fall between words.
        const QString city = "КРАСНОПЕРЕКОПСКОВЕРХНЕДНЕПРОВСКОСТАРОАЛЕКСАНДРОВКА";
        QCOMPARE(city.size(), 50);
        QStringList areas;
        for (int i = 1; i <= 33; ++i)
            areas << QString::number(i);
        TListParams p;
        p.city = city;
        p.cityLID = "1";
        // "1,2,…,33" has no spaces either.
        p.areas = areas.join(',');
        auto r = Built(f, choice, p);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("r.pdf");
        r->Layout().SaveToPdf(pdf);
        // The words of each text, in reading order, make the whole text (words of the cells
        // beside it may come between its lines); none passes the right edge of its cell.
        const std::vector<TPdfWord> words = PdfWords(pdf);
        for (const QString& text : {city, p.areas}) {
            bool whole = false;
            // A start is any word on page 1 that the text begins with.
            for (size_t i = 0; i < words.size() && !whole; ++i) {
                if (words[i].page != 1 || !text.startsWith(words[i].text))
                    continue;
                QString printed;
                QRectF box;
                // Up to 40 following words are scanned. A word is taken only if it continues the
                // text built so far, so words of neighbouring cells printed between its lines are
                // skipped.
                for (size_t j = i; j < words.size() && j < i + 40; ++j)
                    if (words[j].page == 1 && text.startsWith(printed + words[j].text)) {
                        printed += words[j].text;
                        // box starts as a null QRectF, and uniting a null rectangle with another
                        // gives the other, so box ends as the bounds of the taken words.
                        box |= words[j].box;
                    }
                if (printed == text) {
                    whole = true;
                    // Half a point past the cell's right edge is tolerated.
                    QVERIFY2(box.right() <= Points(cellRight) + 0.5, qPrintable(text));
                }
            }
            QVERIFY2(whole, qPrintable(text));
        }
        // Nothing in the header block is cut: every wrapping cell is as tall as its lines.
        for (const TReportBand& band : r->Layout().TitleBands())
            for (const TReportCell& c : band.cells)
                if (c.wordWrap)
                    QVERIFY2(c.TextHeight() <= c.rect.height() + 0.01, qPrintable(c.text));
    }

    // A list's row number stays on one line: a number too wide for its cell gets a smaller
    // font (down to 6 points), the row does not grow.
    void rowNumbersShrinkToFit()
    {
        // Built by hand, without a report, to isolate the shrinking of one cell.
        TReportLayout layout(TReportLayout::Landscape, {10, 10, 10, 10});
        TReportBand detail{13.5, {}};
        // One framed cell, 8 wide in a band 13.5 tall, at 10 points and allowed to shrink; its
        // text is the row number n passed to AddDetail.
        detail.Add({0, 0, 8, 13.5}).Framed().Size(10).Shrink().Expression([](const QSqlRecord&, int n) {
            return QString::number(n);
        });
        // 7 fits at 10 points; 123456 needs a smaller size; 2000000000 would need less than 6 and
        // stays at 6.
        for (int n : {7, 123456, 2000000000})
            layout.AddDetail(detail, QSqlRecord(), n);
        const std::vector<TReportBand>& rows = layout.Details();
        QCOMPARE(rows[0].cells[0].pointSize, 10.0);
        QVERIFY(rows[1].cells[0].pointSize < 10);
        QCOMPARE(rows[2].cells[0].pointSize, 6.0); // the smallest, even if it does not fit
        // No band grows, whatever the font size became.
        for (const TReportBand& b : rows)
            QCOMPARE(b.height, 13.5);
        // A copy with wrapping on shows the point: at the shrunk size, 123456 is one line, while
        // at 10 points it wraps.
        TReportCell measured = rows[1].cells[0];
        measured.wordWrap = true;
        QCOMPARE(measured.Lines().size(), 1);
        measured.pointSize = 10;
        QVERIFY(measured.Lines().size() > 1); // what the list printed before
    }

    // A long list breaks into pages, each beginning with the column header.
    void listPageBreakRepeatsHeader()
    {
        TReportFixture f;
        for (int i = 1; i <= 30; ++i) {
            // Zero-padding means ФАМИЛИЯ01 is the start of no other name, so the check on the
            // first page matches one row.
            f.Person(i, QString("ФАМИЛИЯ%1").arg(i, 2, 10, QChar('0')), 1, "1970-01-01");
            f.Sheet(i, "2026-03-01", {{"ObjCAD", 150}, {"ObjDAD", 95}});
        }
        auto r = Built(f, 9);
        // 30 rows fill at least three pages.
        QVERIFY(r->Layout().PageCount() >= 3);
        QTemporaryDir dir;
        r->Layout().SaveToPdf(dir.filePath("r9.pdf"));
        const QStringList pages = PdfPages(dir.filePath("r9.pdf"));
        // The PDF holds exactly the pages the layout counted.
        QCOMPARE(pages.size(), r->Layout().PageCount());
        QVERIFY(pages[0].contains("Все обследуемые с указанием степени АГ"));
        QVERIFY(pages[0].contains("ФАМИЛИЯ01"));
        for (const QString& page : pages) {
            QVERIFY(page.contains("№ п/п"));
            QVERIFY(page.contains("Ф.И.О."));
            QVERIFY(page.contains("Примечание"));
        }
        // The period header prints on the first page only.
        QVERIFY(!pages[1].contains("Начало отчётного периода"));
        // Each page names its place in the list.
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(pages[i].contains(QString("Лист %1 из %2").arg(i + 1).arg(pages.size())), qPrintable(pages[i]));
        QVERIFY(pages.last().contains("ФАМИЛИЯ30"));
        int listed = 0;
        for (const QString& page : pages)
            listed += page.count("ФАМИЛИЯ");
        // Each name appears once across all pages: no row is lost or repeated at a break.
        QCOMPARE(listed, 30);
    }

    // velta-admin report: the same report as a file, its table as CSV; errors write nothing.
    void command_data()
    {
        // code is the exit status: 0 for success, 1 for a parameter error, 2 for a wrong argument
        // count, 3 for an empty list. message is looked for in standard error.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // "городск" in lower case still selects the city ГОРОДСК, as the CSV check below shows.
        QTest::newRow("report 2") << QStringList{"2", "--from", "2026-01-01", "--to", "2026-12-31", "--city", "городск"}
                                  << 0 << "";
        QTest::newRow("list") << QStringList{"9", "--from", "2026-01-01", "--to", "2026-12-31", "--source", "sheets"}
                              << 0 << "";
        QTest::newRow("bad date") << QStringList{"2", "--from", "2026-13-01"} << 1
                                  << "--from: неверная дата \"2026-13-01\"";
        QTest::newRow("period ends before it begins")
            << QStringList{"2", "--from", "2026-12-10", "--to", "2026-12-01"} << 1
            << "Конец периода (01.12.2026) раньше его начала (10.12.2026)";
        QTest::newRow("bad area bound") << QStringList{"2", "--areas", "1-x"} << 1 << "\"x\" не является целым числом.";
        QTest::newRow("unknown choice") << QStringList{"10"} << 1 << "Неизвестный отчёт \"10\"";
        // --folder-missing and --csv-alone are markers for this test, taken out of args before the
        // command runs.
        QTest::newRow("no database") << QStringList{"2", "--folder-missing"} << 1 << "нет базы данных";
        QTest::newRow("empty list") << QStringList{"6", "--source", "cards"} << 3
                                    << "НЕТ ДАННЫХ ПО ВЫБРАННЫМ ПАРАМЕТРАМ.";
        QTest::newRow("csv alone") << QStringList{"2",          "--from", "2026-01-01", "--to",
                                                  "2026-12-31", "--city", "городск",    "--csv-alone"}
                                   << 0 << "";
        QTest::newRow("unknown option") << QStringList{"2", "--colour", "red"} << 1 << "Неизвестный ключ --colour";
        QTest::newRow("region page") << QStringList{"region"} << 1 << "только по базе данных регионального центра";
        QTest::newRow("wrong argument count")
            << QStringList{"2", "extra"} << 2 << "Неверное число аргументов команды report";
    }
    void command()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        TReportFixture f;
        f.Person(1, "ИВАНОВ", 1, "1970-01-01");
        f.Sheet(1, "2026-03-01", {{"ObjCAD", 150}, {"ObjDAD", 95}, {"PinPrepAD", 1}});
        f.Person(2, "ПЕТРОВ", 1, "1970-01-01", 1, 2);
        f.Sheet(2, "2026-03-01", {{"ObjCAD", 120}, {"ObjDAD", 80}, {"PinPrepAD", 0}});
        QTemporaryDir out;
        // The fixture's own folder, the one that holds the two persons.
        QString folder = f.ws.MainFolder();
        if (args.contains("--folder-missing")) {
            args.removeAll("--folder-missing");
            // A path inside the temporary folder that is never created.
            folder = out.filePath("nowhere");
        }
        const bool csvAlone = args.removeAll("--csv-alone") > 0;
        // The command is report, the folder, then the row's arguments.
        QStringList all = QStringList{"report", folder} + args;
        if (!csvAlone)
            all << "--pdf" << out.filePath("r.pdf");
        all << "--csv" << out.filePath("r.csv");
        QProcess p;
        // The command gets this process's environment.
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.start(VELTA_ADMIN, all);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), code);
        // An empty message is found in any text, so rows with "" check only the code and the
        // files.
        QVERIFY2(err.contains(message), qPrintable(err));
        // A PDF exists only after success without --csv-alone, and a CSV only after success.
        QCOMPARE(QFile::exists(out.filePath("r.pdf")), code == 0 && !csvAlone);
        QCOMPARE(QFile::exists(out.filePath("r.csv")), code == 0);
        if (code != 0)
            return;
        QFile csv(out.filePath("r.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The byte order mark is removed, and the text is split on CRLF, the CSV's row end.
        QStringList lines = QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts);
        // A file without its pages still says what it is: the report, its period, its scope.
        QCOMPARE(lines.mid(1, 2), QStringList({"Период;01.01.2026;31.12.2026", "Охват;регистр рабочего места"}));
        QVERIFY2(lines[0].startsWith("Отчёт;"), qPrintable(lines[0]));
        lines = lines.mid(3);
        // args[0] is the choice, now that the markers are gone.
        if (args[0] == "2") {
            // Only ИВАНОВ, 150/95 on drugs, is in ГОРОДСК; ПЕТРОВ lives in city 2.
            QCOMPARE(lines,
                     QStringList({"№;Показатели;Абс.;%", "1;Общее количество осмотренных;1;100",
                                  "2;Количество выявленных лиц с артериальной гипертонией;1;100",
                                  "3;Количество принимавших гипотензивные препараты последние две недели;1;100"}));
            if (!csvAlone)
                QVERIFY(PdfPages(out.filePath("r.pdf")).at(0).contains("ГОРОДСК"));
        } else {
            // The header plus ИВАНОВ and ПЕТРОВ, the only two examined.
            QCOMPARE(lines.size(), 3);
            // In the CSV, the name's lines and the address's lines are joined by spaces.
            QVERIFY(lines[1].startsWith("1;ИВАНОВ ИВАН ИВАНОВИЧ;01.01.1970;ГОРОДСК УЛ. ЛЕСНАЯ д.12;"));
            QVERIFY(lines[1].endsWith(";I степень"));
        }
    }
};

VELTA_TEST_MAIN(TestReports)
#include "test_reports.moc"
