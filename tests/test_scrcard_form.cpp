// The screening card window over a real workstation database: a patient, the diagnosis book
// (1 to 18), medicines and posts. The window is shown modelessly (as a modal dialog would be,
// without its own loop) and driven from the keyboard; every box is answered through the seam.
#include "DocumentWindowDriver.h"
#include "TestSupport.h"
#include "ui/Unit_Dialogs.h"
#include "data/Unit_DataModule.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/form_ScriningCard.h"
#include "ui_form_ScriningCard.h"
#include <QScreen>
#include <QTabBar>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>

using namespace TestSupport;

namespace {
// The same message is expected for several empty required fields in validationBeforeSaving.
const char* const kNotGiven = "Значение не указано!";

// Seeds one patient (person 1, born 1960-05-01, on post 2) with address, area and hospital, two
// posts, medicines 21 and 22, and diagnoses 1 to 18 named by number.
void Fixture(TWorkstation& ws)
{
    const char* rows[] = {
        "insert into Hospital(HspGID, MU) values(1, 'ПОЛИКЛИНИКА №1')",
        "insert into Region(RegGID, RegName) values(1, 'ГРОДНЕНСКИЙ')",
        "insert into City(CityLID, CityName, CitySoato, RegGID) values(1, 'ГРОДНО', '4401000000', 1)",
        "insert into Street(StrLID, StrName, CityLID) values(1, 'УЛ. СОВЕТСКАЯ', 1)",
        "insert into Address(AdrLID, AdrHousNum, AdrRoomNum, CityLID, StrLID) values(1, '12', '5', 1, 1)",
        "insert into RegistrationArea(AreaLID, AreaCode, HspGID) values(1, '15', 1)",
        "insert into Post(PosLID, PosName) values(1, 'ВРАЧ')",
        "insert into Post(PosLID, PosName) values(2, 'ИНЖЕНЕР')",
        "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, PrnDate, PrnPhone, AdrLID, AreaLID, PosLID) "
        "values(1, 'ПЕТРОВА', 'АННА', 'ИВАНОВНА', '1960-05-01', '123', 1, 1, 2)",
        "insert into MedPreparat(MprGID, MprName1, MprDose, MprDoseDay) values(21, 'АМЛОДИПИН', 5, 1)",
        "insert into MedPreparat(MprGID, MprName1, MprDose, MprDoseDay) values(22, 'ЭНАЛАПРИЛ', 2.5, 2)",
    };
    // Rows run in array order, and each row's referenced rows (region, city, street, address,
    // area, post) come before it.
    for (const char* sql : rows)
        ws.Exec(QString::fromUtf8(sql));
    // Each diagnosis is named after its number, so AutoLabels can be compared against the codes in
    // AutoDiagnoses.
    for (int i = 1; i <= 18; ++i)
        ws.Exec(QString("insert into Diagnosis(DiagGID, DiagName) values(%1, 'Диагноз %1')").arg(i));
}

struct TCardWindow : TDocumentWindowDriver<TScrCardForm> {
    TCardWindow() : TDocumentWindowDriver(Fixture) {}
    // docLID 0 opens a new card; the tests reopen a saved card by passing its DocLID.
    void Open(int docLID = 0) { TDocumentWindowDriver::Open(docLID, true); }
    Ui::ScrCardForm* ui() const { return form->Form(); }
    const TScriningCard& card() const { return form->Card(); }
    int page() const { return ui()->pcScrCard->currentIndex(); }
    QVariant Stored(const QString& column)
    {
        // Reads the given column of the card with the highest DocLID, which is the most recently
        // written one in these tests.
        return ws.Scalar("select " + column + " from ScriningCard order by DocLID desc limit 1");
    }
};

// Shown within its page: nothing between it and the page is hidden.
bool Shown(const QWidget* w)
{
    // Walks up from the widget and stops below the QStackedWidget, so the tab page itself is never
    // tested; isHidden is used, not isVisible, so a widget on a page that is not current still
    // counts as shown.
    for (; w && !qobject_cast<QStackedWidget*>(w->parentWidget()); w = w->parentWidget())
        if (w->isHidden())
            return false;
    return true;
}

QStringList AutoLabels(Ui::ScrCardForm* ui)
{
    QStringList texts;
    // Only direct children of the automatic-diagnosis area are read, in child order.
    for (QLabel* l : ui->sbDiagAutoContents->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        texts << l->text();
    return texts;
}
} // namespace

class TestScrCardForm : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so AskedTexts and Asked hold only the questions that test raised.
    void init() { TDialogs::ClearAsked(); }

    // The eight page tabs show their captions whole, apart from the tabs' edges, side by
    // side, in a window that fits the screen.
    void pageTabsShowWholeCaptions_data()
    {
        // Each row resizes the window to this width at a height of 700 before the tab bar is
        // measured.
        QTest::addColumn<int>("width");
        QTest::newRow("as drawn") << 1000;
        QTest::newRow("full 1024 screen") << 1020;
        QTest::newRow("narrower") << 900;
    }
    // Each caption needs its text width plus 8 pixels inside its tab, and the tabs must run left
    // to right inside the bar.
    void pageTabsShowWholeCaptions()
    {
        QFETCH(int, width);
        TCardWindow w;
        w.Open();
        w.form->resize(width, 700);
        QApplication::processEvents();
        QTabBar* bar = w.ui()->pcScrCard->tabBar();
        int right = 0;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            const int text = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
            QVERIFY2(text + 8 <= tab.width(),
                     qPrintable(QString("%1: %2 of %3").arg(bar->tabText(i)).arg(text).arg(tab.width())));
            QVERIFY(tab.left() >= right);
            // QRect::right() is the last pixel column, so the next tab may start on that column
            // but not before it.
            right = tab.right();
        }
        QVERIFY(right <= bar->width());
        // The tabs leave the window room on the screen (the smallest font allowed is 7 pt).
        QVERIFY(bar->font().pointSizeF() >= 7);
        // The window must fit the available screen width less 24 pixels, unless the tab font has
        // already been shrunk to the 7 pt floor.
        QVERIFY(w.form->minimumSizeHint().width() <= w.form->screen()->availableGeometry().width() - 24
                || bar->font().pointSizeF() == 7);
    }

    void newCardShowsItsDefaults()
    {
        TCardWindow w;
        w.Open();
        auto ui = w.ui();
        QCOMPARE(w.form->windowTitle(), QString("Карта скрининга"));
        QCOMPARE(w.form->objectName(), QString("ScrCardForm"));
        QCOMPARE(ui->pcScrCard->count(), 8);
        QCOMPARE(ui->pcScrCard->tabText(4), QString("[F5] Опросник РОУЗА"));
        // The header had the patient's own post; the card has none.
        QCOMPARE(ui->edPost->text(), QString("НЕТ ДАННЫХ"));
        QVERIFY(!Shown(ui->edPostDate) && !Shown(ui->lblPostDate));
        QCOMPARE(ui->edSurname->text(), QString("ПЕТРОВА"));
        // 66 is 2026 − 1960, with the fixed date falling after the 1 May birthday.
        QCOMPARE(ui->edAge->text(), QString("66"));
        QCOMPARE(ui->edCity->text(), QString("ГРОДНО"));
        QCOMPARE(ui->edLPU->text(), QString("ПОЛИКЛИНИКА №1"));
        QCOMPARE(ui->edDate->date(), FixedNow().date());
        QCOMPARE(ui->chbHyper->text(), QString("не знаю"));
        QVERIFY(!Shown(ui->edHyper) && !Shown(ui->pnlPrep));
        QVERIFY(ui->chbSmokingNo->isChecked() && ui->chbKashel0->isChecked() && ui->chbOrviNo->isChecked());
        QVERIFY(!ui->chbBeer->isChecked() && !Shown(ui->pnlBeer) && ui->chbBeer2->isChecked());
        QVERIFY(ui->chbRous11No->isChecked() && ui->chbRous12No->isChecked());
        for (QWidget* q : {ui->pnlRous21, ui->pnlRous3, ui->pnlRous7, ui->pnlRous9})
            QVERIFY(!Shown(q));
        QVERIFY(ui->chbKonst2->isChecked() && ui->chbGir2->isChecked() && ui->chbPulsRitm->isChecked());
    }

    // The whole road: filled from the keyboard, the conclusion on page 8, saved as new,
    // reopened, changed and updated.
    void newCardFilledSavedReopenedUpdated()
    {
        TCardWindow w;
        w.Open();
        auto ui = w.ui();
        // Typed in lower case, the card number is shown in upper case.
        w.Enter(ui->edNo, "а17");
        QCOMPARE(ui->edNo->text(), QString("А17"));
        // The family boxes exclude each other: ticking the second clears the first.
        w.Tick(ui->chbFam2);
        QVERIFY(ui->chbFam2->isChecked() && !ui->chbFam1->isChecked());
        ui->edPost->setFocus();
        // F10 opens the picker with the typed prefix; choosing the post raises the date warning
        // checked next and moves focus to the post date.
        w.PickWithF10("ВР");
        QCOMPARE(ui->edPost->text(), QString("ВРАЧ"));
        QCOMPARE(TDialogs::LastText(),
                 QString("ВНИМАНИЕ! Проверьте правильность даты принятия на \nданную должность!"));
        QCOMPARE(w.focus(), ui->edPostDate);
        ui->edPostDate->setDate(QDate(2020, 3, 1));
        // Years on the post: 2026 − 2020 = 6 from the fixed date.
        QCOMPARE(ui->edJobAge->text(), QString("6"));
        w.Key(Qt::Key_Return);

        w.Key(Qt::Key_F2);
        QCOMPARE(w.page(), 1);
        // The hypertension box has three states, and only the ticked one reveals the year field.
        w.Tick(ui->chbHyper); // grey -> ticked
        QCOMPARE(ui->chbHyper->text(), QString("да"));
        QVERIFY(Shown(ui->edHyper));
        w.Enter(ui->edHyper, "2010");
        w.Tick(ui->chbPrep);
        QVERIFY(Shown(ui->pnlPrep));
        ui->edPrep1->setFocus();
        // Picking medicine 22 also fills its dose (2.5, shown with the Russian comma) and its
        // daily count (2) from the MedPreparat row.
        w.PickWithF10("ЭНА");
        QCOMPARE(ui->edPrep1->text(), QString("ЭНАЛАПРИЛ"));
        QCOMPARE(ui->edPrep1Dose->text(), QString("2,5"));
        QCOMPARE(ui->edPrep1Count->text(), QString("2"));
        w.Enter(ui->edPrep1DayBack, "3");

        w.Key(Qt::Key_F4);
        // Ticking Yes clears No and reveals the cigarette count.
        w.Tick(ui->chbSmokingYes);
        QVERIFY(Shown(ui->edSmokingYes) && !ui->chbSmokingNo->isChecked());
        w.Enter(ui->edSmokingYes, "10");

        // The Rose questionnaire opens question by question.
        w.Key(Qt::Key_F5);
        // Answering 1.1 with Yes hides question 1.2 and opens 2.1, while 3 stays closed until 2.1
        // is answered.
        w.Tick(ui->chbRous11Yes);
        QVERIFY(!Shown(ui->pnlRous12) && Shown(ui->pnlRous21) && !Shown(ui->pnlRous3));
        w.Tick(ui->chbRous21Yes);
        w.Tick(ui->chbRous3No);
        w.Tick(ui->chbRous4Stop);
        w.Tick(ui->chbRous5Stay);
        // Answer 5 "stay" skips question 6 and goes straight to 7; the "gone" answer is what opens
        // 6 (see roseAnswersWithdrawn).
        QVERIFY(Shown(ui->pnlRous5) && !Shown(ui->pnlRous6) && Shown(ui->pnlRous7) && !Shown(ui->pnlRous8));
        w.Tick(ui->chbRous71);
        QVERIFY(Shown(ui->pnlRous8));
        ui->chbRous8Yes->setFocus();
        // Space on the Yes of question 8 moves focus into its text field, and question 9 opens
        // only once that text is not empty.
        w.Key(Qt::Key_Space);
        QCOMPARE(w.focus(), ui->edRous8);
        QVERIFY(!Shown(ui->pnlRous9));
        TypeText(ui->edRous8, "спина");
        QVERIFY(Shown(ui->pnlRous9));
        w.Key(Qt::Key_Return);
        w.Enter(ui->edRous9, "2");

        w.Key(Qt::Key_F6);
        w.Tick(ui->chbHeadach2);

        w.Key(Qt::Key_F7);
        // Decimals may be typed with either a point or a comma; each field is committed by Enter
        // before the next one.
        const std::pair<QLineEdit*, const char*> objective[] = {
            {ui->edHeight, "175"},       {ui->edWeight, "80"},       {ui->edGrudSize, "100"},
            {ui->edTaliaSize, "95"},     {ui->edBedraSize, "100"},   {ui->edAD1Hi, "150"},
            {ui->edAD1Low, "90"},        {ui->edAd2Hi, "140"},       {ui->edAD2Low, "85"},
            {ui->edPuls, "70"},          {ui->edBloodGluk, "5.2"},   {ui->edHolesterin, "5"},
            {ui->edHolesterinLPVP, "2"}, {ui->edTriglecirid, "1,5"}, {ui->edGemoglobin, "140"},
            {ui->edEritrocity, "4.5"},   {ui->edCOE, "10"}};
        for (const auto& [edit, text] : objective)
            w.Enter(edit, text);
        // The mean pressure is worked from the two readings: (150 + 140) / 2 = 145 and (90 + 85) /
        // 2 = 87.5, shown as 87.
        QCOMPARE(ui->edAD3Hi->text(), QString("145"));
        QCOMPARE(ui->edAD3Low->text(), QString("87"));
        // The point typed in 5.2 is shown as the locale's comma.
        QCOMPARE(ui->edBloodGluk->text(), QString("5,2"));

        // Page 8 computes: weight 26.1 (2), waist over 90 past 40 (4), a headache (6), the
        // means (9), and Rose without relief on stopping (17).
        w.Key(Qt::Key_F8);
        QCOMPARE(w.page(), 7);
        // The automatic diagnoses are kept as codes between commas, with a comma at each end; the
        // weight code comes from 80 / (1.75 × 1.75) ≈ 26.1.
        QCOMPARE(w.card().AutoDiagnoses(), QString(",2,4,6,9,17,"));
        // Each automatic label is the Diagnosis name with two leading spaces.
        QCOMPARE(AutoLabels(ui),
                 QStringList({"  Диагноз 2", "  Диагноз 4", "  Диагноз 6", "  Диагноз 9", "  Диагноз 17"}));
        // On page 8 a digit key jumps to the matching conclusion box.
        w.Key(Qt::Key_1);
        QCOMPARE(w.focus(), ui->chbRes1);
        w.Key(Qt::Key_Space);
        w.Key(Qt::Key_Return); // no focus movement on page 8
        QCOMPARE(w.focus(), ui->chbRes1);
        w.Key(Qt::Key_Escape); // to the dispensary group
        QCOMPARE(w.focus(), ui->chbDisp1);
        ui->chbDisp3->setFocus();
        w.Key(Qt::Key_Space);
        // Space on a dispensary box must not raise the close question that Escape raises
        // elsewhere.
        QVERIFY(TDialogs::Asked().isEmpty() || AskedTexts().last() != "Закрыть КАРТУ СКРИНИНГА?");

        TDialogs::ClearAsked();
        TDialogs::SetNextAnswer(TButton::Yes);
        // Ctrl+F6 asks one confirmation, saves a new document of type 2, and ends the window with
        // result 1.
        w.Key(Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(AskedTexts(), QStringList{"Записать как НОВЫЙ ДОКУМЕНТ ?"});
        QCOMPARE(w.form->result(), 1);
        QVERIFY(!w.form->isVisible());
        QCOMPARE(w.ws.Scalar("select count(*) from Document where DtpGID = 2").toInt(), 1);
        // Values are compared as prefixes of the stored text, so reals and dates pass whatever the
        // stored precision or trailing part; box choices are stored as their index, e.g. chbDisp3
        // as 2 and chbFam2 as 1.
        const std::pair<const char*, QVariant> stored[] = {{"CardNumber", "А17"}, {"FamilyStatus", 1},
                                                           {"PostLID", 1},        {"PostDate", "2020-03-01"},
                                                           {"Hyper", 1},          {"HyperDate", 2010},
                                                           {"ADHi", 2},           {"Preparat", 1},
                                                           {"Prep1GID", 22},      {"Prep1Dose", 2.5},
                                                           {"Prep1Day", 2},       {"Prep1DayBack", 3},
                                                           {"Smoking", 1},        {"SmokingSigarCount", 10},
                                                           {"Rous11", 1},         {"Rous21", 1},
                                                           {"Rous3", 0},          {"Rous4", 1},
                                                           {"Rous5", 2},          {"Rous7Where", "1"},
                                                           {"Rous8", 1},          {"Rous8Where", "спина"},
                                                           {"Rous9Let", 2},       {"GolovaBolDay", 1},
                                                           {"Rost", 175},         {"AD1Hi", 150},
                                                           {"AD2Low", 85},        {"ADSredHi", 145},
                                                           {"BloodGluk", 5.2},    {"Trigliceridy", 1.5},
                                                           {"Eritrocity", 4.5},   {"Dispanser", 2}};
        for (const auto& [column, value] : stored)
            QVERIFY2(w.Stored(column).toString().startsWith(value.toString()), column);
        const int docLID = w.card().DocLID();
        // The card's single type-1 MapDiag row holds diagnosis 9, and the five automatic diagnoses
        // are stored as type-0 rows.
        QCOMPARE(
            w.ws.Scalar(
                    QString("select group_concat(DiagGID) from MapDiag where DocLID = %1 and DiagType = 1").arg(docLID))
                .toString(),
            QString("9"));
        QCOMPARE(
            w.ws.Scalar(QString("select count(*) from MapDiag where DocLID = %1 and DiagType = 0").arg(docLID)).toInt(),
            5);

        // Reopened: every page shows what was saved.
        w.Open(docLID);
        // The ui pointer is fetched again after reopening rather than reused from the first
        // window.
        ui = w.ui();
        QCOMPARE(ui->edNo->text(), QString("А17"));
        QVERIFY(ui->chbFam2->isChecked());
        QCOMPARE(ui->edPost->text(), QString("ВРАЧ"));
        QVERIFY(Shown(ui->edPostDate));
        QCOMPARE(ui->edPostDate->date(), QDate(2020, 3, 1));
        QCOMPARE(ui->edHyper->text(), QString("2010"));
        QVERIFY(Shown(ui->pnlPrep));
        QCOMPARE(ui->edPrep1->text(), QString("ЭНАЛАПРИЛ"));
        QCOMPARE(ui->edSmokingYes->text(), QString("10"));
        QVERIFY(ui->chbRous11Yes->isChecked() && ui->chbRous5Stay->isChecked() && ui->chbRous71->isChecked());
        QVERIFY(Shown(ui->pnlRous9) && !Shown(ui->pnlRous6));
        QCOMPARE(ui->edRous8->text(), QString("спина"));
        QVERIFY(ui->chbRes1->isChecked() && ui->chbDisp3->isChecked());
        QCOMPARE(ui->edAD3Hi->text(), QString("145"));

        w.Key(Qt::Key_F7);
        w.Enter(ui->edAD1Hi, "160");
        // The mean follows the changed reading: (160 + 140) / 2 = 150.
        QCOMPARE(ui->edAD3Hi->text(), QString("150"));
        TDialogs::SetNextAnswer(TButton::Yes);
        // Ctrl+F5 updates the opened card after one question, ends with result 6, and adds no
        // document.
        w.Key(Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(AskedTexts(), QStringList{"Обновить информацию в Базе Данных ?"});
        QCOMPARE(w.form->result(), 6);
        QCOMPARE(w.ws.Scalar("select count(*) from Document").toInt(), 1);
        QCOMPARE(w.Stored("AD1Hi").toInt(), 160);
        QCOMPARE(w.Stored("ADSredHi").toInt(), 150);
    }

    // A card made on the day of the patient's sheet starts with the sheet's height, weight and
    // pressure; a sheet of another day gives nothing, and a stored card keeps its own.
    void newCardTakesTheDaysSheet()
    {
        TCardWindow w;
        // Both sheets are type-1 documents for person 1; their PrimaryInspection pressure, height
        // and weight are what a new card may copy.
        w.ws.Exec("insert into Document(DocLID, DocDate, DtpGID, PrnLID) values(5, '2026-12-09', 1, 1)");
        w.ws.Exec(
            "insert into PrimaryInspection(DocLID, ObjCAD, ObjDAD, ObjGrowth, ObjMass) values(5, 120, 80, 160, 60)");
        w.Open();
        QCOMPARE(w.card().Rost(), 0.0); // yesterday's sheet is not today's measurement
        w.ws.Exec("insert into Document(DocLID, DocDate, DtpGID, PrnLID) values(6, '2026-12-10', 1, 1)");
        w.ws.Exec(
            "insert into PrimaryInspection(DocLID, ObjCAD, ObjDAD, ObjGrowth, ObjMass) values(6, 150, 95, 172, 81.5)");
        // Reopening after the same-day sheet is inserted copies ObjGrowth, ObjMass, ObjCAD and
        // ObjDAD into height, weight and the first pressure reading.
        w.Open();
        QCOMPARE(w.card().Rost(), 172.0);
        QCOMPARE(w.card().Massa(), 81.5);
        QCOMPARE(w.card().AD1Hi(), 150);
        QCOMPARE(w.card().AD1Low(), 95);
        w.Key(Qt::Key_F7);
        QCOMPARE(w.ui()->edHeight->text(), QString("172"));
        QCOMPARE(w.ui()->edWeight->text(), QString("81,5"));
        QCOMPARE(w.ui()->edAD1Hi->text(), QString("150"));
        QCOMPARE(w.ui()->edAD1Low->text(), QString("95"));
    }

    // kind picks the setup branch in validationBeforeSaving; page is the zero-based tab the failed
    // save must show, and field the object that must hold the focus.
    void validationBeforeSaving_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::newRow("disease year") << 0 << kNotGiven << 1 << "edHyper";
        QTest::newRow("medicine without name") << 1 << "Не указан препарат №1" << 1 << "edPrep1";
        QTest::newRow("medicine without days")
            << 2 << "Не указано поле \"дней назад\" препарата №2" << 1 << "edPrep2DayBack";
        QTest::newRow("cigarettes") << 3 << kNotGiven << 3 << "edSmokingYes";
        QTest::newRow("question 9") << 4 << kNotGiven << 4 << "edRous9";
        QTest::newRow("height") << 5 << kNotGiven << 6 << "edHeight";
    }
    void validationBeforeSaving()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, page);
        QFETCH(QString, field);
        TCardWindow w;
        w.Open();
        auto ui = w.ui();
        // Indexed by kind, this gives the key of the page where that kind's setup happens.
        const int pageOf[] = {Qt::Key_F2, Qt::Key_F2, Qt::Key_F2, Qt::Key_F4, Qt::Key_F5, Qt::Key_F7};
        w.Key(pageOf[kind]);
        switch (kind) {
        case 0:
            w.Tick(ui->chbHyper);
            break;
        case 1:
        case 2:
            w.Tick(ui->chbPrep);
            // Kind 1 gives a dose with no medicine name; kind 2 names medicine 2 and its count but
            // leaves its days-ago field empty.
            if (kind == 1) {
                w.Enter(ui->edPrep1Dose, "5");
            } else {
                ui->edPrep2->setFocus();
                w.PickWithF10("АМЛ");
                w.Enter(ui->edPrep2Count, "1");
            }
            break;
        case 3:
            w.Tick(ui->chbSmokingYes);
            break;
        case 4:
            w.Tick(ui->chbRous11Yes);
            // Every Rose question that opens here is answered except 9, so only its empty field
            // can stop the save.
            for (QCheckBox* b : {ui->chbRous21No, ui->chbRous3No, ui->chbRous4Go, ui->chbRous5Gone,
                                 ui->chbRous6Before10, ui->chbRous72, ui->chbRous8No})
                w.Tick(b);
            break;
        case 5:
            // Entering an empty height leaves the required field blank.
            w.Enter(ui->edHeight, "");
            break;
        }
        // Going back to page 1 before saving shows that the failed save itself switches to the
        // page of the missing field.
        w.Key(Qt::Key_F1);
        TDialogs::ClearAsked();
        w.Key(Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(AskedTexts(), QStringList{message});
        QCOMPARE(w.page(), page);
        QCOMPARE(w.focus()->objectName(), field);
        QVERIFY(w.form->isVisible());
        // A refused save writes no document and leaves the window open.
        QCOMPARE(w.ws.Scalar("select count(*) from Document").toInt(), 0);
    }

    // A refused entry: the message through the general error display, the field red and
    // focused, the card unchanged.
    void refusedEntries_data()
    {
        // page counts from 0 and is added to Key_F1, so page 6 is reached with F7; message is the
        // single error expected.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("letter, years given up") << 3 << "edSmokingStop"
                                                << "1а"
                                                << "Вводите только цифры!";
        QTest::newRow("height too big") << 6 << "edHeight"
                                        << "300"
                                        << "Значение не может быть больше чем 250,00.";
        QTest::newRow("letter, pulse") << 6 << "edPuls"
                                       << "7O"
                                       << "Вводите только цифры!";
        QTest::newRow("year too early") << 1 << "edHyper"
                                        << "1899"
                                        << "Значение не может быть меньше чем 1900.";
        // With no systolic reading, the diastolic upper limit is 0, so 80 is refused.
        QTest::newRow("diastolic without systolic") << 6 << "edAD1Low"
                                                    << "80"
                                                    << "Значение не может быть больше чем 0.";
        QTest::newRow("dose") << 1 << "edPrep1Dose"
                              << "пять"
                              << "'пять' - неверное дробное значение.";
        QTest::newRow("days ago") << 1 << "edPrep1DayBack"
                                  << "2.5"
                                  << "'2.5' - неверное целое значение.";
    }
    void refusedEntries()
    {
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TCardWindow w;
        w.Open();
        auto ui = w.ui();
        // These ticks reveal the year, medicine and years-given-up fields, so every row's field is
        // shown before its page is opened.
        w.Key(Qt::Key_F2);
        w.Tick(ui->chbHyper);
        w.Tick(ui->chbPrep);
        w.Key(Qt::Key_F4);
        w.Tick(ui->chbSmokingStop);
        // Qt's F-key codes are consecutive, so Key_F1 + 6 is Key_F7.
        w.Key(Qt::Key_F1 + page);
        // The edit is found by object name under the window.
        auto edit = Child<QLineEdit>(w.form.get(), field.toLatin1());
        TDialogs::ClearAsked();
        w.Enter(edit, text);
        QCOMPARE(AskedTexts(), QStringList{message});
        QCOMPARE(w.focus(), edit);
        QVERIFY(Red(edit));
        // Every field the rows touch starts at 0, so a zero sum shows that the refused text
        // reached none of them.
        QCOMPARE(w.card().SmokingBrosilLet() + int(w.card().Rost()) + w.card().Puls() + w.card().HyperDate()
                     + w.card().AD1Low() + int(w.card().Prep1Dose()) + w.card().Prep1DayBack(),
                 0);
        // Corrected, it goes in black.
        w.Enter(edit, "");
        QVERIFY(!Red(edit));
    }

    void decimalSeparatorKey()
    {
        TCardWindow w;
        w.Open();
        auto ui = w.ui();
        w.Key(Qt::Key_F7);
        ui->edHolesterin->setFocus();
        ui->edHolesterin->clear();
        // In a decimal field a typed point becomes the locale's separator.
        TypeText(ui->edHolesterin, "5.2");
        QCOMPARE(ui->edHolesterin->text(), QString("5,2"));
        w.Key(Qt::Key_Return);
        QCOMPARE(w.card().Holest(), 5.2);
        // Elsewhere the keys are the operator's own.
        w.Key(Qt::Key_F1);
        ui->edNo->setFocus();
        // In a text field such as the card number the point is kept as typed.
        TypeText(ui->edNo, "1.2");
        QCOMPARE(ui->edNo->text(), QString("1.2"));
        w.Key(Qt::Key_F7);

        // Under an English default locale the typed comma becomes a point; the Russian locale is
        // set back before the value is checked.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ui->edCOE->setFocus();
        ui->edCOE->clear();
        TypeText(ui->edCOE, "12,5");
        QCOMPARE(ui->edCOE->text(), QString("12.5"));
        w.Key(Qt::Key_Return);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(w.card().COE(), 12.5);
    }

    void roseAnswersWithdrawn()
    {
        TCardWindow w;
        w.Open();
        auto ui = w.ui();
        w.Key(Qt::Key_F5);
        w.Tick(ui->chbRous11Yes);
        // Answers down to question 8 open 6 and 8, since 5 "gone" leads to question 6.
        for (QCheckBox* b : {ui->chbRous21Yes, ui->chbRous3Yes, ui->chbRous4Stop, ui->chbRous5Gone, ui->chbRous6After10,
                             ui->chbRous73})
            w.Tick(b);
        QVERIFY(Shown(ui->pnlRous6) && Shown(ui->pnlRous8));
        w.Tick(ui->chbRous8Yes);
        TypeText(ui->edRous8, "ШЕЯ");
        w.Enter(ui->edRous9, "4");
        QVERIFY(Shown(ui->pnlRous9));
        // Changing 1.1 to No closes every later question and clears its boxes, but the text of 8
        // and 9 stays; question 1.2 opens with neither answer ticked.
        w.Tick(ui->chbRous11No);
        QVERIFY(Shown(ui->pnlRous12) && !ui->chbRous12Yes->isChecked() && !ui->chbRous12No->isChecked());
        for (QWidget* q : {ui->pnlRous21, ui->pnlRous3, ui->pnlRous5, ui->pnlRous8, ui->pnlRous9})
            QVERIFY(!Shown(q));
        for (QCheckBox* b : {ui->chbRous21Yes, ui->chbRous3Yes, ui->chbRous4Stop, ui->chbRous5Gone, ui->chbRous6After10,
                             ui->chbRous73, ui->chbRous8Yes})
            QVERIFY(!b->isChecked());
        QCOMPARE(ui->edRous8->text(), QString("ШЕЯ"));
        QCOMPARE(ui->edRous9->text(), QString("4"));
        w.Tick(ui->chbRous12Yes);
        // Answering 1.2 with Yes opens 2.1 again but not question 3.
        QVERIFY(Shown(ui->pnlRous21) && !Shown(ui->pnlRous3));
    }

    // A look at the conclusion half-way through the questionnaire redraws page 5 from the card:
    // questions 4 to 6 not yet answered stay blank, so the answers on screen are the ones the
    // conclusion is drawn from.
    void roseRedrawShowsOnlyGivenAnswers()
    {
        TCardWindow w;
        w.Open();
        auto ui = w.ui();
        w.Key(Qt::Key_F5);
        w.Tick(ui->chbRous11Yes);
        for (QCheckBox* b : {ui->chbRous21Yes, ui->chbRous3No})
            w.Tick(b);
        // Going to page 8 and back makes page 5 be redrawn from the card.
        w.Key(Qt::Key_F8);
        w.Key(Qt::Key_F5);
        for (QCheckBox* b : {ui->chbRous4Stop, ui->chbRous4Go, ui->chbRous5Gone, ui->chbRous5Stay, ui->chbRous6Before10,
                             ui->chbRous6After10})
            QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
        QVERIFY(ui->chbRous21Yes->isChecked() && ui->chbRous3No->isChecked() && Shown(ui->pnlRous4));
        w.Tick(ui->chbRous4Stop);
        w.Tick(ui->chbRous5Gone);
        QVERIFY(Shown(ui->pnlRous6) && !ui->chbRous6Before10->isChecked());
        w.Tick(ui->chbRous6Before10);
        w.Tick(ui->chbRous71);
        w.Tick(ui->chbRous8No);
        w.Enter(ui->edRous9, "2");
        w.Key(Qt::Key_F8);
        // With all questions answered, the Rose conclusion gives diagnosis 15.
        QVERIFY2(w.card().AutoDiagnoses().contains(",15,"), qPrintable(w.card().AutoDiagnoses()));
        // A stored answer is still shown by its box.
        w.Key(Qt::Key_F5);
        QVERIFY(ui->chbRous5Gone->isChecked() && ui->chbRous6Before10->isChecked() && ui->chbRous4Stop->isChecked());
    }

    void closeQuestionAndEscOnPage8()
    {
        TCardWindow w;
        w.Open();
        auto ui = w.ui();
        // The queued No answers the close question, whose default button must also be No.
        TDialogs::SetNextAnswer(TButton::No);
        w.Key(Qt::Key_Escape);
        QCOMPARE(AskedTexts(), QStringList{"Закрыть КАРТУ СКРИНИНГА?"});
        QCOMPARE(TDialogs::Asked().last().defaultButton, int(TButton::No));
        QVERIFY(w.form->isVisible());
        w.Key(Qt::Key_F8);
        ui->chbRes2->setFocus();
        TDialogs::ClearAsked();
        // On page 8, Escape moves to the dispensary group and asks nothing; a second Escape from
        // there asks to close.
        w.Key(Qt::Key_Escape);
        QCOMPARE(w.focus(), ui->chbDisp1);
        QVERIFY(TDialogs::Asked().isEmpty());
        TDialogs::SetNextAnswer(TButton::Yes);
        w.Key(Qt::Key_Escape);
        QCOMPARE(AskedTexts(), QStringList{"Закрыть КАРТУ СКРИНИНГА?"});
        QVERIFY(!w.form->isVisible());
        // Closing through the question ends the window with result 2.
        QCOMPARE(w.form->result(), 2);
    }

    void entryOfTheMainWindow()
    {
        TCardWindow w;
        // The entry table is reset before and after, so the registration is seen here and left
        // behind for no other test.
        ExplorerEntries() = TExplorerEntries();
        RegisterScriningCardWindow();
        QVERIFY(ExplorerEntries().EditScriningCard);
        // Runs once the modal loop of EditScriningCard has started: it finds the card window and
        // closes it with Escape, the close question answered Yes.
        QTimer::singleShot(0, [] {
            auto form = qobject_cast<TScrCardForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            TDialogs::SetNextAnswer(TButton::Yes);
            QTest::keyClick(form, Qt::Key_Escape);
        });
        QTimer::singleShot(5000, [] { // a failure must not hang the run
            if (QWidget* m = QApplication::activeModalWidget())
                m->close();
        });
        // The entry returns the window's result, 2 for a close confirmed by Escape.
        QCOMPARE(ExplorerEntries().EditScriningCard(1, 0), 2);
        ExplorerEntries() = TExplorerEntries();
    }
    // A refused value blocks every way off its page: F2 and the mouse on a tab.
    void refusedValueKeepsThePage()
    {
        TCardWindow w;
        w.Open();
        auto ui = w.ui();
        w.Key(Qt::Key_F7);
        // A systolic of 90 sets the upper limit for the diastolic, so 95 typed below is refused.
        w.Enter(ui->edAD1Hi, "90");
        QTabBar* tabs = ui->pcScrCard->tabBar();
        const std::function<void()> ways[] = {
            [&] { w.Key(Qt::Key_F2); },
            [&] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center()); },
        };
        for (const auto& leave : ways) {
            // Before each way the diastolic is typed again without Enter, so the attempt to leave
            // is what commits it.
            ui->edAD1Low->setFocus();
            ui->edAD1Low->clear();
            TypeText(ui->edAD1Low, "95");
            TDialogs::ClearAsked();
            leave();
            // Each attempt raises exactly one message and leaves the page, the focus, the red
            // field and the card's value of 0 as they were.
            QCOMPARE(AskedTexts().size(), 1);
            QCOMPARE(w.page(), 6);
            QCOMPARE(w.focus(), ui->edAD1Low);
            QVERIFY(Red(ui->edAD1Low));
            QCOMPARE(w.card().AD1Low(), 0);
        }
    }

    void closesWithTheFocusInACommittingField()
    {
        TCardWindow w;
        w.Open();
        w.Key(Qt::Key_F7);
        w.ui()->edAD1Hi->setFocus();
        TypeText(w.ui()->edAD1Hi, "1x");
        // Destroying the window while uncommitted bad text sits in a field must raise no message.
        w.form.reset();
        QVERIFY(TDialogs::Asked().isEmpty());
    }
    // Ctrl+F5 and Ctrl+F6 straight from a field store what it shows; a refused value stops
    // the save before the question, the field red with the focus.
    void saveKeysStoreTheFieldBeingEdited()
    {
        // The same two-step check runs for Ctrl+F5 and Ctrl+F6, each with a fresh window.
        for (int key : {int(Qt::Key_F5), int(Qt::Key_F6)}) {
            TCardWindow w;
            w.Open();
            w.Key(Qt::Key_F7);
            w.ui()->edAD1Hi->setFocus();
            TypeText(w.ui()->edAD1Hi, "1x");
            TDialogs::ClearAsked();
            // The bad text is refused before any save question, and the field keeps the focus and
            // turns red.
            w.Key(key, Qt::ControlModifier);
            QCOMPARE(AskedTexts(), QStringList{"Вводите только цифры!"});
            QCOMPARE(w.focus(), w.ui()->edAD1Hi);
            QVERIFY(Red(w.ui()->edAD1Hi));
            w.ui()->edAD1Hi->clear();
            TypeText(w.ui()->edAD1Hi, "170");
            TDialogs::ClearAsked();
            TDialogs::SetNextAnswer(TButton::Yes);
            // With the text corrected, only the save question is asked and the typed 170 is stored
            // without pressing Enter first.
            w.Key(key, Qt::ControlModifier);
            QCOMPARE(AskedTexts().size(), 1);
            QCOMPARE(w.Stored("AD1Hi").toInt(), 170);
        }
    }

    // Enter on a focused save button moves on; it never saves.
    void enterOnAButtonMovesOn()
    {
        TCardWindow w;
        w.Open();
        // Return on each button must move the focus away without asking or saving.
        for (QPushButton* b : {w.ui()->btnUpdate, w.ui()->btnNew, w.ui()->btnCancel}) {
            b->setFocus();
            w.Key(Qt::Key_Return);
            QVERIFY(w.focus() != b);
        }
        QVERIFY(TDialogs::Asked().isEmpty());
        QVERIFY(w.form->isVisible());
        QCOMPARE(w.ws.Scalar("select count(*) from Document").toInt(), 0);
    }

    // Ticked with Space, a drink (or the medicines) shows its boxes, and Tab goes into them:
    // the keyboard path stores what the screen shows.
    void tabGoesIntoTheBoxesATickShows()
    {
        TCardWindow w;
        w.Open();
        auto ui = w.ui();
        struct TCase {
            int pageKey;
            QWidget *box, *first;
        };
        // Each case gives the page key, the box ticked with Space, and the first widget that box
        // reveals, which Tab must reach next.
        const TCase cases[] = {
            {Qt::Key_F2, ui->chbPrep, ui->edPrep1},
            {Qt::Key_F4, ui->chbBeer, ui->chbBeer1},
            {Qt::Key_F4, ui->chbVine, ui->chbVine1},
            {Qt::Key_F4, ui->chbVodka, ui->chbVodka1},
        };
        // The medicines box opens nothing until hypertension is ticked, so that is done first.
        w.Key(Qt::Key_F2);
        w.Tick(ui->chbHyper); // the medicines belong to a known hypertension
        for (const TCase& c : cases) {
            w.Key(c.pageKey);
            c.box->setFocus();
            w.Key(Qt::Key_Space);
            w.Key(Qt::Key_Tab);
            QCOMPARE(w.focus(), c.first);
        }
        // Beer from the keyboard alone: frequency, then amount.
        ui->chbBeer->setFocus();
        w.Key(Qt::Key_Tab);
        w.Key(Qt::Key_Space); // chbBeer1
        for (int i = 0; i < 4; ++i)
            w.Key(Qt::Key_Tab);
        QCOMPARE(w.focus(), ui->chbBeer05L);
        w.Key(Qt::Key_Space);
        // The last Tab moves the focus off the amount box before the card's beer values are read.
        w.Key(Qt::Key_Tab);
        QVERIFY(w.card().AlkBeer());
        QVERIFY(w.card().AlkBeerFreq() != 0);
        QVERIFY(w.card().AlkBeerCount() != 0);
    }
};

VELTA_TEST_MAIN(TestScrCardForm)
#include "test_scrcard_form.moc"
