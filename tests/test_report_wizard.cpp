// The report wizard from the keyboard: its design-time state, the two exclusivity rules, the
// city picker on F10, the three validation messages, a run with its parameters, Esc while a
// report is shown, closing after a report, the settings restored on reopening, and the
// print preview with its "save as PDF".
#include "ReportFixture.h"
#include "ui/Unit_Dialogs.h"
#include "data/Unit_DataModule.h"
#include "reports/Unit_ReportBase.h"
#include "reports/Unit_ReportTable.h"
#include "ui/FormWait.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/Widget_ReportPreview.h"
#include "ui/form_Reports.h"
#include "ui/form_reference.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

using namespace TestSupport;

namespace {

// Expected texts of the city and area validation messages, stored as UTF-8 and turned into QString
// with fromUtf8 where they are compared with what the dialogs recorded.
const char* const kNoCity = "Укажите населенный пункт или включите опцию \"все\"";
const char* const kNoArea = "Не указан терапевтический участок.";

// Screenshots for the docs, when VELTA_SCREENSHOTS names a folder.
void Shot(QWidget* w, const QString& name)
{
    // An unset or empty variable means nothing is grabbed or written, so ordinary runs leave no
    // images behind.
    const QString dir = qEnvironmentVariable("VELTA_SCREENSHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + "/" + name + ".png");
}

// A workstation with a few patients, the data module over it, and an open wizard.
struct TWizard {
    // The fixture's workstation holds the patients added below, and its settings file is what
    // settingsRestoredOnReopening reads back.
    TReportFixture f;
    // Built only after the patients and their records exist, from the workstation's info, and kept
    // alive for the whole test.
    std::unique_ptr<TDM> dm;
    // Replaced by every Open, so each opening is a fresh form reading its settings anew.
    std::unique_ptr<TReportWizardForm> form;
    std::vector<QStringList> previews; // the title band texts of every preview shown

    // Order matters: the records go in first, then the data module over them, then the hooks, and
    // only then is the wizard opened.
    TWizard()
    {
        // Patient 1 gets a sheet and patient 2 a card, so a list built from sheets shows only the
        // first (previewSavesPdf checks this in the PDF).
        f.Person(1, "ИВАНОВ", 1, "1970-01-01", 1, 1);
        f.Sheet(1, "2026-12-01", {{"ObjCAD", 150}, {"ObjDAD", 95}, {"PinPrepAD", 1}});
        f.Person(2, "ПЕТРОВА", 0, "1960-01-01", 2, 2);
        f.Card(2, "2026-12-02", {{"ADSredHi", 120}, {"ADSredLow", 80}, {"Preparat", 0}});
        dm = std::make_unique<TDM>(f.ws.Info());
        // Closing the wait window through ShowWait(false) is what lets the tests read
        // CurrentWait() as null after a run or a refused run.
        ReportHooks().CloseWait = [] { ShowWait(false); };
        // Instead of a real preview window, each layout's title is recorded, so a run returns
        // without a modal dialog; previewSavesPdf installs the real hooks instead.
        ReportHooks().Preview = [this](const TReportLayout& layout) { previews.push_back({layout.Title()}); };
        Open();
    }
    ~TWizard()
    {
        // The form goes first, while the test hooks are still set; then default hooks replace both
        // lambdas, which capture this and must not outlive the fixture.
        form.reset();
        ReportHooks() = TReportHooks();
    }
    void Open()
    {
        form = std::make_unique<TReportWizardForm>();
        form->show();
        // The wizard is activated and waited for so that key clicks sent through the focus widget
        // reach it; a failed QVERIFY here returns from Open only.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Messages raised while opening are dropped, so each test sees only those from its own
        // keys.
        TDialogs::ClearAsked();
    }
    void Reopen()
    {
        // Closing before a new form is made is what carries the settings over:
        // settingsRestoredOnReopening checks the values the new form shows.
        form->close();
        Open();
    }
    // Children are found by object name, so the names here must match those the form gives its
    // widgets.
    template <class T> T* C(const char* name) { return Child<T>(form.get(), name); }
    QCheckBox* Box(const char* name) { return C<QCheckBox>(name); }
    void Key(int key, QWidget* to = nullptr)
    {
        // The target is the given widget, else the one with focus, else the form itself, so keys
        // go where the operator's would.
        QWidget* w = to ? to : (QApplication::focusWidget() ? QApplication::focusWidget() : form.get());
        QTest::keyClick(w, Qt::Key(key));
    }
    // Into an edit, its old text replaced.
    void Type(const char* edit, const QString& text)
    {
        QLineEdit* e = C<QLineEdit>(edit);
        e->setFocus();
        // Select-all and Delete empty the edit through key events, as the operator would; with
        // empty text the edit simply ends up empty, which validationMessages uses for the area.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        TypeText(e, text);
    }
    // Moves the focus to a box and toggles it with Space, as the operator does.
    void Space(const char* box)
    {
        QCheckBox* b = Box(box);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }
    QStringList Ticked(const QStringList& names)
    {
        // Names come back in the order given, so comparing with a one-name list checks both which
        // box is ticked and that no other is.
        QStringList on;
        for (const QString& n : names)
            if (Box(n.toLatin1().constData())->isChecked())
                on << n;
        return on;
    }
    // F10 in the city field; the picker gets text typed and Enter, or Esc when text is empty.
    void PickCity(const QString& text)
    {
        // The picker is modal, so the F10 below does not return until it closes; this zero-delay
        // timer fires inside the picker's own event loop and drives it from there.
        QTimer::singleShot(0, [text] {
            // A null cast means no picker opened; QVERIFY then fails the test and returns from the
            // lambda, so nothing is typed.
            auto picker = qobject_cast<TReferenceForm*>(QApplication::activeModalWidget());
            QVERIFY(picker);
            QApplication::setActiveWindow(picker);
            QLineEdit* search = Child<QLineEdit>(picker, "edSearchString");
            // Empty text stands for cancelling: Esc closes the picker without a choice.
            if (text.isEmpty()) {
                QTest::keyClick(search, Qt::Key_Escape);
                return;
            }
            search->selectAll();
            QTest::keyClick(search, Qt::Key_Delete);
            TypeText(search, text);
            QTest::keyClick(search, Qt::Key_Return);
        });
        // Focus goes to the city edit first so that F10 arrives where the picker is opened from.
        C<QLineEdit>("edCity")->setFocus();
        Key(Qt::Key_F10);
        // Once the picker is gone the wizard is made active again, so later keys reach it.
        QApplication::setActiveWindow(form.get());
    }
};

// The nine report choices in the order of their numbers; Ticked keeps this order.
const QStringList kChoices{"chbReport1", "chbReport2", "chbReport3", "chbReport4", "chbReport5",
                           "chbReport6", "chbReport7", "chbReport8", "chbReport9"};
const QStringList kSexes{"rbtSexAll", "rbtSexMale", "rbtSexFemale"};

} // namespace

class TestReportWizard : public QObject {
    Q_OBJECT
private slots:
    void init() { TDialogs::ClearAsked(); }

    void designTimeState()
    {
        TWizard w;
        QCOMPARE(w.form->windowTitle(), "Мастер формирования отчётов");
        // As drawn, unless the desktop's font needs more lines for a choice's caption
        // (choiceCaptionsShownWhole).
        QCOMPARE(w.form->width(), 632);
        // Only a lower bound, since a larger font may make the window taller, as
        // choiceCaptionsShownWhole allows.
        QVERIFY(w.form->height() >= 453);
        QCOMPARE(w.Ticked(kChoices), QStringList{"chbReport1"});
        QVERIFY(w.C<QRadioButton>("rbList")->isChecked());
        QCOMPARE(w.C<QLineEdit>("edAgeMin")->text(), "10");
        QCOMPARE(w.C<QLineEdit>("edAgeMax")->text(), "70");
        QCOMPARE(w.Ticked(kSexes), QStringList{"rbtSexAll"});
        QCOMPARE(w.C<QLineEdit>("edUchastok")->text(), "1-100");
        QCOMPARE(w.C<QDateEdit>("edDateBegin")->date(), QDate(2026, 12, 10));
        QCOMPARE(w.C<QDateEdit>("edDateEnd")->date(), QDate(2026, 12, 10));
        QCOMPARE(w.C<QLineEdit>("edCity")->text(), "");
        QVERIFY(!w.Box("chbAllCity")->isChecked());
        QCOMPARE(w.C<QPushButton>("btnOK")->text(), "[F4] - Сформировать отчет");
        QCOMPARE(w.C<QPushButton>("btnCancel")->text(), "[ESC] - Закрыть");
        QCOMPARE(w.C<QLabel>("Label26")->text(), "Все обследуемые с указанием степени АГ");
        // With no city picked the selected city's LID reads "0".
        QCOMPARE(w.form->SelectedCityLID(), "0");
        Shot(w.form.get(), "report_wizard");
    }

    void exclusivity()
    {
        TWizard w;
        w.Space("chbReport1"); // unticking the ticked box leaves it ticked
        QCOMPARE(w.Ticked(kChoices), QStringList{"chbReport1"});
        // Ticking another choice unticks the first: exactly one of the nine stays ticked.
        w.Space("chbReport7");
        QCOMPARE(w.Ticked(kChoices), QStringList{"chbReport7"});
        w.Space("rbtSexFemale");
        QCOMPARE(w.Ticked(kSexes), QStringList{"rbtSexFemale"});
        // Space on the ticked sex leaves it ticked as well; none of the three can be cleared.
        w.Space("rbtSexFemale");
        QCOMPARE(w.Ticked(kSexes), QStringList{"rbtSexFemale"});
        // Item 7 of the request carries the sex: "0" here with female chosen, against "2" for all
        // in runFromTheKeyboard.
        QCOMPARE(ReportItems(*ReportKindOfChoice(1), w.form->Request()).at(7), "0");
    }

    void allCitiesDisablesThePicker()
    {
        TWizard w;
        // Ticking "все" disables the city edit, its picker button and its label together.
        w.Space("chbAllCity");
        QVERIFY(!w.C<QLineEdit>("edCity")->isEnabled());
        QVERIFY(!w.C<QPushButton>("btnCityRef")->isEnabled());
        QVERIFY(!w.C<QLabel>("Label8")->isEnabled());
        // With the city edit disabled F10 opens no picker, and the request's city item becomes
        // "*".
        w.Key(Qt::Key_F10);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(ReportItems(*ReportKindOfChoice(1), w.form->Request()).at(0), "*");
        w.Space("chbAllCity");
        QVERIFY(w.C<QLineEdit>("edCity")->isEnabled());
    }

    void cityFromThePicker()
    {
        TWizard w;
        // Typing "зар" in the picker's search and Enter picks ЗАРЕЧЬЕ, whose LID is "2"; the
        // request's first two items are that name and LID.
        w.PickCity("зар");
        QCOMPARE(w.C<QLineEdit>("edCity")->text(), "ЗАРЕЧЬЕ");
        QCOMPARE(w.form->SelectedCityLID(), "2");
        w.PickCity(""); // cancelled: the city stays
        QCOMPARE(w.C<QLineEdit>("edCity")->text(), "ЗАРЕЧЬЕ");
        QCOMPARE(ReportItems(*ReportKindOfChoice(1), w.form->Request()).mid(0, 2), QStringList({"ЗАРЕЧЬЕ", "2"}));
    }

    void validationMessages()
    {
        TWizard w;
        // F4 with no city and "все" unticked stops at the city message, and no wait window is left
        // open.
        w.Key(Qt::Key_F4);
        QCOMPARE(AskedTexts(), QStringList{QString::fromUtf8(kNoCity)});
        QCOMPARE(CurrentWait(), nullptr);
        w.Space("chbAllCity");
        // With all cities ticked the city check passes, so emptying the area makes the area
        // message the one shown.
        w.Type("edUchastok", "");
        TDialogs::ClearAsked();
        w.Key(Qt::Key_F4);
        QCOMPARE(AskedTexts(), QStringList{QString::fromUtf8(kNoArea)});
        QCOMPARE(CurrentWait(), nullptr);
        // No choice can be left unticked from the window; the state comes from outside.
        w.Type("edUchastok", "1");
        QCheckBox* one = w.Box("chbReport1");
        // Signals are blocked so that the form's handling of the toggle, which keeps one choice
        // ticked, does not run and the box really ends up unticked.
        one->blockSignals(true);
        one->setChecked(false);
        one->blockSignals(false);
        TDialogs::ClearAsked();
        w.Key(Qt::Key_F4);
        QCOMPARE(AskedTexts(), QStringList{"Не указан отчет!"});
        // The missing-choice message is a warning box; no preview was made, the wizard is not busy
        // and stays open.
        QCOMPARE(TDialogs::Asked().last().type, TBoxType::Warning);
        QVERIFY(w.previews.empty());
        QVERIFY(!w.form->Busy());
        QVERIFY(w.form->isVisible());
    }

    // A run from the keyboard: area blanks removed, choice 7 with cards, an error inside the
    // report leaves the wizard ready for the next run.
    void runFromTheKeyboard()
    {
        TWizard w;
        w.Space("chbAllCity");
        w.Type("edUchastok", "1, 2, 6 - 14");
        // The letter O in place of a zero, so the age is not a whole number and its text is quoted
        // in the message.
        w.Type("edAgeMin", "1O");
        w.Key(Qt::Key_F4);
        QCOMPARE(AskedTexts(), QStringList{"\"1O\" не является целым числом."});
        QVERIFY(!w.form->Busy());
        // The refused run leaves the progress bar at 0 and the wizard not busy.
        QCOMPARE(w.C<QProgressBar>("PB")->value(), 0);
        QCOMPARE(CurrentWait(), nullptr);

        // A range of two billion areas: refused at once with its message, the wizard ready.
        w.Type("edAgeMin", "10");
        // Two billion numbers exceed the limit of 10000 in the area list, so the run is refused
        // before any work starts.
        w.Type("edUchastok", "1-2000000000");
        TDialogs::ClearAsked();
        w.Key(Qt::Key_F4);
        QCOMPARE(AskedTexts(),
                 QStringList{"Диапазон участков \"1-2000000000\" слишком велик: в списке участков может быть "
                             "не более 10000 номеров."});
        QVERIFY(!w.form->Busy());
        QCOMPARE(CurrentWait(), nullptr);

        w.Type("edUchastok", "1, 2, 6 - 14");
        w.C<QDateEdit>("edDateBegin")->setDate(QDate(2026, 1, 1));
        // Request items for choice 1: city "*", LID "0", the areas with blanks removed "1,2,6-14",
        // the begin and end dates as dd.MM.yyyy, ages 10 and 70, and "2" for all sexes.
        QCOMPARE(ReportItems(*ReportKindOfChoice(1), w.form->Request()),
                 QStringList({"*", "0", "1,2,6-14", "01.01.2026", "10.12.2026", "10", "70", "2"}));
        // Choice 2 runs to one preview whose title starts with its report name, and the progress
        // bar is back at 0 afterwards.
        w.Space("chbReport2");
        TDialogs::ClearAsked();
        w.Key(Qt::Key_F4);
        QCOMPARE(AskedTexts(), QStringList());
        QCOMPARE(w.previews.size(), size_t(1));
        QVERIFY(w.previews[0][0].startsWith("Приём гипотензивных препаратов"));
        QCOMPARE(w.C<QProgressBar>("PB")->value(), 0);

        // A list without rows: the warning instead of a preview.
        w.C<QRadioButton>("rbCard")->setChecked(true);
        w.Space("chbReport7");
        w.Key(Qt::Key_F4);
        QCOMPARE(AskedTexts(), QStringList{"НЕТ ДАННЫХ ПО ВЫБРАННЫМ ПАРАМЕТРАМ."});
        QCOMPARE(w.previews.size(), size_t(1));
        QVERIFY(w.form->isVisible());
    }

    void escWhileBusyAndAutoClose()
    {
        TWizard w;
        w.Space("chbAllCity");
        bool stayedOpen = false;
        // This hook runs while the report is being shown, so Esc sent from inside it must leave
        // the wizard open.
        ReportHooks().Preview = [&](const TReportLayout&) {
            QVERIFY(w.form->Busy());
            QApplication::setActiveWindow(w.form.get());
            QTest::keyClick(w.form.get(), Qt::Key_Escape);
            stayedOpen = w.form->isVisible();
        };
        w.Key(Qt::Key_F4);
        QVERIFY(stayedOpen);
        QVERIFY(w.form->isVisible());
        QVERIFY(!w.form->Busy());
        // With auto-close ticked a finished run closes the wizard, and its result is Rejected.
        w.Space("chbAutoClose");
        w.Key(Qt::Key_F4);
        QVERIFY(!w.form->isVisible());
        QCOMPARE(w.form->result(), int(QDialog::Rejected));
    }

    void settingsRestoredOnReopening()
    {
        TWizard w;
        // "ГОР" in the picker leads to ГОРОДСК with LID "1", both expected back after reopening.
        w.PickCity("ГОР");
        w.Space("chbReport8");
        w.C<QRadioButton>("rbCard")->setChecked(true);
        w.Space("rbtSexMale");
        w.Type("edAgeMin", "20");
        w.Type("edAgeMax", "60");
        w.Type("edUchastok", "3, 5");
        w.C<QDateEdit>("edDateBegin")->setDate(QDate(2026, 2, 3));
        w.Space("chbAutoClose");
        w.Reopen();
        QCOMPARE(w.Ticked(kChoices), QStringList{"chbReport8"});
        QCOMPARE(w.Ticked(kSexes), QStringList{"rbtSexMale"});
        QCOMPARE(w.C<QLineEdit>("edCity")->text(), "ГОРОДСК");
        QCOMPARE(w.form->SelectedCityLID(), "1");
        QCOMPARE(w.C<QLineEdit>("edAgeMin")->text(), "20");
        QCOMPARE(w.C<QLineEdit>("edAgeMax")->text(), "60");
        QCOMPARE(w.C<QLineEdit>("edUchastok")->text(), "3, 5");
        QCOMPARE(w.C<QDateEdit>("edDateBegin")->date(), QDate(2026, 2, 3));
        QVERIFY(w.Box("chbAutoClose")->isChecked());
        // The wizard's section in the settings file must hold exactly these keys, in this order.
        TIniFile ini(w.f.ws.SettingsFile());
        QStringList keys = ini.ReadSection("ReportWizardForm");
        QCOMPARE(keys, QStringList({"ReportDateBegin", "ReportDateEnd", "ReportAgeMin", "ReportAgeMax", "ReportCity",
                                    "ReportCityLID",   "Report1",       "Report2",      "Report3",      "Report4",
                                    "ReportUchastok",  "Report5",       "Report6",      "Report7",      "Report8",
                                    "Report9",         "ReportAllCity", "AutoClose",    "SexAll",       "SexMale",
                                    "SexFemale"}));
        // "все" restored disables the city again.
        w.Space("chbAllCity");
        // A ticked "все" restored on reopening disables the city edit again, just as ticking it
        // does.
        w.Reopen();
        QVERIFY(w.Box("chbAllCity")->isChecked());
        QVERIFY(!w.C<QLineEdit>("edCity")->isEnabled());
    }

    // The real preview: the pages of the report, and "Сохранить в PDF" writing them.
    void previewSavesPdf()
    {
        TWizard w;
        // The real hooks make a run open a QPrintPreviewDialog modally instead of recording
        // titles.
        InstallReportHooks();
        w.Space("chbAllCity");
        w.C<QDateEdit>("edDateBegin")->setDate(QDate(2026, 1, 1));
        w.Space("chbReport9");
        QTemporaryDir dir;
        // Given without an extension; the file expected afterwards is this path with ".pdf" added.
        const QString pdf = dir.filePath("list");
        bool shown = false;
        // Runs inside the preview's modal loop, since F4 below does not return while the preview
        // is open.
        QTimer::singleShot(0, [&] {
            auto preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            QVERIFY(preview);
            shown = true;
            QCOMPARE(preview->windowTitle(), "Все обследуемые с указанием степени АГ");
            // The preview takes the screen's free area, never more.
            QVERIFY(QTest::qWaitForWindowExposed(preview));
            const QRect available = preview->screen()->availableGeometry();
            // On failure the message shows the frame's position and size.
            QVERIFY2(available.contains(preview->frameGeometry()),
                     qPrintable(QString("%1,%2 %3x%4")
                                    .arg(preview->frameGeometry().x())
                                    .arg(preview->frameGeometry().y())
                                    .arg(preview->frameGeometry().width())
                                    .arg(preview->frameGeometry().height())));
            // Besides fitting, the preview must take at least three quarters of the free area's
            // width and height.
            QVERIFY(preview->width() >= available.width() * 3 / 4 && preview->height() >= available.height() * 3 / 4);
            QAction* save = Child<QAction>(preview, "actSavePdf");
            QCOMPARE(save->text(), "Сохранить в PDF");
            // The next file dialog answers with this path, so saving needs no interaction.
            TDialogs::SetNextPath(pdf);
            save->trigger();
            Shot(preview, "report_preview_list");
            // Rejecting ends the preview's loop so that the F4 below returns.
            preview->reject();
        });
        QTimer::singleShot(10000, [] { // a failure must not hang the run
            if (QWidget* m = QApplication::activeModalWidget())
                m->close();
        });
        w.Key(Qt::Key_F4);
        QVERIFY(shown);
        QVERIFY(QFile::exists(pdf + ".pdf"));
        QProcess p;
        // With "-" pdftotext writes the text to standard output; the wait gives it up to 30
        // seconds.
        p.start("pdftotext", {pdf + ".pdf", "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(text.contains("ИВАНОВ"));
        QVERIFY(text.contains("I степень"));
        QVERIFY(!text.contains("ПЕТРОВА")); // a card, not in a list of sheets
    }

    // The period is typed as digits, day, month and year, section after section (with or
    // without the dots); the whole date is in sight and the calendar still drops down.
    void periodDatesTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("digits") << "05032026" << QDate(2026, 3, 5);
        QTest::newRow("with dots") << "30.11.2025" << QDate(2025, 11, 30);
        QTest::newRow("short day and month") << "5.3.2026" << QDate(2026, 3, 5);
        // Eight digits with no dots read as day 01, month 10, year 2026.
        QTest::newRow("day 1, month 10") << "01102026" << QDate(2026, 10, 1);
    }
    void periodDatesTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        TWizard w;
        for (const char* name : {"edDateBegin", "edDateEnd"}) {
            QDateEdit* d = w.C<QDateEdit>(name);
            QCOMPARE(d->displayFormat(), QString("dd.MM.yyyy"));
            QVERIFY(d->calendarPopup());
            // A size hint no wider than the edit means the whole date is in sight.
            QVERIFY2(d->sizeHint().width() <= d->width(), name);
        }
        // Into the start with Tab, on to the end with Enter: both typed.
        QDateEdit* begin = w.C<QDateEdit>("edDateBegin");
        // Focus given as if by Tab, the way the operator enters the field, so typing starts at the
        // day.
        begin->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(begin, typed);
        QCOMPARE(begin->date(), date);
        // Enter moves the focus on to the end date, checked right after.
        w.Key(Qt::Key_Return);
        QDateEdit* end = w.C<QDateEdit>("edDateEnd");
        QCOMPARE(QApplication::focusWidget(), end);
        QTest::keyClicks(end, typed);
        QCOMPARE(end->date(), date);
        // Clicked into, in the middle of the year: typed from the day on all the same.
        begin->setDate(QDate(2020, 7, 7));
        // The middle of the edit, where the year is meant to lie; typing must still start from the
        // day.
        const QPoint inYear(begin->width() / 2, begin->height() / 2);
        QTest::mouseClick(begin->findChild<QLineEdit*>(), Qt::LeftButton, {}, inYear);
        QCOMPARE(QApplication::focusWidget(), begin);
        QTest::keyClicks(begin, typed);
        QCOMPARE(begin->date(), date);
        // Items 3 and 4 of the request are the begin and end dates, here both the typed date in
        // ShortDateText form.
        const QStringList items = ReportItems(*ReportKindOfChoice(1), w.form->Request());
        QCOMPARE(items[3], ShortDateText(date));
        QCOMPARE(items[4], ShortDateText(date));
    }

    // Every choice's caption is shown whole, also in a larger font: the window makes room.
    void choiceCaptionsShownWhole_data()
    {
        QTest::addColumn<double>("points");
        // Zero means the desktop's font is kept unchanged.
        QTest::newRow("the desktop's font") << 0.0;
        QTest::newRow("11 pt") << 11.0;
        QTest::newRow("12 pt") << 12.0;
    }
    void choiceCaptionsShownWhole()
    {
        QFETCH(double, points);
        // The font is saved so it can be put back after the wizard is gone, leaving later tests
        // with the desktop's font.
        const QFont before = QApplication::font();
        if (points > 0) {
            QFont f = before;
            f.setPointSizeF(points);
            QApplication::setFont(f);
        }
        {
            TWizard w;
            Shot(w.form.get(), QString("report_wizard_%1pt").arg(points));
            QList<QLabel*> captions;
            for (const char* name :
                 {"lblReport1", "Label11", "Label12", "Label13", "Label17", "Label20", "Label21", "Label24", "Label26"})
                captions << w.C<QLabel>(name);
            for (QLabel* c : captions) {
                // Wrapped captions are checked by the height they need at their width, the others
                // by the width they need.
                if (c->wordWrap())
                    QVERIFY2(c->heightForWidth(c->width()) <= c->height(), qPrintable(c->objectName()));
                else
                    QVERIFY2(c->sizeHint().width() <= c->width(), qPrintable(c->objectName()));
                QVERIFY2(c->geometry().right() < c->parentWidget()->width(), qPrintable(c->objectName()));
            }
            // Captions of the choices 1 to 4 do not run into the next choice.
            for (int i = 0; i + 1 < 4; ++i)
                QVERIFY(captions[i]->geometry().bottom() < captions[i + 1]->geometry().top() + 2);
            QVERIFY(w.C<QWidget>("GroupBox1")->geometry().top() > captions[3]->geometry().bottom());
            QVERIFY(w.C<QProgressBar>("PB")->geometry().bottom() < w.form->height());
            // The whole window, frame included, must fit a screen 768 pixels high less 40.
            QVERIFY(w.form->frameGeometry().height() <= 768 - 40);
        }
        QApplication::setFont(before);
    }

    void mainWindowEntryOpensTheWizard()
    {
        TWizard w;
        // The fixture's form is dropped so that the only wizard open is the one the entry opens.
        w.form.reset();
        // Registering is what sets the entry's RunReportWizard, checked next.
        RegisterReportWizard();
        QVERIFY(bool(ExplorerEntries().RunReportWizard));
        QString opened;
        // The entry shows the wizard modally; this timer, inside its loop, notes its title and
        // closes it with Esc.
        QTimer::singleShot(0, [&] {
            auto wizard = qobject_cast<TReportWizardForm*>(QApplication::activeModalWidget());
            QVERIFY(wizard);
            opened = wizard->windowTitle();
            QApplication::setActiveWindow(wizard);
            QTest::keyClick(wizard, Qt::Key_Escape);
        });
        ExplorerEntries().RunReportWizard();
        QCOMPARE(opened, "Мастер формирования отчётов");
        // The entry is cleared so later tests do not find it set.
        ExplorerEntries().RunReportWizard = nullptr;
    }
};

// The macro builds the test program's main around this class.
VELTA_TEST_MAIN(TestReportWizard)
#include "test_report_wizard.moc"
