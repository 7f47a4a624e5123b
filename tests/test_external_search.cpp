// The external registry search from the keyboard, and the main window's Ctrl+F12 that takes
// the confirmed registry patient over into the register.
#include "RegistryFixture.h"
#include "TestSupport.h"
#include "ui/Unit_Dialogs.h"
#include "exchange/RplRegistry.h"
#include "exchange/StrConst.h"
#include "exchange/Unit_RegistryTables.h"
#include "data/Unit_DataModule.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/Unit_RegistryEntries.h"
#include "ui/form_ExternalSearch.h"
#include "ui/form_explorer.h"
#include "ui_form_explorer.h"
#include <QColor>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QDir>

using namespace TestSupport;
using namespace RegistryFixture;

namespace {

// Writes a small registry into the workstation's poly folder: one town, one street, one profession
// and three PASPOR rows. The two ИВАНОВ rows differ only in letter case, and the mixed-case one
// (key 1002) comes first in the file. That is why a search for ИВАНОВ returns both with 1002 as
// row 0, and why ИВАН with 01.01.1970 finds only 1002. Row 1003 has no patronymic and no address.
void Registry(TWorkstation& ws)
{
    const QString poly = ws.PolyFolder();
    WriteTowns(poly, {{"4010100001", U("ГРОДНО"), "1", "1"}});
    WriteStreets(poly, {{"11", "4010100001", "1", U("УЛ. СОВЕТСКАЯ")}});
    WriteProfs(poly, {{"1", U("ВРАЧ")}});
    WritePaspor(poly, {
                          {"1002", U("Иванов"), U("Иван"), U("Ильич"), QDate(1970, 1, 1), U("м"), QVariant(), "K2",
                           "4010100001", "11", "1", "3", 7.0, 2, "1"},
                          {"1001", U("ИВАНОВ"), U("ПЁТР"), U("ПЕТРОВИЧ"), QDate(1960, 5, 1), U("м"), QVariant(), "K1",
                           "4010100001", "11", "1", "5", 1.0, 2, "1"},
                          {"1003", U("АБРАМОВА"), U("ИННА"), QVariant(), QDate(1970, 1, 1), U("ж"), QVariant(), "K3",
                           QVariant(), QVariant(), "1", QVariant(), QVariant(), 2, QVariant()},
                      });
    // ArhWork is written empty; none of these tests puts rows in it.
    WriteArhWork(poly, {});
}

// Rows the import refuses beside one it takes: no key (_PASPOR empty), no surname. The
// patients' area and flat are numbers of four digits.
void RegistryWithRefusedRows(TWorkstation& ws)
{
    // Written to the same folder and tables as Registry, so either function can be passed to
    // TSearchWindow.
    const QString poly = ws.PolyFolder();
    WriteTowns(poly, {{"4010100001", U("ГРОДНО"), "1", "1"}});
    WriteStreets(poly, {{"11", "4010100001", "1", U("УЛ. СОВЕТСКАЯ")}});
    WriteProfs(poly, {{"1", U("ВРАЧ")}});
    // Order matters. The keyless ПЕТРОВ row comes before 2001, so among equal surnames it is row 0
    // of a search. Row 2001 carries 1234.0 and 1234 for numbersWithoutGroupSeparators. Row 2002
    // has no surname, and its date 1980-01-01 is the only thing that tells it apart from the
    // keyless ОЛЕГ born 1971.
    WritePaspor(poly, {
                          {QVariant(), U("ПЕТРОВ"), U("ОЛЕГ"), QVariant(), QDate(1971, 2, 3), U("м"), QVariant(), "K7",
                           "4010100001", "11", "1", "9", 2.0, 7, "1"},
                          {"2001", U("ПЕТРОВ"), U("ИВАН"), QVariant(), QDate(1960, 1, 1), U("м"), QVariant(), "K8",
                           "4010100001", "11", "1", "3", 1234.0, 1234, "1"},
                          {"2002", QVariant(), U("ОЛЕГ"), QVariant(), QDate(1980, 1, 1), U("м"), QVariant(), "K9",
                           "4010100001", "11", "1", "4", 12.5, 8, "1"},
                      });
    WriteArhWork(poly, {});
}

// Builds a registry, then opens the external search form on that poly folder with the surname as
// its only criterion, and waits until the form is the active window. Key and Type always act on
// the widget that has the focus at that moment, so the tests follow the form's own focus moves
// rather than naming targets.
struct TSearchWindow {
    TWorkstation ws;
    std::unique_ptr<TExternalSearchForm> form;
    // An empty surname opens the form with no criterion filled in. The registry builder defaults
    // to Registry; tests about refused rows pass RegistryWithRefusedRows.
    explicit TSearchWindow(const QString& surname = QString(), void (*registry)(TWorkstation&) = Registry)
    {
        registry(ws);
        form = std::make_unique<TExternalSearchForm>(nullptr, ws.PolyFolder());
        // The surname lands in edValue1, upper-cased, as patientModeLayout checks.
        form->Prepare(0, {surname});
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Cleared after the form is up, so AskedTexts() holds only the boxes raised by the test's
        // own keys.
        TDialogs::ClearAsked();
    }
    // Criteria rows are numbered from 1: edValue1 is the surname and edValue4 the birth date.
    QLineEdit* Value(int row) const { return Child<QLineEdit>(form.get(), qPrintable(QString("edValue%1").arg(row))); }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    void Key(int key) { QTest::keyClick(Focus(), Qt::Key(key)); }
    void Type(const QString& text) { TypeText(Focus(), text); }
    // The results grid's object name is DBGrid; Grid is the criteria table.
    QTableView* Results() const { return Child<QTableView>(form.get(), "DBGrid"); }
    QPushButton* Ok() const { return Child<QPushButton>(form.get(), "btnOk"); }
    QLabel* Comment() const { return Child<QLabel>(form.get(), "lblComment"); }
};

// Runs f as soon as a modal window of type T is up (the windows below are opened with exec).
template <class T> void WhenModal(std::function<void(T*)> f)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        // Raises the modal if it is shown but not yet active, so the next tick can find it
        // focused.
        if (w && w->isVisible() && !w->isActiveWindow())
            w->activateWindow();
        // Waits until the focus is inside the modal. Until then, the keys that f sends to
        // QApplication::focusWidget() would reach the window behind it.
        if (w && w->isActiveWindow() && QApplication::focusWidget() && QApplication::focusWidget()->window() == w) {
            // The timer is stopped before f runs, so it cannot fire a second time while f's keys
            // open or close windows.
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
}

} // namespace

class TestExternalSearch : public QObject {
    Q_OBJECT
private slots:
    // Resets the explorer hooks (RunRegistryImport, SearchExternalRegistry, ImportOnePatient) so
    // that stubs installed by one test do not reach the next.
    void init()
    {
        TDialogs::ClearAsked();
        ExplorerEntries() = TExplorerEntries();
    }

    // Checks the criteria table: four attribute rows, padded captions and column headers, the
    // starting focus, and upper-casing as the operator types.
    void patientModeLayout()
    {
        TSearchWindow w(U("ив"));
        QCOMPARE(w.form->windowTitle(), U("Поиск пациента во внешней базе данных"));
        auto* grid = Child<QTableWidget>(w.form.get(), "Grid");
        QCOMPARE(grid->rowCount(), 4);
        QStringList attributes;
        int widest = 0;
        for (int r = 0; r < 4; ++r) {
            attributes << grid->item(r, 0)->text();
            // The test expects column 0 to be exactly as wide as the widest caption plus one "W".
            // For example, if " Дата рождения " plus W measures 120 px, column 0 must be 120 px
            // wide.
            widest = std::max(widest, grid->fontMetrics().horizontalAdvance(grid->item(r, 0)->text() + "W"));
        }
        QCOMPARE(attributes, (QStringList{U(" Фамилия "), U(" Имя "), U(" Отчество "), U(" Дата рождения ")}));
        QCOMPARE(grid->columnWidth(0), widest);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), U(" АТРИБУТ"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), U(" ЗНАЧЕНИЕ"));
        // The surname arrives upper-cased; the focus is in its cell; typing is upper-cased too.
        QCOMPARE(w.Focus(), static_cast<QWidget*>(w.Value(1)));
        QCOMPARE(w.Value(1)->text(), U("ИВ"));
        w.Key(Qt::Key_End);
        // The mixed-case input "аНов" after "ИВ" must read ИВАНОВ, so every typed letter is
        // upper-cased, not only the prefilled surname.
        w.Type(U("аНов"));
        QCOMPARE(w.Value(1)->text(), U("ИВАНОВ"));
        // OK stays disabled until a search has found rows.
        QVERIFY(!w.Ok()->isEnabled());
        // Enter moves down the rows.
        w.Key(Qt::Key_Return);
        QCOMPARE(w.Focus(), static_cast<QWidget*>(w.Value(2)));
        // Saves a screenshot to the temp folder for inspection by eye; nothing is asserted on it.
        w.form->grab().save(QDir::temp().filePath("velta_external_search.png"));
    }

    // F12 searches. Two matches enable OK and move the focus into the results. A red comment then
    // asks the operator to pick one row.
    void twoMatchesAskForOne()
    {
        TSearchWindow w(U("иванов"));
        w.Key(Qt::Key_F12);
        QCOMPARE(w.form->sqlExtSearch().RecordCount(), 2);
        // Both rows have the same surname apart from case, so file order decides and 1002 comes
        // first.
        QCOMPARE(w.form->sqlExtSearch().Value(0, "xpaspor").toString(),
                 QString("1002")); // surname order, then file order
        QVERIFY(w.Ok()->isEnabled());
        QCOMPARE(w.Focus(), static_cast<QWidget*>(w.Results()));
        QVERIFY(w.Comment()->isVisible());
        QCOMPARE(w.Comment()->text(), U("Необходимо выбрать только одного пациента"));
        QVERIFY(w.Comment()->styleSheet().contains("red"));
        QVERIFY(w.Results()->horizontalHeader()->isVisible());
        QCOMPARE(w.Results()->model()->headerData(0, Qt::Horizontal).toString(), U(" Фамилия "));
        // Column 5 of the result model is hidden from the grid.
        QVERIFY(w.Results()->isColumnHidden(5));
        w.form->grab().save(QDir::temp().filePath("velta_external_search_found.png"));
        // Esc goes back to the criteria and leaves the window open; Enter on the wanted row confirms it.
        w.Key(Qt::Key_Escape);
        QVERIFY(w.form->isVisible());
        QCOMPARE(w.Focus(), static_cast<QWidget*>(w.Value(1)));
        // The focus is put back by hand because Esc moved it to the criteria. Down then selects
        // row 1 (key 1001), and Enter on it accepts.
        w.Results()->setFocus();
        w.Key(Qt::Key_Down);
        w.Key(Qt::Key_Return);
        QCOMPARE(w.form->result(), int(QDialog::Accepted));
        QCOMPARE(w.form->ChosenPaspor(), QString("1001"));
    }

    // Searches without a surname. Enter walks down the criteria rows, and Enter in the last row
    // starts the search instead of moving on.
    void oneMatchWithNameAndDateOnly()
    {
        TSearchWindow w;
        w.Key(Qt::Key_Return);
        w.Type(U("иван"));
        w.Key(Qt::Key_Return);
        // This second Enter passes over the patronymic row, which stays empty.
        w.Key(Qt::Key_Return);
        w.Type("01.01.1970");
        w.Key(Qt::Key_Return); // Enter in the last row searches
        QCOMPARE(w.form->sqlExtSearch().RecordCount(), 1);
        QVERIFY(w.Ok()->isEnabled());
        // With exactly one match, no comment is shown, unlike the two-match case.
        QVERIFY(!w.Comment()->isVisible());
        w.Key(Qt::Key_F6);
        QCOMPARE(w.form->result(), int(QDialog::Accepted));
        QCOMPARE(w.form->ChosenPaspor(), QString("1002"));
    }

    // No match: OK stays disabled and the result header is hidden. The comment names F8 instead of
    // leaving an empty grid.
    void noMatchKeepsOkDisabled()
    {
        TSearchWindow w(U("никто"));
        w.Key(Qt::Key_F12);
        QCOMPARE(w.form->sqlExtSearch().RecordCount(), 0);
        QVERIFY(!w.Ok()->isEnabled());
        QVERIFY(!w.Results()->horizontalHeader()->isVisible());
        // Not an empty box: the window says so and offers the registration by hand.
        QVERIFY(w.Comment()->isVisible());
        QVERIFY(w.Comment()->text().contains(U("не найден")));
        QVERIFY(w.Comment()->text().contains(U("F8")));
        // F6 and Enter in the results must do nothing here, because there is no row to confirm.
        w.Key(Qt::Key_F6);
        QVERIFY(w.form->isVisible());
        w.Results()->setFocus();
        w.Key(Qt::Key_Return);
        QVERIFY(w.form->isVisible());
        w.Key(Qt::Key_Escape); // back to the criteria
        w.Key(Qt::Key_Escape); // and out
        QVERIFY(!w.form->isVisible());
        QCOMPARE(w.form->result(), int(QDialog::Rejected));
        // Leaving by Esc is not a request to register by hand; only F8 sets that flag.
        QVERIFY(!w.form->RegisterByHandWanted());
    }

    // F8 after a failed search closes the form with RegisterByHandWanted set. Criteria() keeps the
    // surname as it stood in the field, upper-cased.
    void f8HandsTheCriteriaToTheRegistrationByHand()
    {
        TSearchWindow w(U("никто"));
        w.Key(Qt::Key_F12);
        w.Key(Qt::Key_F8);
        QVERIFY(!w.form->isVisible());
        QVERIFY(w.form->RegisterByHandWanted());
        QCOMPARE(w.form->Criteria().SurName, U("НИКТО"));
    }

    // Three failures, each leaving the form open: no criterion at all, an impossible date, and a
    // registry whose PASPOR.DBF is gone.
    void badDateAndNoValues()
    {
        TSearchWindow w;
        w.Key(Qt::Key_F12);
        // With every field empty, F12 raises a single box and shows no comment.
        QCOMPARE(AskedTexts(), QStringList{U("Не указано значение ни одного атрибута поиска!")});
        QVERIFY(!w.Comment()->isVisible());
        TDialogs::ClearAsked();
        w.Value(4)->setFocus();
        w.Type("32.13.1970");
        w.Key(Qt::Key_F12);
        QCOMPARE(AskedTexts(), QStringList{U("\"32.13.1970\" — неправильная дата")});
        QVERIFY(w.form->isVisible());
        QVERIFY(!w.Ok()->isEnabled());
        // A registry that cannot be reached: its message, the window stays open.
        TDialogs::ClearAsked();
        w.Value(4)->clear();
        w.Value(1)->setText(U("ИВАНОВ"));
        // PolyFolder() already ends with a separator, since the file name is appended directly.
        QFile::remove(w.ws.PolyFolder() + "PASPOR.DBF");
        w.Key(Qt::Key_F12);
        QCOMPARE(TDialogs::Asked().size(), 1);
        // The box text must name the missing file; the failure message prints the text actually
        // shown.
        QVERIFY2(TDialogs::LastText().contains("PASPOR.DBF"), qPrintable(TDialogs::LastText()));
        QVERIFY(w.form->isVisible());
    }

    // A row without a key (or without a surname) is shown grey with the reason as its hint,
    // and F6, OK or Enter on it is refused with that reason; the window stays open.
    void refusedRowsAreGreyAndCannotBeConfirmed()
    {
        // Searches ПЕТРОВ in the registry with refused rows. Both ПЕТРОВ rows come back, and the
        // keyless one comes first.
        TSearchWindow w(U("петров"), RegistryWithRefusedRows);
        w.Key(Qt::Key_F12);
        const TExtSearchQuery& q = w.form->sqlExtSearch();
        QCOMPARE(q.RecordCount(), 2);
        QVERIFY(q.Value(0, "xpaspor").toString().isEmpty()); // file order among equal surnames
        // Refusal() gives the reason for each row; an empty QString means the row can be
        // confirmed.
        QCOMPARE(q.Refusal(0), U(RplText::NoRegistryKey));
        QCOMPARE(q.Refusal(1), QString());
        QCOMPARE(q.data(q.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        QCOMPARE(q.data(q.index(0, 0), Qt::ToolTipRole).toString(), U(RplText::NoRegistryKey));
        // A row that can be taken has no foreground value at all, so the grid's default colour
        // applies.
        QVERIFY(!q.data(q.index(1, 0), Qt::ForegroundRole).isValid());
        QCOMPARE(w.Focus(), static_cast<QWidget*>(w.Results()));
        TDialogs::ClearAsked();
        w.Key(Qt::Key_F6);
        QCOMPARE(AskedTexts(), QStringList{U(RplText::NoRegistryKey)});
        QVERIFY(w.form->isVisible());
        // 0 is also QDialog::Rejected, so this only shows the dialog was not accepted.
        QCOMPARE(w.form->result(), 0);
        w.Key(Qt::Key_Return);
        QTest::mouseClick(w.Ok(), Qt::LeftButton);
        // F6, Enter and the OK click are each refused with their own box, so three boxes in all.
        QCOMPARE(TDialogs::Asked().size(), 3);
        QVERIFY(w.form->isVisible());
        // The row with a key is taken.
        w.Results()->setFocus();
        // Down moves to row 1, key 2001, the only row here with both a key and a surname.
        w.Key(Qt::Key_Down);
        w.Key(Qt::Key_F6);
        QCOMPARE(w.form->result(), int(QDialog::Accepted));
        QCOMPARE(w.form->ChosenPaspor(), QString("2001"));
    }
    // Searches by name and date only. ОЛЕГ matches the keyless row born 1971-02-03 and row 2002
    // born 1980-01-01, and the date leaves 2002 alone.
    void rowWithoutSurnameAloneShowsWhy()
    {
        TSearchWindow w(QString(), RegistryWithRefusedRows);
        w.Key(Qt::Key_Return);
        w.Type(U("олег"));
        w.Key(Qt::Key_Return);
        w.Key(Qt::Key_Return);
        w.Type("01.01.1980");
        w.Key(Qt::Key_Return);
        QCOMPARE(w.form->sqlExtSearch().RecordCount(), 1);
        // A single refused row does not hide the comment, as a single good row does. The comment
        // shows the refusal reason instead.
        QVERIFY(w.Comment()->isVisible());
        QCOMPARE(w.Comment()->text(), U(RplText::NoRegistrySurname));
        TDialogs::ClearAsked();
        w.Key(Qt::Key_F6);
        QCOMPARE(AskedTexts(), QStringList{U(RplText::NoRegistrySurname)});
        QVERIFY(w.form->isVisible());
    }

    // ImportOnePatient never takes an empty key for the whole registry, and says no for a
    // row it refuses: nothing is written, the present patient is not touched.
    void importOnePatientRefusesWhatItCannotTake()
    {
        TWorkstation ws;
        RegistryWithRefusedRows(ws);
        // Without SeedCounters the import fails at key generation, as
        // mainWindowReportsFailedImport shows.
        SeedCounters(ws.Db());
        ws.Exec("insert into Hospital(HspGID, MU) values(1, 'П1')");
        ws.Exec("insert into Person(PrnLID, PrnSurName, paspor, LastUpdate, UserGID) values(50, 'ПЕТРОВ', '2001', "
                "'2020-01-01 00:00:00', 1)");
        ws.Info().HspGID = 1;
        // UserGID 9 differs from the stored 1, so any write to Person 50 would show in
        // untouched().
        ws.Info().UserGID = 9;
        const auto untouched = [&] {
            QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 1);
            QCOMPARE(ws.Scalar("select LastUpdate || '/' || UserGID from Person").toString(),
                     QString("2020-01-01 00:00:00/1"));
            QCOMPARE(ws.Scalar("select count(*) from Address").toInt(), 0);
        };
        TDialogs::ClearAsked();
        QVERIFY(!ImportRegistryPatient(QString()));
        // A blank key is refused just like an empty one; it is not matched against the registry's
        // keyless row.
        QVERIFY(!ImportRegistryPatient("  "));
        QCOMPARE(AskedTexts(), (QStringList{U(RplText::NoRegistryKey), U(RplText::NoRegistryKey)}));
        untouched();
        TDialogs::ClearAsked();
        QVERIFY(!ImportRegistryPatient("2002"));
        // Row 2002 exists in PASPOR but has no surname, so it is refused with a message carrying
        // its key.
        QCOMPARE(AskedTexts(), QStringList{U(RplText::RegistryRowRefused).arg("2002")});
        untouched();
    }

    // Ctrl+F12 with a keyless row: refused in the search, nothing imported, no success said;
    // an empty key from the search never reaches an import either.
    void mainWindowNeverTakesAKeylessRow()
    {
        TWorkstation ws;
        RegistryWithRefusedRows(ws);
        SeedCounters(ws.Db());
        ws.Exec("insert into Hospital(HspGID, MU) values(1, 'П1')");
        ws.Exec("insert into Person(PrnLID, PrnSurName, paspor, LastUpdate, UserGID) values(50, 'ПЕТРОВ', '2001', "
                "'2020-01-01 00:00:00', 1)");
        TAppInfo& info = ws.Info();
        info.LoggedIn = true;
        info.HspGID = 1;
        // RegisterRegistryEntries installs the registry hooks in ExplorerEntries; the recorder set
        // after it replaces the bulk import hook.
        RegisterRegistryEntries();
        QList<QStringList> imports;
        ExplorerEntries().RunRegistryImport = [&](const QStringList& p) {
            imports << p;
            return true;
        };
        auto dm = std::make_unique<TDM>(info);
        auto form = std::make_unique<TExplorerForm>(*dm, info);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        Ui::ExplorerForm* ui = form->Form();
        ui->edPersonSearch->setFocus();
        // The surname typed into the person search becomes the search form's first criterion, as
        // mainWindowTakesPatientOver checks.
        TypeText(ui->edPersonSearch, U("ПЕТРОВ"));
        // Runs inside the modal opened by the Ctrl+F12 below. It searches, tries F6 on the keyless
        // row, then presses Esc twice to leave the results and then the form.
        WhenModal<TExternalSearchForm>([](TExternalSearchForm* s) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6); // the keyless row: refused
            QVERIFY(s->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        TDialogs::ClearAsked();
        // Ctrl+F12 opens the search with exec(). The WhenModal lambda runs during this call, and
        // the asserts below run after the form has closed.
        QTest::keyClick(ui->gridPerson, Qt::Key_F12, Qt::ControlModifier);
        QCOMPARE(AskedTexts(), QStringList{U(RplText::NoRegistryKey)});
        QVERIFY(imports.isEmpty());
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 1);
        QCOMPARE(ws.Scalar("select LastUpdate from Person").toString(), QString("2020-01-01 00:00:00"));

        // Whatever a search hands back, an empty key is refused before any import.
        TDialogs::ClearAsked();
        // Second half: the search is stubbed to report a chosen patient with an empty key. The
        // main window itself must refuse it before either import hook runs.
        ExplorerEntries().SearchExternalRegistry = [](const QString&) {
            return TRegistrySearchResult{TRegistrySearchResult::Chosen, QString(), {}};
        };
        bool oneImported = false;
        ExplorerEntries().ImportOnePatient = [&](const QString&) { return oneImported = true; };
        QTest::keyClick(ui->gridPerson, Qt::Key_F12, Qt::ControlModifier);
        QCOMPARE(AskedTexts(), QStringList{U(RplText::NoRegistryKey)});
        QVERIFY(!oneImported);
        QVERIFY(imports.isEmpty());
        // The form is destroyed before dm because it was built on *dm.
        form.reset();
        dm.reset();
    }

    // Registry numbers of four digits are plain digits in the Russian locale the program runs
    // in: the area code, the flat and what the search shows.
    void numbersWithoutGroupSeparators()
    {
        // Russian is set as the default locale, the program's own. The next line shows that locale
        // formatting would put a no-break space into 1234.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(QLocale().toString(1234.0, 'g', 15).contains(QChar(0x00A0))); // the locale would group
        TWorkstation ws;
        RegistryWithRefusedRows(ws);
        SeedCounters(ws.Db());
        ws.Exec("insert into Hospital(HspGID, MU) values(1, 'П1')");
        ws.Info().HspGID = 1;
        TExtSearchQuery q;
        TExtSearchCriteria c;
        // Surname and name together leave only 2001, since the keyless ПЕТРОВ is ОЛЕГ.
        c.Fam = U("ПЕТРОВ");
        c.Nam = U("ИВАН");
        q.Open(ws.PolyFolder(), c);
        QCOMPARE(q.RecordCount(), 1);
        // Column nu must hold 1234 as plain digits; a locale-formatted number would contain the
        // no-break space.
        QCOMPARE(q.Value(0, "nu").toString(), QString("1234"));
        QVERIFY(ImportRegistryPatient("2001"));
        QCOMPARE(ws.Scalar("select AreaCode from RegistrationArea").toString(), QString("1234"));
        QCOMPARE(ws.Scalar("select AdrRoomNum from Address").toString(), QString("1234"));
    }

    // PlainNumber turns a raw DBF numeric field into text. Blanks are trimmed, a zero fraction is
    // dropped ("1234.0" gives "1234"), trailing zeros go ("  12.50" gives "12.5"), and leading
    // zeros go ("0012" gives "12"). A blank field, overflow asterisks or an exponent give a null
    // QString.
    void plainNumbers_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands") << QByteArray("  1234") << "1234";
        QTest::newRow("whole with a point") << QByteArray("1234.0") << "1234";
        QTest::newRow("fraction") << QByteArray("  12.50") << "12.5";
        QTest::newRow("leading zeros") << QByteArray("0012") << "12";
        QTest::newRow("zero") << QByteArray("   0.0") << "0";
        QTest::newRow("negative") << QByteArray(" -7.25") << "-7.25";
        QTest::newRow("millions") << QByteArray("12345678901") << "12345678901";
        QTest::newRow("blank") << QByteArray("      ") << QString();
        QTest::newRow("overflow marks") << QByteArray("******") << QString();
        QTest::newRow("exponent") << QByteArray("1.5E+3") << QString();
    }
    void plainNumbers()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        QCOMPARE(PlainNumber(field), text);
    }

    // Ctrl+F12: a registry patient not yet in the register is imported and becomes the current
    // row; one already there is located and, on Yes, refreshed with the update flag 0.
    void mainWindowTakesPatientOver()
    {
        TWorkstation ws;
        Registry(ws);
        SeedCounters(ws.Db());
        ws.Exec("insert into Hospital(HspGID, MU) values(1, 'П1')");
        ws.Exec("insert into Person(PrnLID, PrnSurName, PrnName, paspor) values(50, 'АБРАМОВА', 'ИННА', '1003')");
        ws.Exec("insert into Person(PrnLID, PrnSurName, PrnName) values(51, 'ЯКОВЛЕВ', 'ОЛЕГ')");
        TAppInfo& info = ws.Info();
        info.LoggedIn = true;
        info.HspGID = 1;
        // Level 0 is an operator. The refresh action must be enabled and the administrator import
        // disabled.
        info.UserLevel = 0;
        RegisterRegistryEntries();
        QList<QStringList> refreshed;
        ExplorerEntries().RunRegistryImport = [&](const QStringList& p) {
            refreshed << p;
            return true;
        };
        auto dm = std::make_unique<TDM>(info);
        auto form = std::make_unique<TExplorerForm>(*dm, info);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        Ui::ExplorerForm* ui = form->Form();
        QVERIFY(ui->actRefreshOnePerson->isEnabled());
        QVERIFY(!ui->actAdminImportLocal->isEnabled()); // an operator, not an administrator

        ui->edPersonSearch->setFocus();
        TypeText(ui->edPersonSearch, U("ИВАНОВ"));
        WhenModal<TExternalSearchForm>([](TExternalSearchForm* s) {
            QCOMPARE(Child<QLineEdit>(s, "edValue1")->text(), U("ИВАНОВ"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Surname plus the name ПЁТР leaves only 1001, so F6 confirms it straight away.
            TypeText(QApplication::focusWidget(), U("пётр"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        });
        QTest::keyClick(ui->gridPerson, Qt::Key_F12, Qt::ControlModifier);
        QCOMPARE(TDialogs::LastText(), U("Пациент принят успешно."));
        // Two seeded persons plus the imported one.
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 3);
        QCOMPARE(dm->CurrentPerson().sqlPersonpaspor.toString(), QString("1001"));
        QCOMPARE(dm->CurrentPerson().SurName.toString(), U("ИВАНОВ"));
        // The street comes from the registry's street table through the patient's street code 11.
        QCOMPARE(dm->Details().Street.toString(), U("УЛ. СОВЕТСКАЯ"));
        // A new patient is imported through ImportOnePatient, not the bulk import hook.
        QVERIFY(refreshed.isEmpty());

        // Present already: located, and on Yes refreshed through the exchange window.
        TDialogs::ClearAsked();
        // Yes answers the question "already present, refresh?" asked after the search closes.
        TDialogs::SetNextAnswer(TButton::Yes);
        // The person search is cleared, so the form opens with an empty surname and the lambda
        // types АБРАМОВА into it.
        ui->edPersonSearch->clear();
        WhenModal<TExternalSearchForm>([](TExternalSearchForm*) {
            TypeText(QApplication::focusWidget(), U("абрамова"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        });
        QTest::keyClick(ui->gridPerson, Qt::Key_F12, Qt::ControlModifier);
        QCOMPARE(TDialogs::LastText(), U("Этот пациент уже есть! Хотите обновить по нему информацию?"));
        // The refresh goes through the bulk import with the key and the update flag "0".
        QCOMPARE(refreshed, (QList<QStringList>{{"1003", "0"}}));
        QCOMPARE(dm->CurrentPerson().PersonLID.toInt(), 50);
        // Refreshing adds no row.
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 3);
        form.reset();
        dm.reset();
    }

    // A failed single-patient import shows its own error, then the main window's.
    void mainWindowReportsFailedImport()
    {
        TWorkstation ws;
        Registry(ws);
        ws.Exec("insert into Hospital(HspGID, MU) values(1, 'П1')");
        TAppInfo& info = ws.Info();
        info.LoggedIn = true;
        info.HspGID = 1;
        RegisterRegistryEntries();
        auto dm = std::make_unique<TDM>(info);
        auto form = std::make_unique<TExplorerForm>(*dm, info);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        WhenModal<TExternalSearchForm>([](TExternalSearchForm*) {
            TypeText(QApplication::focusWidget(), U("абрамова"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        });
        TDialogs::ClearAsked();
        QTest::keyClick(form->Form()->gridPerson, Qt::Key_F12, Qt::ControlModifier);
        // The boxes come in order: the import's key-generation error first, then the main window's
        // failure to copy.
        QCOMPARE(AskedTexts(), (QStringList{U("Ошибка при генерации первичного ключа"),
                                            U("Не удалось скопировать данные пациента.")}));
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 0);
        // The failure leaves no partial Person or Address rows.
        QCOMPARE(ws.Scalar("select count(*) from Address").toInt(), 0);
        form.reset();
        dm.reset();
    }
};

VELTA_TEST_MAIN(TestExternalSearch)
#include "test_external_search.moc"
