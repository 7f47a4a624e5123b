// The document base, the diagnosis code lists, the Quetelet rounding and the primary
// inspection sheet. The screening card has its own test file.
#include "TestSupport.h"
#include "test_documents_fields.h"
#include "base/Unit_Clock.h"
#include "base/Unit_Exceptions.h"
#include "documents/Class_PIList.h"
#include "documents/Class_ScriningCard.h"
#include "documents/Unit_CodeList.h"
#include "documents/Unit_Rounding.h"

namespace {

// Builds the exact message a validating setter is expected to throw for a lower bound. The bound
// comes as text exactly as shown: a bare "70" for whole-number members, and "140,00" for decimal
// members, with a comma and two places.
QString Less(const char* bound)
{
    return QString::fromUtf8("Значение не может быть меньше чем ") + QString::fromUtf8(bound);
}
// Upper-bound counterpart of Less, with the bound text passed the same way, for example "350" or
// "250,00".
QString More(const char* bound)
{
    return QString::fromUtf8("Значение не может быть больше чем ") + QString::fromUtf8(bound);
}

// Shorthands that bind the field macros to TPIList, so each table entry names only a member, a
// sample value and, when needed, what must be set first.
#define F(Name, Sample) DOC_FIELD(TPIList, Name, Sample)
#define F_AFTER(Name, Sample, Before) DOC_FIELD_AFTER(TPIList, Name, Sample, Before)

// Every member the storage reads or writes through a setter (PinNumber, PinInsCode and
// PinInsDate are DocNumber, DocCode and DocDate; CmpHeadach has a test of its own).
const std::vector<DocFields::TField<TPIList>>& SheetFields()
{
    // Built once and shared by every test. Each sample is valid and differs from a fresh sheet's
    // value, so a miswired getter or setter shows up. Entries are applied in list order, so ObjCAD
    // comes before ObjDAD. ObjDAD carries "ObjCAD=150" as a prerequisite because the setter
    // rejects a nonzero ObjDAD while ObjCAD is 0 (the "DAD without CAD" row expects More("0")).
    static const std::vector<DocFields::TField<TPIList>> fields = {
        F(DocLID, "7"),          F(DocDate, "2026-12-01T09:30:00"),
        F(DocNumber, "A-12"),    F(DocCode, "K7"),
        F(DtpGID, "3"),          F(PrnLID, "5"),
        F(ObjCAD, "150"),        F_AFTER(ObjDAD, "95", "ObjCAD=150"),
        F(ObjGrowth, "175"),     F(ObjMass, "80"),
        F(ObjCircWst, "95"),     F(ObjCircTh, "100"),
        F(HeadacheMorning, "1"), F(HeadacheDay, "1"),
        F(HeadacheEvening, "1"), F(CmpGiddine, "1"),
        F(CmpNoise, "1"),        F(CmpLowerin, "1"),
        F(CmpFatig, "1"),        F(CmpDiffic, "1"),
        F(CmpIrritab, "1"),      F(CmpUrInc, "1"),
        F(CmpUrStran, "1"),      F(CmpUrNight, "1"),
        F(CmpUrColor, "1"),      F(CmpBrFast, "1"),
        F(CmpBrSlow, "1"),       F(PinPrepAD, "1"),
        F(MprGID1, "12"),        F(MprDose1, "2.5"),
        F(MprFreq1, "2"),        F(MprGID2, "13"),
        F(MprDose2, "5"),        F(MprFreq2, "3"),
        F(HypMother, "1"),       F(HypFather, "0"),
        F(InfMother, "1"),       F(InfFather, "0"),
        F(InsMother, "1"),       F(InsFather, "0"),
        F(DiabetMother, "1"),    F(DiabetFather, "0"),
        F(Smoking, "2"),         F(Spirits, "3"),
        F(AlsBlChol, "5.2"),     F(AlsBlGluk, "4.8"),
        F(AlsBlHb, "140"),       F(AlsBlCOE, "10"),
        F(AlsBlRed, "4.5"),      F(AlsUrAlbum, "0.03"),
        F(AlsUrLeucs, "2"),      F(AlsUrRed, "1"),
        F(EKGHemChng, "1"),      F(EKGDeprSt, "1"),
        F(EKGNegT, "1"),         F(EyeAngGip, "1"),
        F(EyeAngAter, "1"),      F(Dispanser, "2"),
    };
    // Returns a reference to the static table, so callers never copy it and every test sees the
    // same entries.
    return fields;
}

// Applies "Name=value" pairs in the order written, so a prerequisite must precede the member that
// needs it. An unknown name makes DocFields::Find throw std::invalid_argument, which fails the
// test.
void Apply(TPIList& sheet, const QString& assignments)
{
    DocFields::Apply(sheet, SheetFields(), assignments);
}

// Counts how often a document's change listener fires. The lambda captures the counter by pointer,
// so the counter must stay alive for as long as the sheet may call the listener.
struct TCounter {
    int calls = 0;
    std::function<void()> Listener()
    {
        return [this] { ++calls; };
    }
};

} // namespace

// Each private slot is one QtTest case; a slot ending in _data supplies the rows that the slot of
// the same name fetches with QFETCH.
class TestDocuments : public QObject {
    Q_OBJECT
private slots:
    // --- Code lists -------------------------------------------------------------------------
    // A code list is a set of whole codes: "+" adds a code, "-" removes one.
    void codeList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QChar>("op");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // A list's text always begins and ends with a comma, so the empty list reads ",". The rows
        // with look-alike codes show that matching is by whole code, not substring: adding "1" to
        // ",11," appends it, and removing "9" from ",19," leaves the list alone.
        QTest::newRow("add to empty") << "," << QChar('+') << "9"
                                      << ",9,";
        QTest::newRow("add present once") << ",9," << QChar('+') << "9"
                                          << ",9,";
        QTest::newRow("add tail of a longer code") << ",11," << QChar('+') << "1"
                                                   << ",11,1,";
        QTest::newRow("add head of a longer code") << ",1," << QChar('+') << "11"
                                                   << ",1,11,";
        QTest::newRow("add inside a longer code") << ",212," << QChar('+') << "1"
                                                  << ",212,1,";
        // Adding an empty code clears the whole list rather than adding an entry. Removing an
        // empty code changes nothing.
        QTest::newRow("add empty code empties") << ",1,5,9," << QChar('+') << ""
                                                << ",";
        QTest::newRow("remove first of two") << ",9,11," << QChar('-') << "9"
                                             << ",11,";
        QTest::newRow("remove last of two") << ",11,9," << QChar('-') << "9"
                                            << ",11,";
        QTest::newRow("remove only element") << ",9," << QChar('-') << "9"
                                             << ",";
        QTest::newRow("remove not a tail of 11") << ",11,9," << QChar('-') << "1"
                                                 << ",11,9,";
        QTest::newRow("remove not a tail of 19") << ",19," << QChar('-') << "9"
                                                 << ",19,";
        QTest::newRow("remove whole code among look-alikes") << ",19,9,91," << QChar('-') << "9"
                                                             << ",19,91,";
        QTest::newRow("remove absent from empty") << "," << QChar('-') << "9"
                                                  << ",";
        QTest::newRow("remove empty code") << ",9," << QChar('-') << ""
                                           << ",9,";
    }
    void codeList()
    {
        QFETCH(QString, list);
        QFETCH(QChar, op);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        TCodeList codes;
        // An empty split (list ",") adds nothing, so the start state is still the empty list.
        for (const QString& c : list.split(',', Qt::SkipEmptyParts))
            codes.Add(c);
        // Checks that rebuilding from the row's list reproduces its text exactly: codes in
        // insertion order, each wrapped by commas.
        QCOMPARE(codes.Text(), list);
        if (op == '+')
            codes.Add(code);
        else
            codes.Remove(code);
        QCOMPARE(codes.Text(), expected);
    }

    // Both documents keep their lists as sets of whole codes.
    void documentCodeLists_data()
    {
        QTest::addColumn<bool>("card");
        QTest::newRow("sheet") << false;
        QTest::newRow("card") << true;
    }
    void documentCodeLists()
    {
        QFETCH(bool, card);
        // Held through the common base so that both document types are built the same way before
        // their own methods run.
        std::unique_ptr<TDBDocument> doc;
        if (card)
            doc = std::make_unique<TScriningCard>();
        else
            doc = std::make_unique<TPIList>();
        // A generic lambda, instantiated once per concrete type. The expert and automatic lists
        // must stay independent: clearing the automatic list with an empty code leaves ",11," in
        // the expert list.
        const auto run = [](auto& d) {
            d.AddExpertDiagnosis("11");
            d.AddExpertDiagnosis("9");
            d.AddExpertDiagnosis("9");
            QCOMPARE(d.ExpertDiagnoses(), QString(",11,9,"));
            d.RemoveExpertDiagnosis("1");
            QCOMPARE(d.ExpertDiagnoses(), QString(",11,9,"));
            d.RemoveExpertDiagnosis("9");
            QCOMPARE(d.ExpertDiagnoses(), QString(",11,"));
            d.AddAutoDiagnosis("11");
            d.AddAutoDiagnosis("1");
            QCOMPARE(d.AutoDiagnoses(), QString(",11,1,"));
            d.AddAutoDiagnosis("");
            QCOMPARE(d.AutoDiagnoses(), QString(","));
            QCOMPARE(d.ExpertDiagnoses(), QString(",11,"));
        };
        // The static_cast is valid because the branch above constructed doc as exactly that type.
        if (card)
            run(static_cast<TScriningCard&>(*doc));
        else
            run(static_cast<TPIList&>(*doc));
    }

    // --- Rounding of the Quetelet index ---------------------------------------------------------
    void roundToOneDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // 80 kg at 175 cm gives 80 / 1.75² = 80 / 3.0625 = 26.1224…, which rounds to 26.1.
        QTest::newRow("80 kg, 175 cm") << 26.122448979591837 << 26.1;
        // 31.25 (80 kg at 160 cm) is exact in binary, and a half rounds up, to 31.3.
        QTest::newRow("half, exact in binary") << 31.25 << 31.3;
        QTest::newRow("26.05") << 26.05 << 26.1;
        // 26.45 and 28.95 are stored slightly below the half in binary. The rows still expect the
        // half to round up, as it would on the decimal text.
        QTest::newRow("26.45, binary below the half") << 26.45 << 26.5;
        QTest::newRow("28.95, binary below the half") << 28.95 << 29.0;
        QTest::newRow("just below 29") << 28.999999999999996 << 29.0;
        QTest::newRow("below the half") << 26.0499 << 26.0;
        QTest::newRow("carry into the units") << 99.96 << 100.0;
        QTest::newRow("already one decimal") << 28.9 << 28.9;
        // A negative half rounds away from zero: -0.15 gives -0.2, not -0.1.
        QTest::newRow("negative, away from zero") << -0.15 << -0.2;
    }
    void roundToOneDecimal()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        // QCOMPARE on doubles uses a fuzzy compare, so an exact bit match is not required. It is
        // still close enough to tell 26.0 from 26.1.
        QCOMPARE(RoundToOneDecimal(value), expected);
    }

    // --- The sheet: Init --------------------------------------------------------------------
    void sheetNewDefaults()
    {
        TPIList sheet;
        // Members whose fresh value is not zero or empty. The expected DocDate is the test clock's
        // fixed "now", so a new sheet stamps the current time.
        const QHash<QString, QString> notZero = {
            {"DtpGID", "1"},       {"PrnLID", "-1"},      {"DocDate", TestSupport::FixedNow().toString(Qt::ISODate)},
            {"MprGID1", "-1"},     {"MprGID2", "-1"},     {"Smoking", "1"},
            {"HypMother", "2"},    {"HypFather", "2"},    {"InfMother", "2"},
            {"InfFather", "2"},    {"InsMother", "2"},    {"InsFather", "2"},
            {"DiabetMother", "2"}, {"DiabetFather", "2"},
        };
        for (const auto& f : SheetFields()) {
            // Any member not in the table is expected as "0", unless its own getter renders empty
            // text, as for empty strings, unset optionals or an invalid date time. In that case it
            // is expected empty.
            const QString expected = notZero.value(f.name, f.get(sheet).isEmpty() ? QString() : "0");
            QVERIFY2(f.get(sheet) == expected, qPrintable(f.name + " = " + f.get(sheet)));
        }
        QCOMPARE(sheet.IndexKetle(), 0.0);
        QCOMPARE(sheet.AutoDiagnoses(), QString(","));
        QCOMPARE(sheet.ExpertDiagnoses(), QString(","));
        // The three headache flags start false, so the combined column reads "000".
        QCOMPARE(sheet.CmpHeadach(), QString("000"));
        QVERIFY(sheet.AppPath().endsWith('/'));
        QVERIFY(!sheet.IsUpdating());
    }

    // Each setter writes its own member and no other.
    void sheetMembersAreSeparate()
    {
        // A default sheet serves as the reference that every untouched member must still equal.
        const TPIList fresh;
        for (const auto& f : SheetFields()) {
            TPIList sheet;
            // The prerequisite is set before the sample, so that the ObjDAD sample of 95 is
            // accepted under ObjCAD 150.
            Apply(sheet, f.prerequisite);
            f.set(sheet, f.sample);
            QVERIFY2(f.get(sheet) == f.sample, qPrintable(f.name + " = " + f.get(sheet)));
            // Both the prerequisite's members and the field itself are allowed to differ from the
            // fresh sheet; every other member must not.
            const QStringList touched = DocFields::Names(f.prerequisite) << f.name;
            for (const auto& other : SheetFields())
                if (!touched.contains(other.name))
                    QVERIFY2(other.get(sheet) == other.get(fresh), qPrintable(f.name + " changed " + other.name));
        }
    }

    void sheetInitResetsAllButMedicineDoses()
    {
        TPIList sheet;
        // The listener is attached before the samples are set. The final count of 1 therefore
        // shows that none of these setters, nor the two diagnosis additions, fired it; only Init
        // did.
        TCounter counter;
        sheet.SetOnChange(counter.Listener());
        for (const auto& f : SheetFields())
            f.set(sheet, f.sample);
        sheet.AddAutoDiagnosis("1");
        sheet.AddExpertDiagnosis("9");
        // Opening an update first lets the test check that Init closes it.
        sheet.BeginUpdate();
        // The clock is moved a day forward so that DocDate after Init can be told apart from the
        // fixed "now". It is restored right after, so later tests see the usual fixed time.
        TClock::SetFixed(TestSupport::FixedNow().addDays(1));
        sheet.Init();
        TClock::SetFixed(TestSupport::FixedNow());

        // These four members survive Init with their sample values; every other member returns to
        // a fresh sheet's value.
        const QStringList kept = {"MprDose1", "MprDose2", "MprFreq1", "MprFreq2"};
        const TPIList fresh;
        for (const auto& f : SheetFields()) {
            if (f.name == "DocDate")
                QCOMPARE(sheet.DocDate(), TestSupport::FixedNow().addDays(1));
            else if (kept.contains(f.name))
                QVERIFY2(f.get(sheet) == f.sample, qPrintable(f.name));
            else
                QVERIFY2(f.get(sheet) == f.get(fresh), qPrintable(f.name + " = " + f.get(sheet)));
        }
        QCOMPARE(sheet.IndexKetle(), 0.0);
        QCOMPARE(sheet.AutoDiagnoses(), QString(","));
        QCOMPARE(sheet.ExpertDiagnoses(), QString(","));
        // Init ends any update in progress and tells the (still registered) listener.
        QVERIFY(!sheet.IsUpdating());
        QCOMPARE(counter.calls, 1);
    }

    // --- The sheet: validating setters --------------------------------------------------------
    void sheetSetterChecks_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: accepted

        // Zero is accepted outside the 70..350 range, since it stands for a cleared value. The
        // "DAD 0 without CAD" row relies on the same rule.
        QTest::newRow("CAD 0") << ""
                               << "ObjCAD"
                               << "0"
                               << "";
        QTest::newRow("CAD 69") << ""
                                << "ObjCAD"
                                << "69" << Less("70");
        QTest::newRow("CAD 70") << ""
                                << "ObjCAD"
                                << "70"
                                << "";
        QTest::newRow("CAD 350") << ""
                                 << "ObjCAD"
                                 << "350"
                                 << "";
        QTest::newRow("CAD 351") << ""
                                 << "ObjCAD"
                                 << "351" << More("350");
        // 75 lies inside the range but below the ObjDAD of 80, so the message carries the ObjDAD
        // value as its bound.
        QTest::newRow("CAD below DAD") << "ObjCAD=150;ObjDAD=80"
                                       << "ObjCAD"
                                       << "75" << Less("80");
        // 60 fails both the range and the ObjDAD comparison. The row expects the range bound 70,
        // so the range is checked first.
        QTest::newRow("CAD range checked first") << "ObjCAD=150;ObjDAD=80"
                                                 << "ObjCAD"
                                                 << "60" << Less("70");
        // With ObjCAD at 0, any nonzero ObjDAD is above it, and the message bound reads "0".
        QTest::newRow("DAD without CAD") << ""
                                         << "ObjDAD"
                                         << "80" << More("0");
        QTest::newRow("DAD 0 without CAD") << ""
                                           << "ObjDAD"
                                           << "0"
                                           << "";
        // ObjDAD may equal ObjCAD but not exceed it: 95 over 90 is rejected, and 90 is accepted.
        QTest::newRow("DAD above CAD") << "ObjCAD=90"
                                       << "ObjDAD"
                                       << "95" << More("90");
        QTest::newRow("DAD equal to CAD") << "ObjCAD=90"
                                          << "ObjDAD"
                                          << "90"
                                          << "";
        QTest::newRow("DAD 29") << "ObjCAD=150"
                                << "ObjDAD"
                                << "29" << Less("30");
        // Under ObjCAD 350, a value of 201 is rejected with the range bound of 200.
        QTest::newRow("DAD range checked first") << "ObjCAD=350"
                                                 << "ObjDAD"
                                                 << "201" << More("200");
        // Decimal members report their bounds with a comma and two decimals, which is why "140,00"
        // appears here rather than "70".
        QTest::newRow("height low") << ""
                                    << "ObjGrowth"
                                    << "139.9" << Less("140,00");
        QTest::newRow("height high") << ""
                                     << "ObjGrowth"
                                     << "250.1" << More("250,00");
        QTest::newRow("weight low") << ""
                                    << "ObjMass"
                                    << "33.9" << Less("34,00");
        QTest::newRow("weight high") << ""
                                     << "ObjMass"
                                     << "200.5" << More("200,00");
        QTest::newRow("waist low") << ""
                                   << "ObjCircWst"
                                   << "59" << Less("60,00");
        QTest::newRow("waist high") << ""
                                    << "ObjCircWst"
                                    << "251" << More("250,00");
        QTest::newRow("hips low") << ""
                                  << "ObjCircTh"
                                  << "59" << Less("60,00");
        QTest::newRow("hips high") << ""
                                   << "ObjCircTh"
                                   << "251" << More("250,00");
        QTest::newRow("cholesterol low") << ""
                                         << "AlsBlChol"
                                         << "1.9" << Less("2,00");
        QTest::newRow("cholesterol high") << ""
                                          << "AlsBlChol"
                                          << "16.1" << More("16,00");
        QTest::newRow("ESR low") << ""
                                 << "AlsBlCOE"
                                 << "0.5" << Less("1,00");
        QTest::newRow("ESR high") << ""
                                  << "AlsBlCOE"
                                  << "61" << More("60,00");
        QTest::newRow("erythrocytes low") << ""
                                          << "AlsBlRed"
                                          << "2.4" << Less("2,50");
        QTest::newRow("erythrocytes high") << ""
                                           << "AlsBlRed"
                                           << "8.1" << More("8,00");
        QTest::newRow("glucose low") << ""
                                     << "AlsBlGluk"
                                     << "1.4" << Less("1,50");
        QTest::newRow("glucose high") << ""
                                      << "AlsBlGluk"
                                      << "50.5" << More("50,00");
        QTest::newRow("haemoglobin low") << ""
                                         << "AlsBlHb"
                                         << "69" << Less("70,00");
        QTest::newRow("haemoglobin high") << ""
                                          << "AlsBlHb"
                                          << "201" << More("200,00");
        QTest::newRow("urine protein negative") << ""
                                                << "AlsUrAlbum"
                                                << "-1" << Less("0,00");
        QTest::newRow("urine protein high") << ""
                                            << "AlsUrAlbum"
                                            << "1000.5" << More("1000,00");
        QTest::newRow("urine leucocytes negative") << ""
                                                   << "AlsUrLeucs"
                                                   << "-0.5" << Less("0,00");
        // The urine leucocyte and erythrocyte members have only a lower bound of zero, so 5000 is
        // accepted.
        QTest::newRow("urine leucocytes unbounded") << ""
                                                    << "AlsUrLeucs"
                                                    << "5000"
                                                    << "";
        QTest::newRow("urine erythrocytes negative") << ""
                                                     << "AlsUrRed"
                                                     << "-0.5" << Less("0,00");
        QTest::newRow("urine erythrocytes unbounded") << ""
                                                      << "AlsUrRed"
                                                      << "5000"
                                                      << "";
    }
    void sheetSetterChecks()
    {
        QFETCH(QString, before);
        QFETCH(QString, member);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TPIList sheet;
        Apply(sheet, before);
        // A misspelled member name throws std::invalid_argument, not AppException, so it fails the
        // row instead of being taken as a rejection.
        const auto& field = DocFields::Find(SheetFields(), member);
        // Captured before the attempt, so a rejection can be shown to leave the member unchanged.
        const QString old = field.get(sheet);
        try {
            field.set(sheet, value);
            // If a message was expected, reaching this point means the setter accepted a value it
            // should have refused.
            QVERIFY2(message.isEmpty(), "accepted");
            QCOMPARE(field.get(sheet), value);
        } catch (const AppException& e) {
            QCOMPARE(e.Message(), message);
            QCOMPARE(field.get(sheet), old);
        }
    }

    void sheetClearingSystolicClearsDiastolic()
    {
        TPIList sheet;
        TCounter counter;
        // Set before the listener is attached, so these assignments do not count.
        Apply(sheet, "ObjCAD=150;ObjDAD=90");
        sheet.SetOnChange(counter.Listener());
        sheet.SetObjCAD(140); // still above the diastolic: nothing else moves
        QCOMPARE(sheet.ObjDAD(), 90);
        QCOMPARE(counter.calls, 0);
        // Clearing ObjCAD also clears ObjDAD, and that change fires the listener once.
        sheet.SetObjCAD(0);
        QCOMPARE(sheet.ObjDAD(), 0);
        QCOMPARE(counter.calls, 1);
        // A second clear finds ObjDAD already 0, so nothing changes and nothing fires.
        sheet.SetObjCAD(0);
        QCOMPARE(counter.calls, 1);
    }

    // --- The sheet: derived values ------------------------------------------------------------
    void sheetIndexKetle()
    {
        TPIList sheet;
        sheet.SetObjGrowth(175);
        // The index needs both height and mass to be positive; with mass still 0 it stays at 0.
        QCOMPARE(sheet.IndexKetle(), 0.0);
        sheet.SetObjMass(80);
        // 80 / 1.75² = 26.12…, stored rounded to 26.1.
        QCOMPARE(sheet.IndexKetle(), 26.1);
        sheet.SetObjGrowth(0); // a cleared value keeps the last index
        QCOMPARE(sheet.IndexKetle(), 26.1);
        sheet.SetObjGrowth(160);
        // 80 / 1.6² = 31.25, which rounds half up to 31.3.
        QCOMPARE(sheet.IndexKetle(), 31.3);
        sheet.SetObjMass(0);
        QCOMPARE(sheet.IndexKetle(), 31.3);
    }

    void sheetHeadacheColumn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // The stored column is read as morning, day and evening flags, one character each. Only
        // '1' sets a flag, and characters past the third are ignored.
        QTest::newRow("morning and evening") << "101"
                                             << "101";
        QTest::newRow("day") << "010"
                             << "010";
        QTest::newRow("longer text") << "1110"
                                     << "111";
        QTest::newRow("not 1 is no") << "1x1"
                                     << "101";
        // Text shorter than three characters leaves the flags as they were. The day and evening
        // flags set before the call then read back as "011".
        QTest::newRow("too short sets none") << "10"
                                             << "011";
        QTest::newRow("empty sets none") << ""
                                         << "011";
    }
    void sheetHeadacheColumn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TPIList sheet;
        // The day and evening flags are set first, so a column that is ignored can be told apart
        // from one that clears all three.
        sheet.SetHeadacheDay(true);
        sheet.SetHeadacheEvening(true);
        sheet.SetCmpHeadach(stored);
        QCOMPARE(sheet.CmpHeadach(), expected);
    }

    // --- The sheet: notification ----------------------------------------------------------------
    void sheetNotification()
    {
        TPIList sheet;
        TCounter counter;
        sheet.SetOnChange(counter.Listener());
        // These setters do not fire the listener; only the diagnosis computation does, outside an
        // update.
        Apply(sheet, "ObjGrowth=175;ObjMass=80;CmpNoise=1;Dispanser=1");
        QCOMPARE(counter.calls, 0);
        sheet.ComputeAutoDiagnoses(QDate(1970, 1, 1));
        QCOMPARE(counter.calls, 1);

        // Updates nest: after two BeginUpdate calls, one EndUpdate still leaves the sheet
        // updating. The computation made inside the bracket does not fire the listener, and
        // closing the bracket does not fire it either.
        sheet.BeginUpdate();
        sheet.BeginUpdate();
        sheet.ComputeAutoDiagnoses(QDate(1970, 1, 1));
        sheet.EndUpdate();
        QVERIFY(sheet.IsUpdating());
        sheet.EndUpdate();
        QVERIFY(!sheet.IsUpdating());
        QCOMPARE(counter.calls, 1); // the sheet's EndUpdate does not notify

        // A surplus EndUpdate must not push the nesting count below zero. Otherwise the next
        // BeginUpdate would not mark the sheet as updating, and the later computation would not
        // notify.
        sheet.EndUpdate(); // unmatched: must not disturb the next bracket
        sheet.BeginUpdate();
        QVERIFY(sheet.IsUpdating());
        sheet.EndUpdate();
        sheet.ComputeAutoDiagnoses(QDate(1970, 1, 1));
        QCOMPARE(counter.calls, 2);
    }

    // --- The sheet: computer's conclusion ------------------------------------------------------
    void sheetAutoDiagnoses_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QDate>("born");
        QTest::addColumn<QString>("expected");
        // A birth date old enough to put the person in the older waist group.
        const QDate any(1970, 5, 5);
        QTest::newRow("nothing") << "" << any << ",";
        // At 200 cm the divisor is 4, so the mass sets the index directly. 116 kg gives 29.0 and
        // code 1. 115.8 kg gives 28.95, which reads 29.0, so also code 1. 115.6 kg gives 28.9, and
        // 100 kg gives 25.0, both code 2. 80 kg gives 20.0 and no code, while 79.6 kg gives 19.9
        // and code 3.
        QTest::newRow("index 29.0") << "ObjGrowth=200;ObjMass=116" << any << ",1,";
        QTest::newRow("index 28.95 reads 29.0") << "ObjGrowth=200;ObjMass=115.8" << any << ",1,";
        QTest::newRow("index 28.9") << "ObjGrowth=200;ObjMass=115.6" << any << ",2,";
        QTest::newRow("index 25.0") << "ObjGrowth=200;ObjMass=100" << any << ",2,";
        QTest::newRow("index 20.0") << "ObjGrowth=200;ObjMass=80" << any << ",";
        QTest::newRow("index 19.9") << "ObjGrowth=200;ObjMass=79.6" << any << ",3,";
        // With waist 95 and hips 100 the ratio is 0.95. The rows expect code 4 only for the birth
        // date labelled 41 years, so the age is taken from the clock's fixed date.
        QTest::newRow("waist, 40 years") << "ObjCircWst=95;ObjCircTh=100" << QDate(1986, 12, 31) << ",";
        QTest::newRow("waist, 41 years") << "ObjCircWst=95;ObjCircTh=100" << QDate(1985, 12, 31) << ",4,";
        QTest::newRow("waist, 39 years") << "ObjCircWst=95;ObjCircTh=100" << QDate(1987, 1, 1) << ",";
        QTest::newRow("young, waist over 100") << "ObjCircWst=101;ObjCircTh=120" << QDate(1990, 1, 1) << ",4,";
        QTest::newRow("young, ratio over 1") << "ObjCircWst=90;ObjCircTh=85" << QDate(1990, 1, 1) << ",4,";
        // For the older person, 82/90 = 0.911 exceeds 0.9 and gives code 4, while 82/92 = 0.891
        // gives none.
        QTest::newRow("older, ratio over 0.9") << "ObjCircWst=82;ObjCircTh=90" << any << ",4,";
        QTest::newRow("older, ratio under 0.9") << "ObjCircWst=82;ObjCircTh=92" << any << ",";
        // A waist without hips, or no birth date at all, gives no waist code.
        QTest::newRow("waist without hips") << "ObjCircWst=120" << any << ",";
        QTest::newRow("no birth date") << "ObjCircWst=120;ObjCircTh=100" << QDate() << ",";
        // All six complaints together give code 5 alone, not code 6 as well.
        QTest::newRow("all six complaints")
            << "HeadacheDay=1;CmpGiddine=1;CmpNoise=1;CmpLowerin=1;CmpFatig=1;CmpDiffic=1" << any << ",5,";
        QTest::newRow("noise") << "CmpNoise=1" << any << ",6,";
        QTest::newRow("memory") << "CmpLowerin=1" << any << ",6,";
        QTest::newRow("headache alone") << "HeadacheMorning=1" << any << ",";
        QTest::newRow("headache and dizziness") << "HeadacheEvening=1;CmpGiddine=1" << any << ",6,";
        QTest::newRow("tired, hard, irritable") << "CmpFatig=1;CmpDiffic=1;CmpIrritab=1" << any << ",6,";
        QTest::newRow("tired, hard") << "CmpFatig=1;CmpDiffic=1" << any << ",";
        // All four urination complaints give code 7; any smaller set gives code 8.
        QTest::newRow("all urination") << "CmpUrInc=1;CmpUrStran=1;CmpUrNight=1;CmpUrColor=1" << any << ",7,";
        QTest::newRow("some urination") << "CmpUrNight=1" << any << ",8,";
        // 135/85 and 139/89 give code 10, while 135/83 and 130/85 give none. 140/80 and 120/90
        // give code 9, as does 120/70 once PinPrepAD is set.
        QTest::newRow("135/85") << "ObjCAD=135;ObjDAD=85" << any << ",10,";
        QTest::newRow("139/89") << "ObjCAD=139;ObjDAD=89" << any << ",10,";
        QTest::newRow("135/83") << "ObjCAD=135;ObjDAD=83" << any << ",";
        QTest::newRow("130/85") << "ObjCAD=130;ObjDAD=85" << any << ",";
        QTest::newRow("140/80") << "ObjCAD=140;ObjDAD=80" << any << ",9,";
        QTest::newRow("120/90") << "ObjCAD=120;ObjDAD=90" << any << ",9,";
        QTest::newRow("120/70 with medicines") << "ObjCAD=120;ObjDAD=70;PinPrepAD=1" << any << ",9,";
        // Index 26.1 gives code 2, waist ratio 0.95 for an older person gives code 4, noise gives
        // 6, partial urination gives 8, and 150/95 gives 9. The codes appear in the order the
        // steps run, and 10 does not appear.
        QTest::newRow("several, in step order")
            << "ObjCAD=150;ObjDAD=95;CmpUrInc=1;CmpNoise=1;ObjGrowth=175;ObjMass=80;ObjCircWst=95;ObjCircTh=100" << any
            << ",2,4,6,8,9,";
    }
    void sheetAutoDiagnoses()
    {
        QFETCH(QString, answers);
        QFETCH(QDate, born);
        QFETCH(QString, expected);
        TPIList sheet;
        Apply(sheet, answers);
        sheet.ComputeAutoDiagnoses(born);
        QCOMPARE(sheet.AutoDiagnoses(), expected);
    }

    void sheetAutoDiagnosesAreRecomputed()
    {
        TPIList sheet;
        // The expert list is filled first to show that recomputing the automatic list leaves it
        // alone.
        sheet.AddExpertDiagnosis("11");
        Apply(sheet, "ObjCAD=150;CmpNoise=1;CmpUrInc=1");
        sheet.ComputeAutoDiagnoses(QDate(1970, 1, 1));
        QCOMPARE(sheet.AutoDiagnoses(), QString(",6,8,9,"));
        // The second computation replaces the automatic list rather than adding to it. With ObjCAD
        // cleared, PinPrepAD alone still gives code 9.
        Apply(sheet, "ObjCAD=0;CmpNoise=0;CmpUrInc=0;PinPrepAD=1");
        sheet.ComputeAutoDiagnoses(QDate(1970, 1, 1));
        QCOMPARE(sheet.AutoDiagnoses(), QString(",9,"));
        QCOMPARE(sheet.ExpertDiagnoses(), QString(",11,"));
    }
};

VELTA_TEST_MAIN(TestDocuments)
#include "test_documents.moc"
