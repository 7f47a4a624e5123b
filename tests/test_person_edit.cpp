// The patient form over a real workstation database, driven from the keyboard: a patient
// typed in and saved, a likely duplicate asked about with «Нет» under Enter, refusals that
// point at their field, a new street, and the close question.
#include "DocumentWindowDriver.h"
#include "TestSupport.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_Dialogs.h"
#include "ui/form_PersonEdit.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace TestSupport;

namespace {
void Books(TWorkstation& ws)
{
    for (const char* sql : {
             "insert into Hospital(HspGID, MU) values(1, 'ПОЛИКЛИНИКА №1')",
             "insert into City(CityLID, CityName) values(1, 'ГРОДНО')",
             "insert into City(CityLID, CityName) values(2, 'ЛИДА')",
             "insert into Street(StrLID, StrName, CityLID) values(1, 'УЛ. СОВЕТСКАЯ', 1)",
             "insert into Street(StrLID, StrName, CityLID) values(2, 'УЛ. ЛЕНИНА', 2)",
             "insert into RegistrationArea(AreaLID, AreaCode, HspGID) values(1, '15', 1)",
             "insert into Post(PosLID, PosName) values(1, 'ВРАЧ')",
             "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, PrnSex, PrnDate) "
             "values(1, 'ПЕТРОВА', 'АННА', 'ИВАНОВНА', 0, '1960-05-01')",
         })
        ws.Exec(QString::fromUtf8(sql));
}

struct TFormWindow {
    TWorkstation ws;
    std::unique_ptr<TPersonEditForm> form;
    explicit TFormWindow(int prnLID = 0, const TPersonInput& prefill = {})
    {
        Books(ws);
        form = std::make_unique<TPersonEditForm>(ws.Db(), 1, 42, 7);
        form->Open(prnLID, prefill);
        form->setModal(true);
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        TDialogs::ClearAsked();
    }
    template <class T> T* W(const char* name) const { return Child<T>(form.get(), name); }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Focus(), Qt::Key(key), mods); }
    void Type(const QString& text) { TypeText(Focus(), text); }
    int Persons() { return ws.Scalar("select count(*) from Person").toInt(); }
};
} // namespace

class TestPersonEdit : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TDialogs::ClearAsked();
        TClock::SetFixed(FixedNow());
    }

    // A nurse types a patient from the first field to the last with Enter, picks the city
    // by typing, and saves with F6.
    void typedFromTheKeyboardAndSaved()
    {
        TFormWindow w;
        QCOMPARE(w.Focus(), w.W<QWidget>("edSurName"));
        QCOMPARE(w.form->windowTitle(), QString("Новый пациент"));
        w.Type("сидоров");
        QCOMPARE(w.W<QLineEdit>("edSurName")->text(), QString("СИДОРОВ")); // upper case as typed
        w.Key(Qt::Key_Return);
        w.Type("олег");
        w.Key(Qt::Key_Return);
        w.Type("павлович");
        w.Key(Qt::Key_Return);
        w.Key(Qt::Key_Return); // no maiden name
        QCOMPARE(w.Focus(), w.W<QWidget>("rbMale"));
        w.Key(Qt::Key_Space);
        w.Key(Qt::Key_Return); // the sex is one stop, the ticked button's
        QCOMPARE(w.Focus(), w.W<QWidget>("edBirthday"));
        w.Type("08031970");
        QCOMPARE(w.W<QLineEdit>("edBirthday")->text(), QString("08.03.1970"));
        w.W<QComboBox>("edCity")->setFocus();
        w.W<QComboBox>("edCity")->setCurrentIndex(w.W<QComboBox>("edCity")->findText("ГРОДНО"));
        QVERIFY(w.W<QComboBox>("edStreet")->isEnabled());
        w.W<QComboBox>("edStreet")->setFocus();
        w.Type("ул. новая");
        QVERIFY(w.W<QLabel>("lblNewStreet")->isVisible()); // not in the book: said before saving
        w.W<QLineEdit>("edHouse")->setFocus();
        w.Type("12");
        w.Key(Qt::Key_F6);
        QVERIFY(TDialogs::Asked().isEmpty());
        QVERIFY(!w.form->isVisible());
        const int saved = w.form->SavedPrnLID();
        QVERIFY(saved > 1);
        QCOMPARE(
            w.ws.Scalar(
                    QString("select p.PrnSurName || ' ' || p.PrnName || ' ' || p.PrnOtch || ' ' || p.PrnSex || ' ' || "
                            "p.PrnDate || ' ' || s.StrName || ' ' || a.AdrHousNum from Person p join Address a on "
                            "a.AdrLID = p.AdrLID join Street s on s.StrLID = a.StrLID where p.PrnLID = %1")
                        .arg(saved))
                .toString(),
            QString("СИДОРОВ ОЛЕГ ПАВЛОВИЧ 1 1970-03-08 УЛ. НОВАЯ 12"));
    }

    // A likely duplicate is shown before saving, «Нет» under Enter; «Да» saves all the same.
    void likelyDuplicateIsAskedAbout()
    {
        TPersonInput prefill;
        prefill.SurName = "ПЕТРОВА";
        prefill.Name = "АННА";
        prefill.Birthday = QDate(1960, 5, 1);
        TFormWindow w(0, prefill);
        QCOMPARE(w.Focus(), w.W<QWidget>("edSecName")); // where the search's criteria end
        w.W<QRadioButton>("rbFemale")->setChecked(true);
        TDialogs::SetNextAnswer(TButton::No);
        w.Key(Qt::Key_F6);
        QCOMPARE(TDialogs::Asked().size(), 1);
        QVERIFY(TDialogs::LastText().contains("ПЕТРОВА АННА ИВАНОВНА, 01.05.1960"));
        QCOMPARE(TDialogs::Asked().last().defaultButton, int(TButton::No));
        QVERIFY(w.form->isVisible());
        QCOMPARE(w.Persons(), 1);
        TDialogs::SetNextAnswer(TButton::Yes);
        w.Key(Qt::Key_F6);
        QVERIFY(!w.form->isVisible());
        QCOMPARE(w.Persons(), 2);
    }

    // A refusal shows every broken rule at once and puts the focus on the first field; the
    // form stays open with what was typed.
    void refusalPointsAtTheField()
    {
        TFormWindow w;
        w.W<QLineEdit>("edName")->setText("ОЛЕГ");
        w.Key(Qt::Key_F6);
        QCOMPARE(AskedTexts(), QStringList{"Не указана фамилия\nНе указан пол\nНе указана дата рождения"});
        QCOMPARE(w.Focus(), w.W<QWidget>("edSurName"));
        QVERIFY(Red(w.W<QLineEdit>("edSurName")));
        QVERIFY(w.form->isVisible());
        QCOMPARE(w.W<QLineEdit>("edName")->text(), QString("ОЛЕГ"));
        QCOMPARE(w.Persons(), 1);

        // A date no calendar has is named as such.
        TDialogs::ClearAsked();
        w.W<QLineEdit>("edSurName")->setText("ИВАНОВ");
        w.W<QRadioButton>("rbMale")->setChecked(true);
        w.W<QLineEdit>("edBirthday")->setFocus(Qt::TabFocusReason);
        w.Type("31021960");
        w.Key(Qt::Key_F6);
        QCOMPARE(AskedTexts(), QStringList{"Дата рождения: такой даты нет (ДД.ММ.ГГГГ)"});
        QCOMPARE(w.Focus(), w.W<QWidget>("edBirthday"));
    }

    // Esc with something typed asks first, «Нет» under Enter; an untouched form just closes.
    void escapeAsksOnlyWhenSomethingWasTyped()
    {
        {
            TFormWindow w;
            w.Key(Qt::Key_Escape);
            QVERIFY(TDialogs::Asked().isEmpty());
            QVERIFY(!w.form->isVisible());
        }
        TFormWindow typed;
        typed.Type("ИВАНОВ");
        TDialogs::SetNextAnswer(TButton::No);
        typed.Key(Qt::Key_Escape);
        QCOMPARE(AskedTexts(), QStringList{"Закрыть без сохранения?"});
        QCOMPARE(TDialogs::Asked().last().defaultButton, int(TButton::No));
        QVERIFY(typed.form->isVisible());
        TDialogs::SetNextAnswer(TButton::Yes);
        typed.Key(Qt::Key_Escape);
        QVERIFY(!typed.form->isVisible());
        QCOMPARE(typed.form->SavedPrnLID(), 0);
        QCOMPARE(typed.Persons(), 1);
    }

    // An existing patient opens with his data; the change is saved over him.
    void editingAPatient()
    {
        TFormWindow w(1);
        QCOMPARE(w.form->windowTitle(), QString("Данные пациента"));
        QCOMPARE(w.W<QLineEdit>("edSurName")->text(), QString("ПЕТРОВА"));
        QVERIFY(w.W<QRadioButton>("rbFemale")->isChecked());
        QCOMPARE(w.W<QLineEdit>("edBirthday")->text(), QString("01.05.1960"));
        w.W<QComboBox>("edCity")->setCurrentIndex(w.W<QComboBox>("edCity")->findText("ЛИДА"));
        w.W<QComboBox>("edStreet")->setCurrentIndex(w.W<QComboBox>("edStreet")->findText("УЛ. ЛЕНИНА"));
        w.W<QComboBox>("edArea")->setCurrentIndex(w.W<QComboBox>("edArea")->findText("15"));
        w.W<QLineEdit>("edPaspor")->setFocus();
        w.Type("5001");
        w.Key(Qt::Key_F6);
        QVERIFY(!w.form->isVisible());
        QCOMPARE(w.form->SavedPrnLID(), 1);
        QCOMPARE(w.Persons(), 1);
        QCOMPARE(w.ws.Scalar("select a.StrLID || ' ' || p.AreaLID || ' ' || p.paspor from Person p join Address a "
                             "on a.AdrLID = p.AdrLID")
                     .toString(),
                 QString("2 1 5001"));
    }
};

VELTA_TEST_MAIN(TestPersonEdit)
#include "test_person_edit.moc"
