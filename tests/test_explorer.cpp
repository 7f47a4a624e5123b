// The main window over a small register: search, details, keys, totals, documents, access.
#include "TestSupport.h"
#include "ui/Unit_Dialogs.h"
#include "data/Unit_DataModule.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/form_explorer.h"
#include "ui_form_explorer.h"
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QChartView>
#include <QXYSeries>
#include "ui/Widget_PatientHistory.h"
#include "data/Unit_PersonRegister.h"

using namespace TestSupport;

namespace {
// Seeds the register used by every test: one brigade and hospital for the caption, one city,
// street, address and area, and four patients of whom only PrnLID 1 (ПЕТРОВА) has an address,
// area, phone, passport and maiden name. Going by the totals checked below, documents 1 and 2 are
// her two primary inspection sheets and document 3 is her one screening card; the other three
// patients have no documents.
void Fixture(TWorkstation& ws)
{
    const char* rows[] = {
        "insert into Brigade(BrgGID, BrgName) values(1, 'БРИГАДА №1')",
        "insert into Hospital(HspGID, MU) values(1, 'ПОЛИКЛИНИКА №1')",
        "insert into City(CityLID, CityName, RegGID) values(1, 'ГРОДНО', 1)",
        "insert into Street(StrLID, StrName, CityLID) values(1, 'УЛ. СОВЕТСКАЯ', 1)",
        "insert into Address(AdrLID, AdrHousNum, AdrRoomNum, CityLID, StrLID) values(1, '12', '5', 1, 1)",
        "insert into RegistrationArea(AreaLID, AreaCode, HspGID) values(1, '15', 1)",
        "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, PrnMdnName, AdrLID, AreaLID, PrnPhone, paspor) "
        "values(1, 'ПЕТРОВА', 'АННА', 'ИВАНОВНА', 'СИДОРОВА', 1, 1, '123', 'P1')",
        "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch) values(2, 'Абрамов', 'ИВАН', 'ПЕТРОВИЧ')",
        "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch) values(3, 'ПЕТРОВ', 'ЮРИЙ', 'А')",
        "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch) values(4, 'ЯКОВЛЕВ', 'ОЛЕГ', 'Б')",
        "insert into Document values(1, '2026-01-01', '1', 1, 1, '2026-01-01 10:00:00', '2026-01-05 10:00:00', 1, 1)",
        "insert into Document values(2, '2026-02-01', '2', 1, 1, '2026-02-01 10:00:00', '2026-02-01 10:00:00', 1, 1)",
        "insert into Document values(3, '2026-03-01', '3', 2, 1, '2026-03-01 10:00:00', '2026-03-01 10:00:00', 1, 1)",
        "insert into PrimaryInspection(DocLID) values(1)",
        "insert into PrimaryInspection(DocLID) values(2)",
        "insert into PrimDiag values(9, 1, 0, null, null, 1, 1)",
    };
    // Statements run in the listed order, so the ids that later rows point at (city, street,
    // address, area, document) are already inserted when those rows arrive.
    for (const char* sql : rows)
        ws.Exec(QString::fromUtf8(sql));
}

// Owns a whole running main window for one test. Members are destroyed in reverse order, so the
// form goes first, then the data module, then the workstation whose database and info both of them
// use.
struct TMainWindow {
    TWorkstation ws;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TExplorerForm> form;
    // Level 1 is the administrator and 0 the operator, as accessByLevel checks; most tests take
    // the default.
    explicit TMainWindow(int level = 1)
    {
        Fixture(ws);
        // The login data is filled in before the data module and the form are built from the same
        // info object.
        TAppInfo& info = ws.Info();
        info.LoggedIn = true;
        info.HspGID = 1;
        info.UserLevel = level;
        dm = std::make_unique<TDM>(info);
        form = std::make_unique<TExplorerForm>(*dm, info);
        // The window is shown and made active before any keys are sent, so key clicks and focus
        // checks act on a live, focused window.
        Show();
        // Dialogs raised while the window was being built are dropped, so each test counts only
        // the questions its own keys cause.
        TDialogs::ClearAsked();
    }
    void Show()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    Ui::ExplorerForm* ui() const { return form->Form(); }
    // Focus is moved to the target first, so handlers that look at the focused widget see the same
    // widget that receives the key.
    void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key(key), mods);
    }
};
} // namespace

class TestExplorer : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every test function, so each test starts with an empty dialog log
    // and default entry hooks.
    void init()
    {
        TDialogs::ClearAsked();
        // The entry hooks are reset because tests put in lambdas that capture their own locals by
        // reference, and those locals die when the test ends.
        ExplorerEntries() = TExplorerEntries();
    }

    void captionTotalsAndDetails()
    {
        TMainWindow w;
        // The caption is built from the brigade name and the hospital name, with the hospital name
        // in parentheses.
        QCOMPARE(w.form->windowTitle(), QString("АИС VELTA : БРИГАДА №1 ( ПОЛИКЛИНИКА №1)"));
        // Four patients, the two sheets and the one card from Fixture; the card is document 3, the
        // only one without a PrimaryInspection row.
        QCOMPARE(w.ui()->lblVsegoPerson->text(), QString("Всего пациентов : 4"));
        QCOMPARE(w.ui()->lblVsegoList->text(), QString("Всего листов : 2"));
        QCOMPARE(w.ui()->lblVsegoCard->text(), QString("Всего карт : 1"));
        // The first patient in surname order, ignoring case; the tabs keep their plain captions
        // until the patient changes.
        QCOMPARE(w.ui()->edFirstName->text(), QString("АБРАМОВ"));
        QVERIFY(w.ui()->edGerlSurname->isHidden());
        QCOMPARE(w.ui()->pcDocs->tabText(0), QString("F2 - листы первичного обследования"));

        // Surname order ignoring case is АБРАМОВ, ПЕТРОВ, ПЕТРОВА, ЯКОВЛЕВ, so row 2 is ПЕТРОВА,
        // the only patient with an address, phone and maiden name.
        w.dm->SetPersonRow(2); // ПЕТРОВА
        QCOMPARE(w.ui()->edFirstName->text(), QString("ПЕТРОВА"));
        QCOMPARE(w.ui()->edGerlSurname->text(), QString("СИДОРОВА"));
        QVERIFY(!w.ui()->edGerlSurname->isHidden());
        QCOMPARE(w.ui()->edCityName->text(), QString("ГРОДНО"));
        QCOMPARE(w.ui()->edStreetName->text(), QString("УЛ. СОВЕТСКАЯ"));
        QCOMPARE(w.ui()->edHouse->text(), QString("12"));
        QCOMPARE(w.ui()->edFlat->text(), QString("5"));
        QCOMPARE(w.ui()->edAreaCode->text(), QString("15"));
        QCOMPARE(w.ui()->edPhone->text(), QString("123"));
        // Once a patient is current, each document tab caption carries that patient's count in
        // parentheses: two sheets and one card here.
        QCOMPARE(w.ui()->pcDocs->tabText(0), QString("F2 - листы первичного обследования (2)"));
        QCOMPARE(w.ui()->pcDocs->tabText(1), QString("F3 - карты скрининга (1)"));
        // Column 1 holds the document date; row 0 shows the later of her two sheets, so the list
        // shows the newest sheet first.
        QCOMPARE(w.ui()->gridList->model()->index(0, 1).data(Qt::DisplayRole).toString(), QString("2026-02-01"));
    }

    // F12 moves focus into the search field; each typed prefix moves the patient list to the first
    // match in list order.
    void searchBySurnamePrefix()
    {
        TMainWindow w;
        QLineEdit* search = w.ui()->edPersonSearch;
        w.Key(w.ui()->gridPerson, Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), search);
        TypeText(search, "пет");
        // Typed letters are stored in upper case, so the lowercase prefix is matched against the
        // uppercase surnames.
        QCOMPARE(search->text(), QString("ПЕТ"));
        QCOMPARE(w.dm->CurrentPerson().PersonLID.toInt(), 3); // ПЕТРОВ before ПЕТРОВА
        // Grid row 1, because АБРАМОВ holds row 0 and ПЕТРОВ sorts before ПЕТРОВА.
        QCOMPARE(w.ui()->gridPerson->currentIndex().row(), 1);
        // With "Ь" added the text is "ПЕТЬ", which no surname starts with.
        TypeText(search, "Ь");
        QCOMPARE(w.dm->CurrentPerson().PersonLID.toInt(), 3); // no match: the row stays
        QCOMPARE(search->palette().color(QPalette::Text), QColor(Qt::red));
        // A full surname picks the exact patient over the shorter ПЕТРОВ, and the text colour goes
        // back from red.
        search->setText("ПЕТРОВА");
        QCOMPARE(w.dm->CurrentPerson().PersonLID.toInt(), 1);
        QVERIFY(search->palette().color(QPalette::Text) != QColor(Qt::red));
        // Down in the search field moves into the grid, one row on; the key is let go there.
        QTest::keyPress(search, Qt::Key_Down);
        QTest::keyRelease(w.ui()->gridPerson, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w.ui()->gridPerson);
        QCOMPARE(w.dm->CurrentPerson().PersonLID.toInt(), 4);
        QCOMPARE(w.ui()->edFirstName->text(), QString("ЯКОВЛЕВ"));
    }

    // Checks that a match near the end of a long list is scrolled into view and selected, not only
    // made current.
    void foundPatientIsShownInTheGrid()
    {
        TMainWindow w;
        // Adds 290 patients so the list needs scrolling; the zero-padded number makes names
        // БОРИСОВ010 to БОРИСОВ299, which sort in numeric order.
        for (int i = 10; i < 300; ++i)
            w.ws.Exec(QString("insert into Person(PrnLID, PrnSurName) values(%1, 'БОРИСОВ%2')")
                          .arg(i)
                          .arg(i, 3, 10, QChar('0')));
        // The rows were inserted behind the data module, so the patient query has to be reopened
        // before the grid sees them.
        w.dm->ReopenPersons();
        w.form->resize(1024, 700);
        QTableView* grid = w.ui()->gridPerson;
        // ЯКОВЛЕВ sorts after every БОРИСОВ row, so his row starts far outside the visible part of
        // the grid.
        TypeText(w.ui()->edPersonSearch, "яко");
        QCOMPARE(w.dm->CurrentPerson().PersonLID.toInt(), 4);
        QCOMPARE(grid->currentIndex().row(), w.dm->PersonRow());
        QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())));
        QVERIFY(grid->selectionModel()->isRowSelected(w.dm->PersonRow(), QModelIndex()));
    }

    // While Down is held, the current row and the names move on each press, but PersonChanged
    // fires only once, on release, for the row finally reached.
    void heldArrowLooksUpOnlyTheRowReached()
    {
        TMainWindow w;
        QTableView* grid = w.ui()->gridPerson;
        grid->setFocus();
        int refreshes = 0;
        connect(w.dm.get(), &TDM::PersonChanged, [&] { ++refreshes; });
        QTest::keyPress(grid, Qt::Key_Down);
        QTest::keyPress(grid, Qt::Key_Down);
        // Two presses take the row from АБРАМОВ (0) to ПЕТРОВА (2) with no PersonChanged yet.
        QCOMPARE(refreshes, 0);
        QCOMPARE(w.ui()->edFirstName->text(), QString("ПЕТРОВА")); // names follow the row
        QCOMPARE(w.ui()->edCityName->text(), QString());           // details are blanked
        QTest::keyRelease(grid, Qt::Key_Down);
        QCOMPARE(refreshes, 1);
        QCOMPARE(w.ui()->edCityName->text(), QString("ГРОДНО"));
    }

    // Covers F2, Ins, Del and Enter on the sheet list, and checks that the totals and tab captions
    // follow each change.
    void documentKeys()
    {
        TMainWindow w;
        QList<QPair<int, int>> opened;
        // A new sheet is stored, and saved the way a nurse often does, with «обновить в
        // базе» (6): the totals must count it all the same.
        ExplorerEntries().EditPrimaryInspection = [&](int prn, int doc) {
            // Records each request as (patient, document); a document of 0 means a new sheet was
            // asked for.
            opened << qMakePair(prn, doc);
            if (doc == 0 && prn == 1) {
                // The new id is one more than the largest stored DocLID, or 1 in an empty table;
                // with documents 1 to 3 present it is 4.
                const int lid = w.ws.Scalar("select coalesce(max(DocLID), 0) + 1 from Document").toInt();
                w.ws.Exec(
                    QString("insert into Document(DocLID, DtpGID, PrnLID, DocDate) values(%1, 1, %2, '2026-12-13')")
                        .arg(lid)
                        .arg(prn));
                w.ws.Exec(QString("insert into PrimaryInspection(DocLID) values(%1)").arg(lid));
            }
            return 6;
        };
        // The window is rebuilt because the entry hooks are read when the window is made; the old
        // form is deleted here before the new one is created.
        delete w.form.release();
        w.form = std::make_unique<TExplorerForm>(*w.dm, w.ws.Info());
        w.Show();
        w.dm->SetPersonRow(2); // ПЕТРОВА with two sheets
        QVERIFY(w.ui()->actAnketaList->isEnabled());
        QVERIFY(!w.ui()->actAnketaCard->isEnabled()); // the card window has not landed
        // F2 first only goes to the list, a second F2 opens the current sheet.
        w.Key(w.ui()->gridPerson, Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), w.ui()->gridList);
        QVERIFY(opened.isEmpty());
        // The second F2 opens sheet 2 of patient 1, which is the row selected in the list.
        QTest::keyClick(w.ui()->gridList, Qt::Key_F2);
        QCOMPARE(opened, (QList<QPair<int, int>>{{1, 2}}));
        // Reopening an existing sheet does not change the count, even though the hook returns 6.
        QCOMPARE(w.form->ListTotal(), 2); // an existing sheet saved over adds nothing
        // Ins asks for a new sheet for the current patient (document 0); the hook stores one, and
        // the sheet total goes from 2 to 3.
        QTest::keyClick(w.ui()->gridList, Qt::Key_Insert);
        QCOMPARE(opened.last(), qMakePair(1, 0));
        QCOMPARE(w.ui()->lblVsegoList->text(), QString("Всего листов : 3"));

        // Del asks; only Yes deletes, and the totals and captions follow.
        TDialogs::SetNextAnswer(TButton::No);
        // With No, the document count stays at 3.
        QTest::keyClick(w.ui()->gridList, Qt::Key_Delete);
        QCOMPARE(w.ws.Scalar("select count(*) from Document where DtpGID = 1").toInt(), 3);
        TDialogs::SetNextAnswer(TButton::Yes);
        QTest::keyClick(w.ui()->gridList, Qt::Key_Delete);
        QCOMPARE(AskedTexts(), QStringList({"Удалить документ?", "Удалить документ?"}));
        // The question's default button is No, so pressing Enter does not delete.
        QCOMPARE(TDialogs::Asked().last().defaultButton, int(TButton::No)); // Enter keeps it
        QCOMPARE(w.ws.Scalar("select count(*) from Document where DtpGID = 1").toInt(), 2);
        // The PrimaryInspection row of the deleted sheet is removed with it: from three rows to
        // two.
        QCOMPARE(w.ws.Scalar("select count(*) from PrimaryInspection").toInt(), 2);
        QCOMPARE(w.ui()->pcDocs->tabText(0), QString("F2 - листы первичного обследования (2)"));
        QCOMPARE(w.ui()->lblVsegoList->text(), QString("Всего листов : 2"));
        QCOMPARE(w.form->ListTotal(), w.ws.Scalar("select count(*) from Document where DtpGID = 1").toInt());

        // A patient without sheets: Enter opens a new one, Del does nothing.
        w.dm->SetPersonRow(0);
        w.Key(w.ui()->gridList, Qt::Key_Return);
        QCOMPARE(opened.last(), qMakePair(2, 0));
        TDialogs::ClearAsked();
        // With no rows in the list, Del asks nothing and deletes nothing.
        w.Key(w.ui()->gridList, Qt::Key_Delete);
        QVERIFY(TDialogs::Asked().isEmpty());
    }

    // One search field: surname, name and patronymic beginnings, a birth date, a registry
    // number, and their combinations.
    void searchFieldFindsByNameDateAndNumber_data()
    {
        // Only the typed text changes from row to row; the birth dates, registry code and passport
        // are set up in the test body.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");         // PrnLID; 0: nobody (red); -1: still typing (no move, not red)
        QTest::newRow("surname") << "пет" << 3; // ПЕТРОВ before ПЕТРОВА
        QTest::newRow("surname and name") << "ПЕТРОВ Ю" << 3;
        // Surname prefix plus name and patronymic initials: АННА ИВАНОВНА picks ПЕТРОВА over
        // ПЕТРОВ ЮРИЙ.
        QTest::newRow("initials") << "петров а. и." << 1;
        QTest::newRow("any surname, name") << "* ОЛЕГ" << 4;
        QTest::newRow("birth date") << "01.05.1960" << 1;
        // A short date with a two-digit year finds the same birth date as the full form.
        QTest::newRow("short date") << "1.5.60" << 1;
        QTest::newRow("surname and date") << "ПЕТРОВ 03.02.1958" << 3;
        QTest::newRow("registry number") << "12345" << 4;
        QTest::newRow("registry code") << "777" << 3;
        // ПЕТРОВА's name is АННА, so a name starting with Ю matches nobody.
        QTest::newRow("no such name") << "ПЕТРОВА Ю" << 0;
        // A day that does not exist in the calendar counts as no match, not as text still being
        // typed.
        QTest::newRow("no such day") << "31.02.1960" << 0;
        QTest::newRow("date being typed") << "01.05" << -1;
    }
    void searchFieldFindsByNameDateAndNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, found);
        TMainWindow w;
        // Patient 1 gets a birth date, patient 3 a birth date and registry code, and patient 4 a
        // passport number, which the "registry number" row looks up.
        w.ws.Exec("update Person set PrnDate = '1960-05-01' where PrnLID = 1");
        w.ws.Exec("update Person set PrnDate = '1958-02-03', kod = '777' where PrnLID = 3");
        w.ws.Exec("update Person set paspor = '12345' where PrnLID = 4");
        // The query is reopened so the new column values are searched, and row 0 is made current
        // so the "still typing" case can check that the row did not move.
        w.dm->ReopenPersons();
        w.dm->SetPersonRow(0);
        const QVariant before = w.dm->CurrentPerson().PersonLID;
        QLineEdit* search = w.ui()->edPersonSearch;
        w.Key(w.ui()->gridPerson, Qt::Key_F12);
        TypeText(search, text);
        // A failed search shows itself only by the red text colour, so the colour is the result
        // checked here.
        const bool red = search->palette().color(QPalette::Text) == QColor(Qt::red);
        if (found > 0) {
            QCOMPARE(w.dm->CurrentPerson().PersonLID.toInt(), found);
            QVERIFY(!red);
        } else {
            // Nobody found: red. A date being typed: no move, and no red yet.
            QCOMPARE(red, found == 0);
            if (found < 0)
                QCOMPARE(w.dm->CurrentPerson().PersonLID, before);
        }
    }

    // Ins in the patient list registers a patient; the list then stands on him, and the
    // totals count him.
    void insertRegistersAPatientAndShowsHim()
    {
        TMainWindow w;
        TPersonInput asked;
        ExplorerEntries().EditPerson = [&](int prnLID, const TPersonInput& prefill) {
            // Keeps the prefill of each call, so the registry search below can check what it
            // handed on.
            asked = prefill;
            // A non-zero id means an existing patient is being edited; the hook changes nothing
            // and returns 0.
            if (prnLID != 0)
                return 0;
            TPersonInput in;
            in.SurName = "КОВАЛЁВ";
            in.Name = "ПЁТР";
            in.Sex = 1;
            in.Birthday = QDate(1950, 2, 1);
            // Stores the patient and returns what the register's Insert returns to the window as
            // the result of the edit.
            return TPersonRegister(w.ws.Db(), 7, 3).Insert(in);
        };
        w.Key(w.ui()->gridPerson, Qt::Key_Insert);
        QCOMPARE(w.dm->CurrentPerson().SurName.toString(), QString("КОВАЛЁВ"));
        QCOMPARE(w.ui()->edFirstName->text(), QString("КОВАЛЁВ"));
        // Four patients from Fixture plus the new one.
        QCOMPARE(w.ui()->lblVsegoPerson->text(), QString("Всего пациентов : 5"));
        QCOMPARE(QApplication::focusWidget(), w.ui()->gridPerson);

        // A registry search that the nurse turns into a registration hands its criteria on.
        ExplorerEntries().SearchExternalRegistry = [](const QString& surname) {
            TRegistrySearchResult r;
            r.Outcome = TRegistrySearchResult::RegisterByHand;
            r.Prefill.SurName = surname;
            return r;
        };
        // Ctrl+F12 runs the external registry search with the search text; the RegisterByHand
        // outcome then opens patient registration with the surname already filled in.
        w.ui()->edPersonSearch->setText("НОВИКОВА");
        w.Key(w.ui()->gridPerson, Qt::Key_F12, Qt::ControlModifier);
        QCOMPARE(asked.SurName, QString("НОВИКОВА"));
    }

    // The history page: the patient's documents with pressure and weight, oldest first, and
    // the chart of the same points; it follows the current patient and every save.
    void historyPageShowsPressureAndWeight()
    {
        TMainWindow w;
        // The sheets store systolic/diastolic pressure and mass directly.
        w.ws.Exec("update PrimaryInspection set ObjCAD = 150, ObjDAD = 95, ObjMass = 82.5 where DocLID = 1");
        w.ws.Exec("update PrimaryInspection set ObjCAD = 140, ObjDAD = 90, ObjMass = 81 where DocLID = 2");
        // The card has two readings plus a mean; the history shows the mean (134/86), not either
        // reading.
        w.ws.Exec("insert into ScriningCard(DocLID, AD1Hi, AD1Low, AD2Hi, AD2Low, ADSredHi, ADSredLow, Massa) "
                  "values(3, 136, 88, 132, 84, 134, 86, 80)");
        w.dm->SetPersonRow(2); // ПЕТРОВА
        // F7 switches to the history tab and moves focus to its grid.
        w.Key(w.ui()->gridPerson, Qt::Key_F7);
        QCOMPARE(w.ui()->pcDocs->currentWidget(), w.ui()->tsHistory);
        QTableWidget* grid = w.form->History()->Grid();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
        QCOMPARE(grid->rowCount(), 3);
        const QStringList pressures{grid->item(0, 2)->text(), grid->item(1, 2)->text(), grid->item(2, 2)->text()};
        QCOMPARE(pressures, QStringList({"150/95", "140/90", "134/86"})); // the card's mean pressure
        // Mass is shown with a comma as the decimal separator.
        QCOMPARE(grid->item(0, 3)->text(), QString("82,5"));
        const auto series = w.form->History()->Chart()->chart()->series();
        // Three series of three points each: every series has one point for each of her three
        // documents.
        QCOMPARE(series.size(), 3);
        for (QAbstractSeries* s : series)
            QCOMPARE(static_cast<QXYSeries*>(s)->count(), 3);
        // Another patient: his own (none).
        w.dm->SetPersonRow(0);
        QCOMPARE(grid->rowCount(), 0);
        // Esc in the history grid sends focus back to the patient grid.
        w.Key(grid, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), w.ui()->gridPerson);
    }

    // Shift+Esc in the document list and plain Esc in the patient grid both ask whether to close
    // the program; the window closes only on Yes.
    void closeAndEscape()
    {
        TMainWindow w;
        TDialogs::SetNextAnswer(TButton::No);
        w.Key(w.ui()->gridList, Qt::Key_Escape, Qt::ShiftModifier);
        QCOMPARE(AskedTexts(), QStringList({"Закрыть программу ?"}));
        QCOMPARE(TDialogs::Asked().last().defaultButton, int(TButton::No)); // Esc, Enter never quits
        QVERIFY(w.form->isVisible());
        // After a No, focus goes back to the patient grid, whichever widget had it before.
        QCOMPARE(QApplication::focusWidget(), w.ui()->gridPerson);
        TDialogs::SetNextAnswer(TButton::Yes);
        QTest::keyClick(w.ui()->gridPerson, Qt::Key_Escape);
        QVERIFY(!w.form->isVisible());
    }

    void accessByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("administrator") << 1;
        QTest::newRow("operator") << 0;
    }
    // Administrators (1) see the admin menu and can export and import; operators (0) can't.
    // Refreshing one patient stays enabled for both.
    void accessByLevel()
    {
        QFETCH(int, level);
        // Stubbed before the window is built, so no real export or import can run while the window
        // is made or its actions are triggered.
        ExplorerEntries().RunExport = [] { return true; };
        ExplorerEntries().RunRegistryImport = [](const QStringList&) { return true; };
        TMainWindow w(level);
        QCOMPARE(w.ui()->menuAdmin->menuAction()->isVisible(), level == 1);
        QCOMPARE(w.ui()->actAdminExport->isEnabled(), level == 1);
        QCOMPARE(w.ui()->actAdminImportLocal->isEnabled(), level == 1);
        QVERIFY(!w.ui()->actAdminImpRefFromServer->isEnabled()); // not landed: disabled for all
        QVERIFY(w.ui()->actRefreshOnePerson->isEnabled());
    }

    // Refreshing one patient from the registry needs the patient's passport value; a patient
    // without one gets an information box and no import.
    void refreshOnePatientNeedsRegistryKey()
    {
        QList<QStringList> runs;
        ExplorerEntries().RunRegistryImport = [&](const QStringList& p) {
            runs << p;
            return true;
        };
        // Built after the hook is set, because the window reads the entry hooks when it is made;
        // an operator may still refresh.
        TMainWindow w(0);
        // No registry key: the operator is told, and nothing is imported.
        w.ui()->actRefreshOnePerson->trigger();
        QVERIFY(runs.isEmpty());
        QCOMPARE(TDialogs::Asked().size(), 1);
        QCOMPARE(TDialogs::Asked().first().type, TBoxType::Information);
        // Row 2 is ПЕТРОВА, whose passport value is P1.
        w.dm->SetPersonRow(2);
        TDialogs::SetNextAnswer(TButton::Yes);
        w.ui()->actRefreshOnePerson->trigger();
        QCOMPARE(TDialogs::LastText(), QString("Хотите обновить информацию о пациенте?"));
        // The import is called with her passport value and "0" as its two arguments.
        QCOMPARE(runs, (QList<QStringList>{{"P1", "0"}}));
    }

    // Column widths are stored under ExplorerForm as the grid name plus the field name plus
    // "_width"; column 1 of gridList is the document date.
    void layoutKeysPersist()
    {
        TMainWindow w;
        w.ui()->gridList->setColumnWidth(1, 123);
        w.form->SaveSettings();
        QCOMPARE(w.ws.Info().ReadInteger("ExplorerForm", "gridListDocDate_width", 0), 123);
        QVERIFY(w.ws.Info().ValueExists("ExplorerForm", "gbPerson_width"));
        QVERIFY(w.ws.Info().ValueExists("ExplorerForm", "gridCardLastUpdate_width"));
        w.ui()->gridList->setColumnWidth(1, 60);
        w.form->LoadSettings();
        // Loading puts back the saved 123 over the 60 set just before.
        QCOMPARE(w.ui()->gridList->columnWidth(1), 123);
    }
    // An import reopens the patient list, which empties and refills the document lists: the
    // date columns keep the operator's widths, also when the import was cancelled, and only
    // those widths are saved; a wrong width in the settings file is not taken.
    void documentColumnWidthsSurviveAnImport()
    {
        // A reopened patient list empties and refills both document grids; the widths the operator
        // set must survive this, and saving must never store the widths of empty grids.
        TMainWindow w;
        int imports = 0;
        ExplorerEntries().RunRegistryImport = [&](const QStringList&) {
            ++imports;
            return false; // cancelled
        };
        // Going by the keys checked below, these are the document date (1) and creation date (5)
        // in gridList and the last update (6) in gridCard.
        const int widths[] = {91, 133, 144};
        const int columns[] = {1, 5, 6};
        for (QTableView* grid : {w.ui()->gridList, w.ui()->gridCard})
            for (int i = 0; i < 3; ++i)
                grid->setColumnWidth(columns[i], widths[i] + (grid == w.ui()->gridCard ? 1 : 0));
        w.dm->SetPersonRow(2);
        // The stubbed import returns false, as a cancelled import would; the widths must survive
        // the reopen all the same.
        w.form->ImportFromRegistry(QString(), false);
        w.dm->SetPersonRow(2);
        QCOMPARE(imports, 1);
        // The list has more than six columns again, so columns 5 and 6 exist when their widths are
        // compared.
        QVERIFY(w.ui()->gridList->model()->columnCount() > 6);
        for (QTableView* grid : {w.ui()->gridList, w.ui()->gridCard})
            for (int i = 0; i < 3; ++i)
                QCOMPARE(grid->columnWidth(columns[i]), widths[i] + (grid == w.ui()->gridCard ? 1 : 0));
        // Saved while the lists are empty (the database closed), the widths are still the operator's.
        w.dm->CloseDatabase();
        w.form->SaveSettings();
        QCOMPARE(w.ws.Info().ReadInteger("ExplorerForm", "gridListDocDate_width", 0), 91);
        QCOMPARE(w.ws.Info().ReadInteger("ExplorerForm", "gridListcrDate_width", 0), 133);
        QCOMPARE(w.ws.Info().ReadInteger("ExplorerForm", "gridCardLastUpdate_width", 0), 145);
        // The form is destroyed before the patient list is reopened; a new form is then built,
        // which loads the settings.
        w.form.reset();
        w.dm->ReopenPersons();
        // A stored width of 0 is refused on load, and the column keeps the design width of 150.
        w.ws.Info().WriteInteger("ExplorerForm", "gridListcrDate_width", 0);
        w.form = std::make_unique<TExplorerForm>(*w.dm, w.ws.Info());
        w.Show();
        w.dm->SetPersonRow(2);
        QCOMPARE(w.ui()->gridList->columnWidth(1), 91);
        QCOMPARE(w.ui()->gridList->columnWidth(5), 150); // 0 refused: the design width
        QCOMPARE(w.ui()->gridCard->columnWidth(6), 145);
    }

    // The surname search shows the patient found as the first visible row, his namesakes
    // under him.
    void foundPatientHeadsTheVisibleRows()
    {
        // The patient found is scrolled to the top of the visible rows, so the namesakes that
        // follow him are visible under him.
        TMainWindow w;
        for (int i = 10; i < 300; ++i)
            w.ws.Exec(QString("insert into Person(PrnLID, PrnSurName) values(%1, 'БОРИСОВ%2')")
                          .arg(i)
                          .arg(i, 3, 10, QChar('0')));
        w.dm->ReopenPersons();
        w.form->resize(1024, 700);
        QTableView* grid = w.ui()->gridPerson;
        // The viewport must hold more than five rows, so that scrolling the match to the top can
        // be seen at all.
        QVERIFY(grid->viewport()->height() > 5 * grid->rowHeight(0));
        w.Key(grid, Qt::Key_F12);
        // БОРИСОВ150 is the first of БОРИСОВ150 to БОРИСОВ159 in list order, so the prefix picks
        // him.
        TypeText(w.ui()->edPersonSearch, "борисов15");
        const int row = w.dm->PersonRow();
        QCOMPARE(w.dm->sqlPerson()->Value(row, 1).toString(), QString("БОРИСОВ150"));
        QCOMPARE(grid->rowAt(0), row);
        // Back up the list: again at the top.
        w.ui()->edPersonSearch->selectAll();
        TypeText(w.ui()->edPersonSearch, "БОРИСОВ05");
        QCOMPARE(grid->rowAt(0), w.dm->PersonRow());
    }

    // The document list always shows, selected, the row Enter or Del acts on; F12 selects the
    // search text so that a new surname replaces it.
    void currentDocumentIsSelected()
    {
        // The selection must always be on the current row, the one F2, Enter or Del acts on,
        // including after saves and deletions.
        TMainWindow w;
        int openedDoc = -1;
        ExplorerEntries().EditPrimaryInspection = [&](int, int doc) {
            openedDoc = doc;
            return 6;
        };
        // As with documentKeys, the window is rebuilt so it picks up the new EditPrimaryInspection
        // hook.
        delete w.form.release(); // the entries are read as the window is made
        w.form = std::make_unique<TExplorerForm>(*w.dm, w.ws.Info());
        w.Show();
        w.dm->SetPersonRow(2); // ПЕТРОВА with two sheets
        QTableView* grid = w.ui()->gridList;
        // Returns the selected row only when exactly one row is selected and it is also the
        // current row; otherwise -1.
        const auto selectedRow = [grid] {
            QSet<int> rows;
            for (const QModelIndex& i : grid->selectionModel()->selectedIndexes())
                rows.insert(i.row());
            return rows.size() == 1 && *rows.begin() == grid->currentIndex().row() ? *rows.begin() : -1;
        };
        w.Key(w.ui()->gridPerson, Qt::Key_F2);
        QCOMPARE(selectedRow(), 0);
        QTest::keyClick(grid, Qt::Key_Down);
        // Column 0 holds the document id, which is what the hook receives.
        const int secondDoc = grid->model()->index(1, 0).data().toInt();
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(openedDoc, secondDoc);
        QCOMPARE(selectedRow(), 1); // after the save, the same document
        TDialogs::SetNextAnswer(TButton::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
        // After row 1 is deleted, the one sheet left is both current and selected.
        QCOMPARE(selectedRow(), 0); // the one left
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(openedDoc, grid->model()->index(0, 0).data().toInt());

        QLineEdit* search = w.ui()->edPersonSearch;
        w.Key(w.ui()->gridPerson, Qt::Key_F12);
        TypeText(search, "ПЕТ");
        w.ui()->gridPerson->setFocus();
        // F12 from the grid selects the text already in the search field, so typing "Я" replaces
        // "ПЕТ" instead of being added to it.
        w.Key(w.ui()->gridPerson, Qt::Key_F12);
        TypeText(search, "Я");
        QCOMPARE(search->text(), QString("Я"));
    }
};

VELTA_TEST_MAIN(TestExplorer)
#include "test_explorer.moc"
