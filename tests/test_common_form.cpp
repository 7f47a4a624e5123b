// The shared window helpers: error display, field marking and commit, the common window
// base (keys, geometry, focus frame), the sticking frame and the minimising of modal windows.
#include "TestSupport.h"
#include "ui/MinModal.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "ui/Widget_Application.h"
#include "ui/Widget_ControlUtils.h"
#include "ui/form_Common.h"
#include "ui/kaStickingBevel.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace TestSupport;

namespace {
// The full text the sticking frame raises when it is told to stick to another TkaStickingBevel;
// stickingBevelRules compares the message whole, so any change to the wording in the frame's code
// has to be repeated here character for character.
const QString kFrameOnFrame = QString::fromUtf8(
    "Нельзя \"прилипать\" к подобному классу, так как это привидет к непредсказуемому поведению из-за "
    "невозможности отследить очередность для ссылок на WindowProc");
// The full text raised when a second frame is stuck to a control that already carries one, again
// compared whole by stickingBevelRules.
const QString kTwoFrames =
    QString::fromUtf8("Нельзя прилиплять несколько рамок на на один и тот же контрол, так как это привидет к "
                      "непредсказуемому поведению из-за невозможности отследить очередность для ссылок на WindowProc");

// Shows the window, asks for activation both through the window and through QApplication, then
// waits; the result is false when the window is not active within QTest's default wait. Callers
// QVERIFY it because focus, key delivery and the focus frame only behave as tested in an active
// window.
bool Activate(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// MarkControl is judged by the palette's Text role: red when a field is marked bad, black when the
// mark is cleared.
QColor TextColor(QWidget* w)
{
    return w->palette().color(QPalette::Text);
}

// A window with tab stops around controls that navigation must skip.
struct TKeyRecorder : QObject {
    QList<int> keys;
    // Records the key code of every KeyPress reaching the watched object and returns false, so the
    // event still goes on to its target; escapeReachesTheMenuBar uses this to prove that Escape
    // arrived at the menu bar.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

// Five line edits and a button in one column, of which only edA, edB and btn may take focus by
// navigation: edClickOnly takes focus by click alone, edHidden is hidden and edDisabled is
// disabled. The form is declared first because the member initialisers below use &form in
// declaration order; the form owns every child and deletes them.
struct TNavigationForm {
    TCommonForm form;
    QLineEdit* edA = new QLineEdit(&form);
    QLineEdit* edClickOnly = new QLineEdit(&form);
    QLineEdit* edHidden = new QLineEdit(&form);
    QLineEdit* edDisabled = new QLineEdit(&form);
    QLineEdit* edB = new QLineEdit(&form);
    QPushButton* btn = new QPushButton("btn", &form);
    int clicks = 0;

    TNavigationForm()
    {
        // The object name is the prefix of the geometry keys, so the geometry tests read
        // NavigationForm_width, NavigationForm_height, NavigationForm_left and NavigationForm_top.
        form.setObjectName("NavigationForm");
        auto layout = new QVBoxLayout(&form);
        // The widgets were created in this same order, so Qt's default focus chain runs edA,
        // edClickOnly, edHidden, edDisabled, edB, btn, and navigation must step over the middle
        // three.
        for (QWidget* w : std::initializer_list<QWidget*>{edA, edClickOnly, edHidden, edDisabled, edB, btn})
            layout->addWidget(w);
        edClickOnly->setFocusPolicy(Qt::ClickFocus);
        edHidden->hide();
        edDisabled->setEnabled(false);
        // Counts real clicks of the button: Space on btn must raise it to 1, while Enter on btn
        // must move focus on without clicking.
        QObject::connect(btn, &QPushButton::clicked, [this] { ++clicks; });
    }
    // Looks only among the three navigation stops, by the object names that keyNavigation gives
    // them; any other name yields nullptr.
    QWidget* ByName(const QString& name)
    {
        for (QWidget* w : std::initializer_list<QWidget*>{edA, edB, btn})
            if (w->objectName() == name)
                return w;
        return nullptr;
    }
};
} // namespace

class TestCommonForm : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so each test sees only the dialog
    // requests that it caused itself.
    void init() { TDialogs::ClearAsked(); }

    // Pins which endings get a full stop from WithFinalFullStop: text ending in "!", "." or ")" is
    // kept as it is, while a trailing "/" or a letter gets "." appended, and an empty text stays
    // empty.
    void fullStopRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bound filled in") << "Значение не может быть меньше чем 30"
                                         << "Значение не может быть меньше чем 30.";
        QTest::newRow("exclamation") << "Вводите только цифры!"
                                     << "Вводите только цифры!";
        QTest::newRow("has its stop") << "Ошибка."
                                      << "Ошибка.";
        QTest::newRow("closing bracket sorts before") << "(нет)"
                                                      << "(нет)";
        QTest::newRow("slash sorts after") << "C:/"
                                           << "C:/.";
        QTest::newRow("cyrillic letter") << "Отказ"
                                         << "Отказ.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullStopRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(WithFinalFullStop(text), shown);
    }

    // What escapes a click handler is shown once, with the rule, and the program goes on.
    void errorsEscapingHandlers_data()
    {
        // kind chooses what the click handler throws: 0 an AppException, 1 an EDatabaseError, 2 an
        // EAbort. boxes lists the error texts expected on display, each with its full stop added;
        // an abort shows none.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("range error") << 0 << QStringList{"Значение не может быть больше чем 350."};
        QTest::newRow("database error") << 1 << QStringList{"no such table: X."};
        QTest::newRow("abort") << 2 << QStringList{};
    }
    void errorsEscapingHandlers()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, boxes);
        QWidget window;
        QPushButton button("go", &window);
        int after = 0;
        // The clicked handler always throws. The pressed handler is connected separately, and
        // pressed is emitted before clicked, so after counts every click that was delivered;
        // reaching 2 shows that the second click still arrived after the first exception.
        QObject::connect(&button, &QPushButton::clicked, [kind] {
            if (kind == 0)
                throw AppException("Значение не может быть больше чем 350");
            if (kind == 1)
                throw EDatabaseError("no such table: X");
            throw EAbort();
        });
        QObject::connect(&button, &QPushButton::pressed, [&after] { ++after; });
        window.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QStringList shown;
        // Every recorded request must be an error box that offers only the OK button; the texts
        // are then compared in order.
        for (const TDialogRequest& r : TDialogs::Asked()) {
            QCOMPARE(r.type, TBoxType::Error);
            QCOMPARE(r.buttons, int(TButton::OK));
            shown << r.text;
        }
        QCOMPARE(shown, boxes);
        QTest::mouseClick(&button, Qt::LeftButton); // the loop survived
        QCOMPARE(after, 2);
    }

    void markControl_data()
    {
        // The four kinds of editor that MarkControl must handle. For the date edit and the combo,
        // the inner QLineEdit is checked; for the plain text edit, where no line edit exists, its
        // text cursor is checked instead.
        QTest::addColumn<int>("kind");
        QTest::newRow("line edit") << 0;
        QTest::newRow("plain text") << 1;
        QTest::newRow("date edit") << 2;
        QTest::newRow("editable combo") << 3;
    }
    void markControl()
    {
        QFETCH(int, kind);
        QWidget window;
        auto layout = new QVBoxLayout(&window);
        // This edit takes focus before the call, so the later hasFocus check proves that
        // MarkControl moved focus onto the marked control itself.
        auto other = new QLineEdit(&window);
        layout->addWidget(other);
        QWidget* control = nullptr;
        QLineEdit* text = nullptr;
        if (kind == 0) {
            auto e = new QLineEdit("12a", &window);
            // The text is selected beforehand so the test can see MarkControl drop the selection
            // and place the cursor at the end, for example at position 3 in "12a".
            e->selectAll();
            control = text = e;
        } else if (kind == 1) {
            auto e = new QPlainTextEdit("строка\nвторая", &window);
            e->selectAll();
            control = e;
        } else if (kind == 2) {
            auto e = new QDateEdit(QDate(2026, 1, 2), &window);
            control = e;
            text = e->findChild<QLineEdit*>();
        } else {
            auto e = new QComboBox(&window);
            e->setEditable(true);
            e->setEditText("12a");
            e->lineEdit()->selectAll();
            control = e;
            text = e->lineEdit();
        }
        layout->addWidget(control);
        QVERIFY(Activate(&window));
        other->setFocus();

        // false marks the control as bad: red text, focus on it, no selection and the cursor at
        // the end. The call with true below restores the black text.
        MarkControl(control, false);
        QCOMPARE(TextColor(control), QColor(Qt::red));
        QVERIFY(control->hasFocus());
        if (text) {
            QVERIFY(!text->hasSelectedText());
            QCOMPARE(text->cursorPosition(), int(text->text().size()));
        } else {
            auto plain = static_cast<QPlainTextEdit*>(control);
            QVERIFY(!plain->textCursor().hasSelection());
            QVERIFY(plain->textCursor().atEnd());
        }
        MarkControl(control, true);
        QCOMPARE(TextColor(control), QColor(Qt::black));
    }

    void readNumbersFromFields()
    {
        // "12a" is refused with the digits-only message, an empty field reads as 0, and the float
        // reader takes a decimal comma, so "12,5" gives 12.5.
        QLineEdit edit("12a");
        try {
            GetIntValue(&edit);
            QFAIL("12a was accepted");
        } catch (const AppException& e) {
            QCOMPARE(e.Message(), QString("Вводите только цифры!"));
        }
        edit.setText("");
        QCOMPARE(GetIntValue(&edit), 0);
        edit.setText("12,5");
        QCOMPARE(GetFloatValue(&edit), 12.5);
    }

    // The commit of a numeric field: the setter sees the value; a bad text or a refused
    // value leaves the field red and the error on its way to the display.
    void commitField_data()
    {
        // stored is the value the setter must end with; -1 is its starting value, meaning the
        // setter was never reached or refused the number.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("error");
        QTest::newRow("accepted") << "120" << 120 << "";
        QTest::newRow("empty is zero") << "" << 0 << "";
        QTest::newRow("not a number") << "12a" << -1 << "Вводите только цифры!";
        QTest::newRow("refused by setter") << "400" << -1 << "Значение не может быть больше чем 350";
    }
    void commitField()
    {
        QFETCH(QString, text);
        QFETCH(int, stored);
        QFETCH(QString, error);
        QWidget window;
        auto edit = new QLineEdit(text, &window);
        // A second edit in the same window, so that focus landing on the first one after an error
        // is a real result rather than the only place focus could be.
        new QLineEdit(&window);
        window.show();
        int value = -1;
        // "400" parses as a number but the setter refuses it. CommitIntField lets that exception
        // out to the caller, where it is caught here, in the same way as the parse error for
        // "12a".
        const auto setter = [&value](int v) {
            if (v > 350)
                throw AppException("Значение не может быть больше чем 350");
            value = v;
        };
        QString raised;
        try {
            CommitIntField(edit, setter);
        } catch (const AppException& e) {
            raised = e.Message();
        }
        QCOMPARE(raised, error);
        QCOMPARE(value, stored);
        // The field stays black on success and turns red on either kind of failure; on failure it
        // also keeps focus.
        QCOMPARE(TextColor(edit), error.isEmpty() ? QColor(Qt::black) : QColor(Qt::red));
        if (!error.isEmpty())
            QCOMPARE(window.focusWidget(), edit);
    }

    void keyNavigation_data()
    {
        // Each row gives the control holding focus, the key pressed on it, the control expected to
        // hold focus afterwards, and the expected number of button clicks.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("clicks");
        QTest::newRow("down skips non-stops") << "edA" << int(Qt::Key_Down) << "edB" << 0;
        QTest::newRow("enter skips non-stops") << "edA" << int(Qt::Key_Return) << "edB" << 0;
        QTest::newRow("keypad enter") << "edA" << int(Qt::Key_Enter) << "edB" << 0;
        QTest::newRow("up") << "edB" << int(Qt::Key_Up) << "edA" << 0;
        // Navigation wraps round: Down from the last stop goes to the first one, and Up from the
        // first stop goes to the last.
        QTest::newRow("down wraps to first") << "btn" << int(Qt::Key_Down) << "edA" << 0;
        QTest::newRow("up wraps to last") << "edA" << int(Qt::Key_Up) << "btn" << 0;
        QTest::newRow("enter on a button moves on") << "btn" << int(Qt::Key_Return) << "edA" << 0;
        QTest::newRow("space presses a button") << "btn" << int(Qt::Key_Space) << "btn" << 1;
        QTest::newRow("other keys left alone") << "edA" << int(Qt::Key_Right) << "edA" << 0;
    }
    void keyNavigation()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(int, clicks);
        TNavigationForm f;
        f.edA->setObjectName("edA");
        f.edB->setObjectName("edB");
        f.btn->setObjectName("btn");
        QVERIFY(Activate(&f.form));
        f.ByName(from)->setFocus();
        // The key is sent to the focused control; the movement checked below has to come from the
        // form's key handling, and it must land only on the three stops.
        QTest::keyClick(f.ByName(from), Qt::Key(key));
        QCOMPARE(f.form.focusWidget(), f.ByName(to));
        QCOMPARE(f.clicks, clicks);
    }

    void escapeClosesOnlyModalWindows_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal") << true;
        QTest::newRow("modeless") << false;
    }
    void escapeClosesOnlyModalWindows()
    {
        QFETCH(bool, modal);
        TNavigationForm f;
        f.form.setModal(modal);
        QVERIFY(Activate(&f.form));
        f.edA->setFocus();
        // -1 is a marker result: a modal form must replace it with Rejected on Escape, while a
        // modeless form must stay visible and leave it untouched.
        f.form.setResult(-1);
        QTest::keyClick(f.edA, Qt::Key_Escape);
        QCOMPARE(f.form.isVisible(), !modal);
        QCOMPARE(f.form.result(), modal ? int(QDialog::Rejected) : -1);
    }

    void escapeInRunningModalWindow()
    {
        TNavigationForm f;
        // The zero-delay timer fires only once exec's event loop is running. If Escape were
        // ignored, the second timer accepts the form, exec returns Accepted, and the comparison
        // below fails.
        QTimer::singleShot(0, [&f] { QTest::keyClick(f.edA, Qt::Key_Escape); });
        QTimer::singleShot(5000, &f.form, &QDialog::accept); // a failure must not hang the run
        QCOMPARE(f.form.exec(), int(QDialog::Rejected));
    }

    // Each screen resolution keeps its own geometry; the window's current one is the default.
    void geometryPerResolution()
    {
        TWorkstation ws;
        TAppInfo& info = ws.Info();
        TNavigationForm f;
        // The section is named after the screen size as width x height, for example "1920x1080",
        // so every resolution keeps its own geometry.
        const QString section = f.form.GeometrySection();
        const QSize screen = f.form.screen()->size();
        QCOMPARE(section, QString("%1x%2").arg(screen.width()).arg(screen.height()));

        // The section of a different resolution; it must still hold 999 at the end, proving that
        // only the current section is read and written.
        info.WriteInteger("1x1", "NavigationForm_width", 999);
        info.WriteInteger(section, "NavigationForm_width", 333);
        info.WriteInteger(section, "NavigationForm_top", 44);
        f.form.show();
        QCOMPARE(f.form.width(), 333);
        QCOMPARE(f.form.geometry().y(), 44); // the client area, without the frame
        const int height = f.form.height();
        const int left = f.form.geometry().x();
        // The form is resized and then hidden; hiding writes the geometry back, so 350 and the
        // unchanged height and left must be found below.
        f.form.resize(350, height);
        f.form.hide();

        QCOMPARE(info.ReadInteger(section, "NavigationForm_width", 0), 350);
        QCOMPARE(info.ReadInteger(section, "NavigationForm_height", 0), height);
        QCOMPARE(info.ReadInteger(section, "NavigationForm_left", -1), left);
        QCOMPARE(info.ReadInteger("1x1", "NavigationForm_width", 0), 999);
    }

    // Opened and closed again and again, a window stays where it was left.
    void geometryStaysOverReopening()
    {
        TWorkstation ws;
        TAppInfo& info = ws.Info();
        const QString keys[] = {"NavigationForm_width", "NavigationForm_height", "NavigationForm_left",
                                "NavigationForm_top"};
        QString section;
        QList<int> first;
        // Ten fresh forms are opened and closed one after another. Only the first sets 120, 140,
        // 300 by 200; every later show must restore those values and every hide must save the same
        // four numbers, so the position never drifts.
        for (int i = 0; i < 10; ++i) {
            TNavigationForm f;
            section = f.form.GeometrySection();
            f.form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.form));
            if (i == 0)
                f.form.setGeometry(120, 140, 300, 200);
            f.form.hide();
            QList<int> saved;
            for (const QString& k : keys)
                saved << info.ReadInteger(section, k, -1);
            if (i == 0)
                first = saved;
            QCOMPARE(saved, first);
        }
        // The saved values come in key order: width, height, left, top.
        QCOMPARE(first, QList<int>({300, 200, 120, 140}));
    }

    void geometryKeysWrittenInOrder()
    {
        TWorkstation ws;
        TAppInfo& info = ws.Info();
        TNavigationForm f;
        f.form.show();
        f.form.hide();
        // ReadSection returns the keys in the order they were written. The fresh TWorkstation's
        // section holds only these four keys, in the order width, height, left, top.
        QCOMPARE(info.ReadSection(f.form.GeometrySection()),
                 QStringList(
                     {"NavigationForm_width", "NavigationForm_height", "NavigationForm_left", "NavigationForm_top"}));
    }

    // The common behaviour attached to a main window that is not a TCommonForm.
    void behaviourOnMainWindow()
    {
        TWorkstation ws;
        TAppInfo& info = ws.Info();
        QMainWindow main;
        main.setObjectName("ExplorerForm");
        auto central = new QWidget(&main);
        auto layout = new QVBoxLayout(central);
        auto first = new QLineEdit(central);
        auto second = new QLineEdit(central);
        layout->addWidget(first);
        layout->addWidget(second);
        main.setCentralWidget(central);
        // The behaviour is parented to the main window and gives it what TCommonForm has: Enter
        // moving to the next field, the focus frame following focus, and geometry saved under the
        // window's object name when it closes.
        auto common = new TCommonFormBehaviour(&main);
        QVERIFY(Activate(&main));
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), second);
        QCOMPARE(common->FocusFrame()->StickTo(), second);
        main.close();
        QVERIFY(info.ValueExists(common->GeometrySection(), "ExplorerForm_width"));
    }

    // The menu bar in keyboard mode receives its own keys: Esc is not swallowed by the
    // window's key handling, so the bar can be left and Alt opens it again.
    void escapeReachesTheMenuBar()
    {
        QMainWindow main;
        // The ampersands mark the Alt letters of the menu and of its item.
        main.menuBar()->addMenu("&Меню")->addAction("&Пункт");
        main.setCentralWidget(new QLineEdit(&main));
        new TCommonFormBehaviour(&main);
        QVERIFY(Activate(&main));
        TKeyRecorder seen;
        main.menuBar()->installEventFilter(&seen);
        // Escape is sent to the menu bar; the recorder on the bar must see it, which shows that
        // the window's key handling did not consume it first.
        QTest::keyClick(main.menuBar(), Qt::Key_Escape);
        QCOMPARE(seen.keys, QList<int>{Qt::Key_Escape});
    }

    // A date half typed into a date field counts when a command reads it.
    void commitEditingCompletesATypedDate()
    {
        TCommonForm form;
        // A local subclass whose only purpose is to make QDateEdit's protected lineEdit() callable
        // from the test.
        struct TDateEdit : QDateEdit {
            using QDateEdit::lineEdit;
            using QDateEdit::QDateEdit;
        };
        auto date = new TDateEdit(QDate(2026, 12, 11), &form);
        date->setDisplayFormat("dd.MM.yyyy");
        QVERIFY(Activate(&form));
        date->setFocus();
        // The text is put straight into the inner line edit without finishing the edit, so date()
        // still holds the old value until CommitEditing. With the format dd.MM.yyyy, "01.02.2025"
        // then reads as 1 February 2025.
        date->lineEdit()->setText("01.02.2025");
        QVERIFY(form.CommitEditing());
        QCOMPARE(date->date(), QDate(2025, 2, 1));
    }

    // When a modal window closes, the window beneath is active again with its control
    // focused, so the next key works at once.
    void keyboardReturnsAfterAModalWindow()
    {
        TNavigationForm f;
        QVERIFY(Activate(&f.form));
        f.edB->setFocus();
        QDialog modal(&f.form);
        modal.setModal(true);
        // With the dialog as context, the timer fires inside exec's own loop; it waits until the
        // dialog is exposed and then accepts it, so exec returns without any user input.
        QTimer::singleShot(0, &modal, [&modal] {
            QVERIFY(QTest::qWaitForWindowExposed(&modal));
            modal.accept();
        });
        modal.exec();
        // After exec returns, the form beneath must be active again and edB, which held focus
        // before the dialog, must hold it again.
        QVERIFY(QTest::qWaitForWindowActive(&f.form));
        QCOMPARE(QApplication::focusWidget(), f.edB);
    }

    void focusFrameFollowsTabStops()
    {
        TCommonForm form;
        form.resize(300, 200);
        auto stop = new QLineEdit(&form);
        stop->setGeometry(20, 20, 100, 24);
        auto clickOnly = new QLineEdit(&form);
        clickOnly->setGeometry(20, 80, 100, 24);
        clickOnly->setFocusPolicy(Qt::ClickFocus);
        TkaStickingBevel* frame = form.FocusFrame();
        // The defaults of the form's focus frame: navy (0, 0, 128), a line weight of 2 and a
        // spacing of 1.
        QCOMPARE(frame->Color(), QColor(0, 0, 128));
        QCOMPARE(frame->WeightOfLine(), 2);
        QCOMPARE(frame->Spacing(), 1);
        QVERIFY(Activate(&form));

        stop->setFocus();
        QCOMPARE(frame->StickTo(), stop);
        QVERIFY(frame->isVisible());
        // The frame is the control's rectangle grown by weight plus spacing, 2 + 1 = 3, on every
        // side: (20, 20, 100, 24) becomes (17, 17, 106, 30).
        QCOMPARE(frame->geometry(), QRect(17, 17, 106, 30));

        stop->setGeometry(40, 50, 120, 30);
        // The frame follows the control when it moves or resizes: (40, 50, 120, 30) becomes (37,
        // 47, 126, 36).
        QCOMPARE(frame->geometry(), QRect(37, 47, 126, 36));

        clickOnly->setFocus();
        // A control that takes focus only by click is not a tab stop, so the frame hides instead
        // of sticking to it.
        QVERIFY(!frame->isVisible());

        stop->setFocus();
        // Deleting the control the frame sticks to clears StickTo and hides the frame, which is
        // checked just below.
        delete stop;
        QCOMPARE(frame->StickTo(), nullptr);
        QVERIFY(!frame->isVisible());
    }

    void stickingBevelRules()
    {
        QWidget parent;
        auto a = new QLineEdit(&parent);
        a->setGeometry(10, 10, 50, 20);
        auto frame = new TkaStickingBevel(&parent);
        auto other = new TkaStickingBevel(&parent);
        // Values out of range are clamped: a weight of 0 becomes 1 and a spacing of -4 becomes 0.
        // The frame then grows its control by 1 on each side, so (10, 10, 50, 20) becomes (9, 9,
        // 52, 22).
        frame->SetWeightOfLine(0);
        frame->SetSpacing(-4);
        QCOMPARE(frame->WeightOfLine(), 1);
        QCOMPARE(frame->Spacing(), 0);
        // The frame lets mouse events pass through, so a click on its border reaches the control
        // underneath.
        QVERIFY(frame->testAttribute(Qt::WA_TransparentForMouseEvents));

        QString raised;
        try {
            frame->SetStickTo(other);
        } catch (const EStickingBevelError& e) {
            raised = e.Message();
        }
        QCOMPARE(raised, kFrameOnFrame);

        frame->SetStickTo(a);
        QCOMPARE(frame->geometry(), QRect(9, 9, 52, 22));
        raised.clear();
        try {
            other->SetStickTo(a);
        } catch (const EStickingBevelError& e) {
            raised = e.Message();
        }
        QCOMPARE(raised, kTwoFrames);
        QCOMPARE(other->StickTo(), nullptr);

        QWidget orphan; // no parent: nothing happens
        // A control without a parent is ignored: the call leaves the frame stuck to a and raises
        // nothing.
        frame->SetStickTo(&orphan);
        QCOMPARE(frame->StickTo(), a);
        frame->SetStickTo(nullptr);
        QCOMPARE(frame->StickTo(), nullptr);
        // Once the first frame has let go of a, the second frame may take a, which it was refused
        // earlier.
        other->SetStickTo(a); // free again
        QCOMPARE(other->StickTo(), a);
    }

    void minModalMinimisesTheApplication()
    {
        QWidget main;
        main.show();
        QDialog modal;
        modal.setModal(true);
        // TMinModal is given a child of the dialog, and Window() finds the dialog from it.
        // Minimising the modal dialog must minimise the main window too, and a WindowActivate sent
        // to the dialog must restore both.
        auto minModal = new TMinModal(new QObject(&modal));
        QCOMPARE(minModal->Window(), &modal);
        modal.show();
        modal.setWindowState(Qt::WindowMinimized);
        QVERIFY(main.isMinimized());
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&modal, &activate);
        QVERIFY(!main.isMinimized());
        QVERIFY(!modal.isMinimized());
    }
};

int main(int argc, char** argv)
{
    // The program's own application object is created before any widget, and the environment is
    // set up before the test object runs, so every test, including the one on errors escaping
    // click handlers, runs under that application.
    TVeltaApplication app(argc, argv);
    TestSupport::InitEnvironment();
    TestCommonForm tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_common_form.moc"
