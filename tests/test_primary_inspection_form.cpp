// The primary inspection sheet window over a real workstation database: a patient, the
// diagnosis book and three medicines. The window is shown modelessly and driven from the
// keyboard; every box is answered through the dialog seam.
#include "DocumentWindowDriver.h"
#include "TestSupport.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "ui/Widget_Application.h"
#include "data/Unit_DataModule.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/form_primary_inspection.h"
#include "ui_form_primary_inspection.h"
#include <QDateEdit>
#include <QLabel>
#include <QTabBar>
#include "base/Unit_Clock.h"
#include <QTimer>

using namespace TestSupport;

namespace {
// The three question texts are matched against what the dialog seam recorded, so any change of
// wording in the form must be made here as well. In the tests below, Esc asks kCloseQuestion,
// Ctrl+F6 and btnNewClick ask kNewQuestion, and Ctrl+F5 and btnUpdateClick ask kUpdateQuestion.
const char* const kCloseQuestion = "Закрыть ЛИСТ ОБСЛЕДОВАНИЯ?";
const char* const kNewQuestion = "Записать как НОВЫЙ ДОКУМЕНТ ?";
const char* const kUpdateQuestion = "Обновить информацию в Базе Данных ?";

// Seeds one chain of rows, all with id 1: hospital, region, city, street, address, registration
// area and person. It also adds three medicines with GIDs 21, 22 and 23 and, unless withDiagnoses
// is false, diagnoses 1 to 15 named "Диагноз N". The person's fields are what page 1 of a new
// sheet shows. The diagnosis numbers are what the automatic conclusion lists.
void Fixture(TWorkstation& ws, bool withDiagnoses = true)
{
    // Each row refers only to ids inserted above it, so the list is kept in parent-before-child
    // order.
    const char* rows[] = {
        "insert into Hospital(HspGID, MU) values(1, 'ПОЛИКЛИНИКА №1')",
        "insert into Region(RegGID, RegName) values(1, 'ГРОДНЕНСКИЙ')",
        "insert into City(CityLID, CityName, RegGID) values(1, 'ГРОДНО', 1)",
        "insert into Street(StrLID, StrName, CityLID) values(1, 'УЛ. СОВЕТСКАЯ', 1)",
        "insert into Address(AdrLID, AdrHousNum, AdrRoomNum, CityLID, StrLID) values(1, '12', '5', 1, 1)",
        "insert into RegistrationArea(AreaLID, AreaCode, HspGID) values(1, '15', 1)",
        "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, PrnDate, AdrLID, AreaLID) "
        "values(1, 'ПЕТРОВА', 'АННА', 'ИВАНОВНА', '1960-05-01', 1, 1)",
        "insert into MedPreparat(MprGID, MprName1, MprDose, MprDoseDay) values(21, 'Амлодипин', 5, 1)",
        "insert into MedPreparat(MprGID, MprName1, MprDose, MprDoseDay) values(22, 'ЛИЗИНОПРИЛ', 10, 2)",
        "insert into MedPreparat(MprGID, MprName1, MprDose, MprDoseDay) values(23, 'ЭНАЛАПРИЛ', 2.5, 2)",
    };
    for (const char* sql : rows)
        ws.Exec(QString::fromUtf8(sql));
    // With false the Diagnosis table stays empty, which EditDocument answers with
    // EAppInfoException (see emptyDiagnosisTableKeepsTheWindowClosed).
    if (withDiagnoses)
        for (int i = 1; i <= 15; ++i)
            ws.Exec(QString("insert into Diagnosis(DiagGID, DiagName) values(%1, 'Диагноз %1')").arg(i));
}

// A click on a box's mark (a box may stretch far beyond its caption).
void Click(QCheckBox* box)
{
    // QTest::mouseClick defaults to the widget's centre. x = 6 at half height aims at the
    // indicator on the left edge instead.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Binds the driver to the sheet form and hands it the fixture. The lambda captures withDiagnoses
// by value, so it stays valid whenever the driver runs it.
struct TSheetWindow : TDocumentWindowDriver<TPrimaryInspectionForm> {
    explicit TSheetWindow(bool withDiagnoses = true)
        : TDocumentWindowDriver([withDiagnoses](TWorkstation& ws) { Fixture(ws, withDiagnoses); })
    {}
    // ui() exposes the generated widgets for direct access. sheet() exposes the form's in-memory
    // record, which the tests read to see what a field actually committed.
    Ui::PrimaryInspectionForm* ui() const { return form->Form(); }
    const TPIList& sheet() const { return form->Sheet(); }
    // The qualified name is needed: an unqualified Red inside this struct would find this member
    // and recurse.
    bool Red(QWidget* w) const { return TestSupport::Red(w); }
};
} // namespace

class TestPrimaryInspectionForm : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function. Clearing the recorded questions makes
    // AskedTexts hold only the current test's boxes. Resetting the explorer entries drops the
    // entry that editDocumentThroughTheMainWindowsEntry registers.
    void init()
    {
        TDialogs::ClearAsked();
        ExplorerEntries() = TExplorerEntries();
    }

    // A new sheet starts on the first page with the focus on the number field and the result tabs
    // on index 1. The date is today, and the smoking, spirits and dispensary groups have their
    // default boxes ticked. The heredity boxes start grey, the numeric fields show "0", and the
    // medicine panel is hidden.
    void newSheetOpensWithItsDefaults()
    {
        TSheetWindow w;
        w.Open();
        QCOMPARE(w.form->objectName(), QString("PrimaryInspectionForm"));
        QCOMPARE(w.focus(), w.ui()->edListNo);
        QCOMPARE(w.ui()->pcMain->currentIndex(), 0);
        QCOMPARE(w.ui()->pcResult->currentIndex(), 1);
        QCOMPARE(w.form->windowTitle(), QString("Лист первичного обследования : F1 - Основное"));
        QCOMPARE(w.ui()->edInspectionDate->date(), FixedNow().date());
        QVERIFY(w.ui()->chbSmoking1->isChecked() && !w.ui()->chbSmoking0->isChecked());
        QVERIFY(w.ui()->chbSpirt0->isChecked());
        QVERIFY(w.ui()->chbDisp1->isChecked());
        for (QCheckBox* b :
             {w.ui()->chbMotherHyper, w.ui()->chbMoterInfarct, w.ui()->chbFatherInsult, w.ui()->chbFatherDiabet})
            QCOMPARE(b->checkState(), Qt::PartiallyChecked);
        for (QLineEdit* e : {w.ui()->edADHi, w.ui()->edADLow, w.ui()->edHeight, w.ui()->edThighSize,
                             w.ui()->edBloodErythrocytes, w.ui()->edGlucose})
            QCOMPARE(e->text(), QString("0"));
        QVERIFY(w.ui()->pnlPreparations->isHidden());
        QCOMPARE(w.ui()->edFName->text(), QString("ПЕТРОВА"));
        // The stored '1960-05-01' is shown in day.month.year form.
        QCOMPARE(w.ui()->edBirthday->text(), QString("01.05.1960"));
        QCOMPARE(w.ui()->edRegionName->text(), QString("ГРОДНЕНСКИЙ"));
        QCOMPARE(w.ui()->edStreet->text(), QString("УЛ. СОВЕТСКАЯ"));
        QCOMPARE(w.ui()->edLpuName->text(), QString("ПОЛИКЛИНИКА №1"));
        QCOMPARE(w.ui()->edSection->text(), QString("15"));
        // The legend answer is ticked while its group is disabled, so it cannot be changed here.
        QVERIFY(w.ui()->chbLegendYes->isChecked() && !w.ui()->gbLegend->isEnabled());
    }

    void filledSavedReopenedAndUpdated()
    {
        TSheetWindow w;
        w.Open();
        w.Enter(w.ui()->edListNo, " a1  2");
        // Worked case: " a1  2" loses its leading blank, has its double blank collapsed and is
        // upper-cased to "A1 2". The sheet keeps the normalised text, not the typed one.
        QCOMPARE(w.ui()->edListNo->text(), QString("A1 2")); // upper case, blanks normalised
        QCOMPARE(w.sheet().DocNumber(), QString("A1 2"));
        w.Enter(w.ui()->edADHi, "150");
        w.Enter(w.ui()->edADLow, "95");
        w.Enter(w.ui()->edHeight, "175");
        w.Enter(w.ui()->edWeight, "80");
        // Worked number: 80 / 1.75² = 80 / 3.0625 = 26.12…, and the sheet holds 26.1, one decimal.
        QCOMPARE(w.sheet().IndexKetle(), 26.1);

        // The title follows the page, naming its function key and caption.
        w.Key(Qt::Key_F2);
        QCOMPARE(w.form->windowTitle(), QString("Лист первичного обследования : F2 - Жалобы"));
        w.Tick(w.ui()->chbNoise);
        QVERIFY(w.sheet().CmpNoise());
        w.ui()->chbPreparations->setFocus();
        // Space ticks the box; the panel appears and the focus moves into the first name field.
        // The intake flag is stored on that move.
        w.Key(Qt::Key_Space);
        QVERIFY(w.ui()->pnlPreparations->isVisible());
        QCOMPARE(w.focus(), w.ui()->edPrep1); // leaving the box stored the intake
        QVERIFY(w.sheet().PinPrepAD());
        // The typed prefix selects row 22 of MedPreparat. Its name, dose 10 and 2 times a day fill
        // the first row, and its GID is kept in the sheet.
        w.PickWithF10("ЛИЗ");
        QCOMPARE(w.ui()->edPrep1->text(), QString("ЛИЗИНОПРИЛ"));
        QCOMPARE(w.ui()->edPrep1Dose->text(), QString("10"));
        QCOMPARE(w.ui()->edPrep1DayDoseCount->text(), QString("2"));
        QCOMPARE(w.sheet().MprGID1(), 22);
        // A comma decimal is accepted. It is stored as 12.5 and shown again as "12,5" on
        // reopening.
        w.Enter(w.ui()->edPrep1Dose, "12,5");
        w.Enter(w.ui()->edPrep1DayDoseCount, "3");

        w.Key(Qt::Key_F3);
        w.ui()->chbSmoking2->setFocus();
        // Ticking "бросил" unticks the other smoking boxes. Return leaves the box, and that is
        // when 2 reaches the sheet.
        w.Key(Qt::Key_Space); // one-of-N: only "бросил" stays ticked
        w.Key(Qt::Key_Return);
        QCOMPARE(w.sheet().Smoking(), 2);

        w.Key(Qt::Key_F5);
        QCOMPARE(w.form->windowTitle(), QString("Лист первичного обследования : F5 - Заключение и лечение"));
        // 26.1: overweight (2); noise alone (6); 150/95 (9); in the order of the book.
        QCOMPARE(w.ui()->edResultAuto->toPlainText(), QString("Диагноз 2\nДиагноз 6\nДиагноз 9"));
        // On the conclusion page a digit key jumps to the matching expert box. Ticking the first
        // stores diagnosis 9 as a comma-wrapped list, ",9,".
        w.Key(Qt::Key_1);
        QCOMPARE(w.focus(), w.ui()->chbRes1);
        w.Tick(w.ui()->chbRes1);
        QCOMPARE(w.sheet().ExpertDiagnoses(), QString(",9,"));

        TDialogs::SetNextAnswer(TButton::Yes);
        // Answering Yes to the new-document question stores the sheet, hides the window with
        // SavedAsNew and gives the sheet a positive DocLID.
        w.Key(Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(AskedTexts(), QStringList{kNewQuestion});
        QCOMPARE(w.form->result(), int(TPrimaryInspectionForm::SavedAsNew));
        QVERIFY(!w.form->isVisible());
        const int docLID = w.sheet().DocLID();
        QVERIFY(docLID > 0);
        QCOMPARE(w.ws.Scalar("select count(*) from PrimaryInspection").toInt(), 1);
        // ObjCAD and ObjDAD hold the systolic and diastolic values, here 150/95.
        QCOMPARE(w.ws.Scalar("select ObjCAD || '/' || ObjDAD from PrimaryInspection").toString(), QString("150/95"));
        QCOMPARE(w.ws.Scalar("select MprDose1 from PrimaryInspection").toDouble(), 12.5);
        // The ordered subquery fixes the sequence group_concat sees. Type 0 rows are the automatic
        // conclusion (2, 6, 9), and the type 1 row is the expert pick (9).
        QCOMPARE(w.ws.Scalar("select group_concat(DiagGID || ':' || DiagType) from "
                             "(select * from PrimDiag order by DiagType, DiagGID)")
                     .toString(),
                 QString("2:0,6:0,9:0,9:1"));

        // A reopened sheet puts the focus on the systolic field, not on the number field as a new
        // sheet does.
        w.Open(docLID);
        QCOMPARE(w.focus(), w.ui()->edADHi);
        QCOMPARE(w.ui()->edListNo->text(), QString("A1 2"));
        QCOMPARE(w.ui()->edWeight->text(), QString("80"));
        QCOMPARE(w.ui()->edPrep1->text(), QString("ЛИЗИНОПРИЛ"));
        QCOMPARE(w.ui()->edPrep1Dose->text(), QString("12,5"));
        QVERIFY(w.ui()->chbSmoking2->isChecked() && !w.ui()->chbSmoking1->isChecked());
        QVERIFY(w.ui()->chbRes1->isChecked());
        QVERIFY(!w.ui()->pnlPreparations->isHidden());
        w.Enter(w.ui()->edADHi, "130"); // the diastolic follows down
        QCOMPARE(w.ui()->edADLow->text(), QString("95"));
        w.Enter(w.ui()->edADLow, "85");
        TDialogs::SetNextAnswer(TButton::Yes);
        // On a stored sheet the save overwrites it. The result is SavedOver and the Document table
        // still holds one row.
        w.Key(Qt::Key_F5, Qt::ControlModifier); // page 5 with a fresh conclusion, then the save
        QCOMPARE(AskedTexts(), QStringList{kUpdateQuestion});
        QCOMPARE(w.form->result(), int(TPrimaryInspectionForm::SavedOver));
        QCOMPARE(w.ws.Scalar("select count(*) from Document").toInt(), 1);
        QCOMPARE(w.ws.Scalar("select ObjCAD || '/' || ObjDAD from PrimaryInspection").toString(), QString("130/85"));
        // The intake of medicines keeps 9 in the conclusion.
        QCOMPARE(w.ws.Scalar("select count(*) from PrimDiag where DiagType = 0 and DiagGID = 9").toInt(), 1);
    }

    // What the pick shows is what is stored: name, dose and times a day of both rows, saved
    // straight from the name field, and a second pick over a row with a typed dose.
    void pickedMedicinesAreStoredWhole()
    {
        TSheetWindow w;
        w.Open();
        w.Key(Qt::Key_F2);
        w.ui()->chbPreparations->setFocus();
        w.Key(Qt::Key_Space);
        // The lower-case prefix still finds the upper-case medicine, and its 2.5 dose is shown
        // with a comma.
        w.PickWithF10("эна");
        QCOMPARE(w.ui()->edPrep1Dose->text(), QString("2,5"));
        w.ui()->edPrep2->setFocus();
        w.PickWithF10("лиз");
        w.Enter(w.ui()->edPrep2Dose, "20"); // typed over, then picked again: the pick's
        w.ui()->edPrep2->setFocus();
        // The second pick replaces the typed 20 with the picked medicine's own dose 5 and 1 time a
        // day.
        w.PickWithF10("амл");
        QCOMPARE(w.ui()->edPrep2Dose->text(), QString("5"));
        QCOMPARE(w.ui()->edPrep2DayDoseCount->text(), QString("1"));
        // The save starts from the name field, so this checks that dose and frequency come from
        // the pick, not from leaving their fields.
        w.ui()->edPrep1->setFocus();
        TDialogs::SetNextAnswer(TButton::Yes);
        // On a never-saved sheet Ctrl+F5 inserts it, still reporting SavedOver (as
        // updatingANewSheetInsertsIt shows).
        w.Key(Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(w.form->result(), int(TPrimaryInspectionForm::SavedOver));
        // SQLite concatenates a real value as text with its decimal point, so dose 5 reads "5.0"
        // while 2.5 reads "2.5".
        QCOMPARE(w.ws.Scalar("select MprGID1 || ' ' || MprDose1 || ' ' || MprFreq1 || ' ' || MprGID2 || ' ' || "
                             "MprDose2 || ' ' || MprFreq2 from PrimaryInspection")
                     .toString(),
                 QString("23 2.5 2 21 5.0 1"));
    }

    // The date is one stop: Tab from «Код» lands in it with the day selected, digits fill day,
    // month and year, and the next Tab leaves for the pressure; a number typed there is the
    // pressure, not the month. A new sheet dated another day says so.
    void dateFieldIsOneStop()
    {
        TSheetWindow w;
        w.Open();
        QDateEdit* date = w.ui()->edInspectionDate;
        // The note label is found by object name under the date's parent. For today's date it
        // stays hidden.
        QLabel* note = date->parentWidget()->findChild<QLabel*>("edInspectionDateNotToday");
        QVERIFY(note);
        QVERIFY(note->isHidden());
        w.ui()->edListCode->setFocus();
        // One Tab reaches the date, and the next Tab goes straight to the systolic field: the
        // date's sections take no Tab stops of their own.
        w.Key(Qt::Key_Tab);
        QCOMPARE(w.focus(), static_cast<QWidget*>(date));
        w.Key(Qt::Key_Tab);
        QCOMPARE(w.focus(), w.ui()->edADHi);
        // Digits typed after that Tab go into the pressure field and leave the date at today.
        TypeText(w.focus(), "165");
        w.Key(Qt::Key_Return);
        QCOMPARE(w.sheet().ObjCAD(), 165);
        QCOMPARE(date->date(), TClock::Today());

        // Return moved the focus one field on from the systolic field, so two Backtabs are needed
        // to get back to the date.
        w.Key(Qt::Key_Backtab, Qt::ShiftModifier);
        w.Key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(w.focus(), static_cast<QWidget*>(date));
        // Selecting the day section first makes the digits fill day, month and year in turn:
        // "01122026" gives 1 December 2026.
        date->setSelectedSection(QDateTimeEdit::DaySection);
        TypeText(date, "01122026");
        QCOMPARE(date->date(), QDate(2026, 12, 1));
        QVERIFY(note->isVisible());
        QVERIFY(note->text().contains("не сегодня"));
        // Leaving the date with Tab commits it to the sheet's DocDate and lands on the systolic
        // field.
        w.Key(Qt::Key_Tab);
        QCOMPARE(w.focus(), w.ui()->edADHi);
        QCOMPARE(w.sheet().DocDate().date(), QDate(2026, 12, 1));

        // A stored sheet of another day is no news.
        TDialogs::SetNextAnswer(TButton::Yes);
        w.Key(Qt::Key_F6, Qt::ControlModifier);
        w.Open(w.sheet().DocLID());
        // After reopening, the label is looked up again. It stays hidden although the stored date
        // differs from today.
        QVERIFY(note = w.ui()->edInspectionDate->parentWidget()->findChild<QLabel*>("edInspectionDateNotToday"));
        QVERIFY(note->isHidden());
    }

    void updatingANewSheetInsertsIt()
    {
        TSheetWindow w;
        w.Open();
        TDialogs::SetNextAnswer(TButton::Yes);
        // Called directly, without a key, the update path on an unsaved sheet inserts one row and
        // reports SavedOver.
        w.form->btnUpdateClick();
        QCOMPARE(w.form->result(), int(TPrimaryInspectionForm::SavedOver));
        QCOMPARE(w.ws.Scalar("select count(*) from PrimaryInspection").toInt(), 1);
    }

    void noOrCancelStoresNothing()
    {
        // Both No and Cancel leave the window open and write no Document row.
        for (int answer : {int(TButton::No), int(TButton::Cancel)}) {
            TSheetWindow w;
            w.Open();
            TDialogs::SetNextAnswer(answer);
            w.form->btnNewClick();
            QVERIFY(w.form->isVisible());
            QCOMPARE(w.ws.Scalar("select count(*) from Document").toInt(), 0);
        }
    }

    void medicineValidation_data()
    {
        QTest::addColumn<QStringList>("row1"); // name, dose, times a day
        QTest::addColumn<QStringList>("row2");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focused");
        // Each row lists name, dose and times a day. "focused" is the object name expected to hold
        // the focus afterwards. "edListNo" means validation passed and the new-document question
        // was asked and answered No.
        const QStringList none{"", "", ""};
        QTest::newRow("no medicine") << none << QStringList{"", "5", "1"}
                                     << QStringList{"Не указан гипотензивный препарат"} << "edPrep1";
        // A missing dose and a missing count produce the same message; only the focused field
        // tells them apart.
        QTest::newRow("no dose") << QStringList{"А", "", "1"} << none
                                 << QStringList{"Не указана дозировка препарата №1"} << "edPrep1Dose";
        QTest::newRow("no count") << QStringList{"А", "5", ""} << none
                                  << QStringList{"Не указана дозировка препарата №1"} << "edPrep1DayDoseCount";
        QTest::newRow("second row") << QStringList{"А", "5", "1"} << QStringList{"Б", "5", ""}
                                    << QStringList{"Не указана дозировка препарата №2"} << "edPrep2DayDoseCount";
        // Worked case: row 1 lacks both dose and count but is reported once. Row 2 lacks its dose,
        // so the messages come one per row, in row order. The focus ends on the second row's first
        // empty field.
        QTest::newRow("both rows") << QStringList{"А", "", ""} << QStringList{"Б", "", "2"}
                                   << QStringList{"Не указана дозировка препарата №1",
                                                  "Не указана дозировка препарата №2"}
                                   << "edPrep2Dose";
        QTest::newRow("complete") << QStringList{"А", "5", "1"} << none << QStringList{kNewQuestion} << "edListNo";
    }

    void medicineValidation()
    {
        QFETCH(QStringList, row1);
        QFETCH(QStringList, row2);
        QFETCH(QStringList, messages);
        QFETCH(QString, focused);
        TSheetWindow w;
        w.Open();
        w.Key(Qt::Key_F2);
        w.ui()->chbPreparations->setFocus();
        w.Key(Qt::Key_Space);
        const QList<QLineEdit*> edits{w.ui()->edPrep1, w.ui()->edPrep1Dose, w.ui()->edPrep1DayDoseCount,
                                      w.ui()->edPrep2, w.ui()->edPrep2Dose, w.ui()->edPrep2DayDoseCount};
        // The texts go in with setText, bypassing any commit on leaving. The switch to page F1
        // follows, so a failed check has to bring the medicine page back by itself.
        const QStringList texts = row1 + row2;
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->setText(texts[i]);
        w.Key(Qt::Key_F1);
        TDialogs::SetNextAnswer(TButton::No);
        w.form->btnNewClick();
        QCOMPARE(AskedTexts(), messages);
        QCOMPARE(w.focus()->objectName(), focused);
        // A medicine field with the focus means page index 1. A passed check leaves the first
        // page.
        QCOMPARE(w.ui()->pcMain->currentIndex(), focused == "edListNo" ? 0 : 1);
        QVERIFY(w.form->isVisible());
        QCOMPARE(w.ws.Scalar("select count(*) from Document").toInt(), 0);
    }

    void medicineGapIsReportedOnce()
    {
        TSheetWindow w;
        w.Open();
        w.Key(Qt::Key_F2);
        w.ui()->chbPreparations->setFocus();
        w.Key(Qt::Key_Space);
        // Once: the save does not repeat what the way to the conclusion page has just said.
        w.Key(Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(AskedTexts(), QStringList{"Не указан гипотензивный препарат"});
        QCOMPARE(w.ui()->pcMain->currentIndex(), 1);
        QCOMPARE(w.focus(), w.ui()->edPrep1);
        // A click on the conclusion tab checks too.
        TDialogs::ClearAsked();
        // A page change made in code runs the same check and falls back to page index 1.
        w.ui()->pcMain->setCurrentIndex(4);
        QCOMPARE(AskedTexts(), QStringList{"Не указан гипотензивный препарат"});
        QCOMPARE(w.ui()->pcMain->currentIndex(), 1);
    }

    void badNumbersKeepTheFieldAndTheSheet()
    {
        TSheetWindow w;
        w.Open();
        // Each case names a field, the text typed, the expected message and a getter for the sheet
        // value that the field feeds.
        struct TCase {
            QLineEdit* edit;
            const char* text;
            const char* message;
            std::function<double()> value;
        };
        const TPIList& s = w.sheet();
        const TCase cases[] = {
            {w.ui()->edADHi, "1a5", "Вводите только цифры!", [&] { return double(s.ObjCAD()); }},
            {w.ui()->edADHi, "400", "Значение не может быть больше чем 350.", [&] { return double(s.ObjCAD()); }},
            {w.ui()->edHeight, "abc", "Вводите только цифры!", [&] { return s.ObjGrowth(); }},
            {w.ui()->edHeight, "100", "Значение не может быть меньше чем 140,00.", [&] { return s.ObjGrowth(); }},
            {w.ui()->edBloodErythrocytes, "9", "Значение не может быть больше чем 8,00.", [&] { return s.AlsBlRed(); }},
            {w.ui()->edPrep1DayDoseCount, "-2", "Вводите только цифры!", [&] { return double(s.MprFreq1()); }},
        };
        for (const TCase& c : cases) {
            TDialogs::ClearAsked();
            // The day-dose field sits on page index 1 and needs the medicine box ticked to be
            // visible. The erythrocytes are on index 3, and the others are on the first page.
            const int page = c.edit == w.ui()->edPrep1DayDoseCount ? 1 : c.edit == w.ui()->edBloodErythrocytes ? 3 : 0;
            if (page == 1) {
                w.ui()->pcMain->setCurrentIndex(1);
                w.ui()->chbPreparations->setChecked(true);
            } else {
                w.ui()->pcMain->setCurrentIndex(page);
            }
            // The value is taken before the bad entry so the check can show that a refused entry
            // leaves the sheet unchanged.
            const double before = c.value();
            w.Enter(c.edit, QString::fromUtf8(c.text));
            QCOMPARE(AskedTexts(), QStringList{QString::fromUtf8(c.message)});
            QCOMPARE(w.focus(), c.edit);
            QVERIFY(w.Red(c.edit));
            QCOMPARE(c.value(), before);
            // Corrected, the field turns black and the value goes in.
            w.Enter(c.edit, "");
            QVERIFY(!w.Red(c.edit));
            QCOMPARE(c.value(), 0.0);
            QVERIFY(AskedTexts().size() == 1);
        }
        // The diastolic is entered after the systolic only.
        TDialogs::ClearAsked();
        // The systolic cases ended with an empty entry, so ObjCAD is 0. That makes 0 the
        // diastolic's upper bound, and 80 is refused with "больше чем 0".
        w.ui()->pcMain->setCurrentIndex(0);
        w.Enter(w.ui()->edADLow, "80");
        QCOMPARE(AskedTexts(), QStringList{"Значение не может быть больше чем 0."});
    }

    void oneOfNGroups()
    {
        TSheetWindow w;
        w.Open();
        w.Key(Qt::Key_F3);
        QCheckBox* gaveUp = w.ui()->chbSmoking2;
        // A click ticks "бросил" and clears both siblings. A second click on the ticked box does
        // not untick it.
        Click(gaveUp);
        QVERIFY(gaveUp->isChecked() && !w.ui()->chbSmoking1->isChecked() && !w.ui()->chbSmoking0->isChecked());
        Click(gaveUp); // a ticked box stays ticked
        QVERIFY(gaveUp->isChecked());
        // Tab order 0, 2, 1: leaving "бросил" forward reaches "курит", which stores nothing.
        QCOMPARE(w.focus(), gaveUp);
        // The first Return moves from "бросил" to "курит". The second leaves "курит" without
        // changing the stored 2.
        w.Key(Qt::Key_Return);
        QCOMPARE(w.focus(), w.ui()->chbSmoking1);
        w.Key(Qt::Key_Return);
        QCOMPARE(w.sheet().Smoking(), 2);
        Click(w.ui()->chbSpirt3);
        w.Key(Qt::Key_Return);
        QCOMPARE(w.sheet().Spirits(), 3);
        // The sum shows exactly one of the two spirits boxes is ticked after the click.
        QCOMPARE(int(w.ui()->chbSpirt0->isChecked()) + w.ui()->chbSpirt3->isChecked(), 1);

        w.Key(Qt::Key_F5);
        Click(w.ui()->chbDisp3);
        w.Key(Qt::Key_Return);
        // Worked case: the third dispensary box stores 2. The box number is not the stored value,
        // and the default box is cleared.
        QCOMPARE(int(w.sheet().Dispanser()), 2);
        QVERIFY(!w.ui()->chbDisp1->isChecked());
    }

    void heredityBoxesKeepTheirThreeStates()
    {
        TSheetWindow w;
        w.Open();
        w.Key(Qt::Key_F3);
        QCheckBox* box = w.ui()->chbMotherHyper;
        box->setFocus();
        // Leaving a grey box stores 2. Ticking then stores 1, and unticking stores 0: three
        // states, not two.
        w.Key(Qt::Key_Return); // through a grey box
        QCOMPARE(w.sheet().HypMother(), 2);
        w.Tick(box); // grey -> ticked
        QCOMPARE(w.sheet().HypMother(), 1);
        w.Tick(box); // ticked -> unticked
        QCOMPARE(w.sheet().HypMother(), 0);
        QCOMPARE(box->text(), QString("артериальная гипертония"));
    }

    void medicineKeys()
    {
        TSheetWindow w;
        w.Open();
        // Outside the medicine fields F10 opens no picker and records no question.
        w.Key(Qt::Key_F10); // outside the medicine edits: nothing
        QVERIFY(TDialogs::Asked().isEmpty());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        w.Key(Qt::Key_F2);
        w.ui()->chbPreparations->setFocus();
        w.Key(Qt::Key_Space);
        w.PickWithF10("АМЛ");
        // F10 from any field of row 2, here its day-dose count, picks into row 2 and leaves row 1
        // as it was.
        w.ui()->edPrep2DayDoseCount->setFocus();
        w.PickWithF10("ЭНА");
        QCOMPARE(w.sheet().MprGID1(), 21);
        QCOMPARE(w.sheet().MprGID2(), 23);
        QCOMPARE(w.ui()->edPrep2->text(), QString("ЭНАЛАПРИЛ"));
        QCOMPARE(w.ui()->edPrep2Dose->text(), QString("2,5"));

        // Ctrl+Del empties the row that holds the focus and sets its GID to -1, the sheet's mark
        // for no medicine.
        w.Key(Qt::Key_Delete, Qt::ControlModifier); // the current row, 2
        QCOMPARE(w.sheet().MprGID2(), -1);
        for (QLineEdit* e : {w.ui()->edPrep2, w.ui()->edPrep2Dose, w.ui()->edPrep2DayDoseCount})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(w.ui()->edPrep1->text(), QString("Амлодипин"));

        w.Key(Qt::Key_F1);
        // Off the medicine page Ctrl+Del leaves the rows alone.
        w.Key(Qt::Key_Delete, Qt::ControlModifier); // another page: nothing
        QCOMPARE(w.sheet().MprGID1(), 21);

        // Unticked and left, the box empties both rows; ticked again, the empty block is back.
        w.Key(Qt::Key_F2);
        w.ui()->chbPreparations->setFocus();
        // Unticking hides the panel at once. Leaving the box with Return empties both rows and
        // clears the intake flag. Ticking again shows empty fields with the focus in the first
        // name.
        w.Key(Qt::Key_Space);
        QVERIFY(w.ui()->pnlPreparations->isHidden());
        w.Key(Qt::Key_Return);
        QCOMPARE(w.sheet().MprGID1(), -1);
        QVERIFY(!w.sheet().PinPrepAD());
        Click(w.ui()->chbPreparations);
        QCOMPARE(w.focus(), w.ui()->edPrep1);
        QVERIFY(w.ui()->edPrep1->text().isEmpty() && w.ui()->edPrep1Dose->text().isEmpty());
    }

    void escapeAsksBeforeClosing()
    {
        TSheetWindow w;
        w.Open();
        TDialogs::SetNextAnswer(TButton::No);
        w.Key(Qt::Key_Escape);
        QCOMPARE(AskedTexts(), QStringList{kCloseQuestion});
        // The close question defaults to No, so an Esc followed by Enter on the box keeps the
        // window.
        QCOMPARE(TDialogs::Asked().last().defaultButton, int(TButton::No)); // Esc, Enter closes nothing
        QVERIFY(w.form->isVisible());

        // In the conclusion tabs Esc only leaves them for "не состоит".
        TDialogs::ClearAsked();
        w.Key(Qt::Key_F5);
        // The digit 2 on the conclusion page moves the focus into the automatic conclusion text.
        w.Key(Qt::Key_2);
        QCOMPARE(w.focus(), w.ui()->edResultAuto);
        // Inside the conclusion tabs the first Esc only returns the focus to the default
        // dispensary box and asks nothing. The next Esc asks to close, and Yes closes with
        // NotSaved.
        w.Key(Qt::Key_Escape);
        QCOMPARE(w.focus(), w.ui()->chbDisp1);
        QVERIFY(TDialogs::Asked().isEmpty());
        TDialogs::SetNextAnswer(TButton::Yes);
        w.Key(Qt::Key_Escape);
        QCOMPARE(AskedTexts(), QStringList{kCloseQuestion});
        QCOMPARE(w.form->result(), int(TPrimaryInspectionForm::NotSaved));
        QVERIFY(!w.form->isVisible());
    }

    void editDocumentThroughTheMainWindowsEntry()
    {
        TSheetWindow w;
        // Registration fills the explorer entry that init resets before each test.
        RegisterPrimaryInspectionWindow();
        QVERIFY(bool(ExplorerEntries().EditPrimaryInspection));
        // The entry shows the window modally and blocks until it closes. The key press is
        // therefore queued on a zero timer, which fires inside that modal loop.
        QTimer::singleShot(0, [] {
            QWidget* window = QApplication::activeModalWidget();
            QVERIFY(window && window->objectName() == "PrimaryInspectionForm");
            if (!QTest::qWaitForWindowActive(window))
                qWarning("the sheet window did not become active");
            TDialogs::SetNextAnswer(TButton::Yes);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        // Closing through Esc with Yes and closing through btnCancel both make the entry return 2.
        QCOMPARE(ExplorerEntries().EditPrimaryInspection(1, 0), 2);
        QCOMPARE(AskedTexts(), QStringList{kCloseQuestion});
        // The cancel button closes without a question.
        TDialogs::ClearAsked();
        QTimer::singleShot(0, [] {
            QWidget* window = QApplication::activeModalWidget();
            QTest::mouseClick(Child<QPushButton>(window, "btnCancel"), Qt::LeftButton);
        });
        QCOMPARE(ExplorerEntries().EditPrimaryInspection(1, 0), 2);
        QVERIFY(TDialogs::Asked().isEmpty());
    }

    void emptyDiagnosisTableKeepsTheWindowClosed()
    {
        // The driver is built only to seed a database without diagnoses. The bare form then
        // refuses to open with EAppInfoException and is never shown.
        TSheetWindow w(false);
        TPrimaryInspectionForm form;
        QVERIFY_THROWS_EXCEPTION(EAppInfoException, form.EditDocument(1, 0));
        QVERIFY(!form.isVisible());
    }
    // A refused value blocks every way off its page: F2 and the mouse on a tab, as Tab does.
    void refusedValueKeepsThePage()
    {
        TSheetWindow w;
        w.Open();
        auto ui = w.ui();
        // A systolic of 90 makes a diastolic of 95 out of range.
        w.Enter(ui->edADHi, "90");
        QTabBar* tabs = ui->pcMain->tabBar();
        const std::function<void()> ways[] = {
            [&] { w.Key(Qt::Key_F2); },
            [&] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center()); },
        };
        for (const auto& leave : ways) {
            // Each pass retypes 95 without leaving the field, so it is the way off the page that
            // commits the value and meets the refusal.
            ui->edADLow->setFocus();
            ui->edADLow->clear();
            TypeText(ui->edADLow, "95");
            TDialogs::ClearAsked();
            leave();
            QCOMPARE(AskedTexts().size(), 1);
            QCOMPARE(ui->pcMain->currentIndex(), 0);
            QCOMPARE(w.focus(), ui->edADLow);
            QVERIFY(w.Red(ui->edADLow));
            // The refusal keeps the first page, the focus, the red mark and the sheet's diastolic
            // at 0.
            QCOMPARE(w.sheet().ObjDAD(), 0);
        }
        // Mended, the same keys move on.
        ui->edADLow->clear();
        // 60 is below the systolic 90, so the same F2 now commits it and moves to page index 1.
        TypeText(ui->edADLow, "60");
        w.Key(Qt::Key_F2);
        QCOMPARE(ui->pcMain->currentIndex(), 1);
        QCOMPARE(w.sheet().ObjDAD(), 60);
    }

    // A save key pressed straight from a field stores what the field shows: the field is
    // committed before the question, so a box that takes the activation loses nothing. So
    // is an expert box ticked on the conclusion page right before Ctrl+F5.
    void saveKeysStoreTheFieldBeingEdited_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");
        QTest::newRow("Ctrl+F5 on page 1") << int(Qt::Key_F5) << 0;
        QTest::newRow("Ctrl+F6 on page 1") << int(Qt::Key_F6) << 0;
        QTest::newRow("Ctrl+F5 on page 5") << int(Qt::Key_F5) << 4;
        QTest::newRow("Ctrl+F6 on page 5") << int(Qt::Key_F6) << 4;
    }
    void saveKeysStoreTheFieldBeingEdited()
    {
        QFETCH(int, key);
        QFETCH(int, page);
        TSheetWindow w;
        w.Open();
        auto ui = w.ui();
        w.Enter(ui->edADHi, "150");
        // On the conclusion route the first expert box is ticked with Space, and the focus stays
        // in it. On the first-page route 170 is typed over 150 and not left. Either way the save
        // key must commit the pending change itself.
        if (page == 4) {
            w.Key(Qt::Key_F5);
            w.Key(Qt::Key_1);
            QCOMPARE(w.focus(), ui->chbRes1);
            w.Key(Qt::Key_Space); // ticked, not left
        } else {
            ui->edADHi->setFocus();
            ui->edADHi->selectAll();
            TypeText(ui->edADHi, "170"); // typed, not left
        }
        TDialogs::ClearAsked();
        TDialogs::SetNextAnswer(TButton::Yes);
        w.Key(key, Qt::ControlModifier);
        // Ctrl+F5 asks the update question and Ctrl+F6 the new-document question from either page.
        QCOMPARE(AskedTexts(), QStringList{QString::fromUtf8(key == Qt::Key_F5 ? kUpdateQuestion : kNewQuestion)});
        QCOMPARE(w.ws.Scalar("select ObjCAD from PrimaryInspection").toInt(), page == 4 ? 150 : 170);
        QCOMPARE(w.ws.Scalar("select count(*) from PrimDiag where DiagType = 1 and DiagGID = 9").toInt(),
                 page == 4 ? 1 : 0);
    }

    // A refused value stops the save before the question: its message, the field red with
    // the focus, nothing stored.
    void refusedValueStopsTheSave()
    {
        for (int key : {int(Qt::Key_F5), int(Qt::Key_F6)}) {
            TSheetWindow w;
            w.Open();
            auto ui = w.ui();
            ui->edADHi->setFocus();
            // "1x" is refused before any question: only the digits message is recorded, the window
            // stays on the first page and no Document row is written.
            TypeText(ui->edADHi, "1x");
            TDialogs::ClearAsked();
            w.Key(key, Qt::ControlModifier);
            QCOMPARE(AskedTexts(), QStringList{"Вводите только цифры!"});
            QVERIFY(w.form->isVisible());
            QCOMPARE(ui->pcMain->currentIndex(), 0);
            QCOMPARE(w.focus(), ui->edADHi);
            QVERIFY(w.Red(ui->edADHi));
            QCOMPARE(w.ws.Scalar("select count(*) from Document").toInt(), 0);
        }
    }

    // Enter walks the whole window, buttons included, and never saves or closes it.
    void enterNeverSaves()
    {
        TSheetWindow w;
        w.Open();
        w.ui()->btnUpdate->setFocus();
        // Return on the update button moves the focus instead of pressing it.
        w.Key(Qt::Key_Return);
        QVERIFY(w.focus() != w.ui()->btnUpdate);
        // Eighty more presses walk on through the window's stops without a single question, save
        // or close.
        for (int i = 0; i < 80; ++i)
            w.Key(Qt::Key_Return);
        QVERIFY(TDialogs::Asked().isEmpty());
        QVERIFY(w.form->isVisible());
        QCOMPARE(w.ws.Scalar("select count(*) from Document").toInt(), 0);
    }

    // The window goes while a field that commits on leaving has the focus: nothing is
    // committed or reported from controls that are being taken down.
    void closesWithTheFocusInACommittingField()
    {
        TSheetWindow w;
        w.Open();
        w.ui()->edADHi->setFocus();
        TypeText(w.ui()->edADHi, "1x");
        // Destroying the form while the systolic field holds "1x" records no message: nothing is
        // committed or reported during teardown.
        w.form.reset();
        QVERIFY(TDialogs::Asked().isEmpty());
    }
};

VELTA_TEST_MAIN(TestPrimaryInspectionForm)
#include "test_primary_inspection_form.moc"
