// Input routines, their messages, and NormalizeValue.
#include "TestSupport.h"
#include "base/Unit_AIS_VELTA_UTILS.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_NormalizeValue.h"
#include "base/Unit_TerminalText.h"

namespace {
// The message a call raises, or empty when it passes.
template <class F> QString Raised(F f)
{
    // Only AppException is caught, so any other exception leaves this helper and fails the running
    // test instead of being read as a message.
    try {
        f();
    } catch (const AppException& e) {
        // The exact message text is returned, so rows compare full wording, including how the
        // number in a range message is formatted.
        return e.Message();
    }
    // An empty string means the call passed, which is why the data rows use "" for the rows that
    // should pass.
    return QString();
}
} // namespace

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row; the QFETCH names and types must match the addColumn calls.
class TestUtils : public QObject {
    Q_OBJECT
private slots:
    // Outside text on a terminal: controls escaped, line breaks, tabs and letters kept.
    void terminalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QString::fromUtf8("Файл Person.db\tок\n")
                               << QString::fromUtf8("Файл Person.db\tок\n");
        // Each control character is shown as a backslash, x and two lowercase hex digits, so ESC
        // (0x1b) becomes \x1b and the "[31m" after it is left as plain text.
        QTest::newRow("escape sequence") << QString("a\x1b[31mb") << QString("a\\x1b[31mb");
        // The length 6 is passed so the embedded NUL stays in the string instead of ending it; the
        // NUL is shown as \x00.
        QTest::newRow("bell, nul, delete") << QString::fromLatin1("x\x07y\0z\x7f", 6) << QString("x\\x07y\\x00z\\x7f");
        // 0x9b lies above ASCII but is still escaped, while the Cyrillic letters in the plain row
        // are kept, so escaping goes by control class and not by code value.
        QTest::newRow("c1 control") << QString(QChar(0x9b)) + "2J" << QString("\\x9b2J");
        // A carriage return is escaped, unlike the line break and tab kept in the plain row.
        QTest::newRow("carriage return") << QString("ok\rFAKE") << QString("ok\\x0dFAKE");
    }
    void terminalText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TerminalText(text), shown);
    }

    void intValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("error");
        // Empty text gives 0 without an error.
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("number") << "120" << 120 << "";
        QTest::newRow("negative") << "-5" << -5 << "";
        QTest::newRow("letter") << "12a" << 0 << "Вводите только цифры!";
        QTest::newRow("decimal") << "1,5" << 0 << "Вводите только цифры!";
        // A control character anywhere: the conversion must not stop at it and keep the digits.
        QTest::newRow("nul inside") << QString::fromUtf8("12\0abc", 6) << 0 << "Вводите только цифры!";
        QTest::newRow("nul after") << QString::fromUtf8("12\0", 3) << 0 << "Вводите только цифры!";
        QTest::newRow("tab after") << "12\t" << 0 << "Вводите только цифры!";
        QTest::newRow("escape before") << "\x1b"
                                          "12"
                                       << 0 << "Вводите только цифры!";
        // Spaces around the digits are accepted, while a tab after them is rejected in the row
        // above.
        QTest::newRow("blanks around") << " 12 " << 12 << "";
    }
    void intValue()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(QString, error);
        int got = 0;
        // got keeps its 0 when the call throws, so every error row expects the value 0.
        QCOMPARE(Raised([&] { got = GetIntValue(text); }), error);
        QCOMPARE(got, value);
    }

    void floatValueFollowsLocale()
    {
        // A comma is the decimal separator here, matching the Russian default locale that this
        // test restores at its end.
        QCOMPARE(GetFloatValue("1,5"), 1.5);
        QCOMPARE(GetFloatValue(""), 0.0);
        QCOMPARE(GetFloatValue("-2,25"), -2.25);
        QCOMPARE(GetFloatValue(",5"), 0.5);
        // Nothing but digits, one separator and a sign: no NaN to slip past the range checks.
        for (const char* bad : {"1.5", "nan", "NaN", "inf", "-inf", "1 234,5", "1\u00a0234,5", "1e5", "1,2,3", "5-",
                                "+", ",", "1,5x", "1,5\t",
                                "\x7f"
                                "1"})
            QCOMPARE(Raised([bad] { GetFloatValue(QString::fromUtf8(bad)); }), QString("Вводите только цифры!"));
        QCOMPARE(Raised([] {
                     // The length 5 keeps the NUL and the trailing 9, so the parse has to reject
                     // the text rather than stop and read "1,5".
                     GetFloatValue(QString::fromUtf8("1,5\0"
                                                     "9",
                                                     5));
                 }),
                 QString("Вводите только цифры!"));
        // Four hundred nines overflow a double to infinity, and that is rejected with the same
        // digits message.
        QCOMPARE(Raised([] { GetFloatValue(QString(400, u'9')); }), QString("Вводите только цифры!")); // not finite
        // The default locale changes both parsing, where a dot becomes the separator, and the
        // range messages, where 1.5 is shown as 1.50.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(GetFloatValue("1.5"), 1.5);
        QCOMPARE(Raised([] { CheckFloatRange(1.2, 1.5, 50); }), QString("Значение не может быть меньше чем 1.50"));
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void ranges_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("error");
        // check: 0 = int range 70..350, 1 = float range 1.5..50, 2 = int min 30, 3 = float max 2000
        QTest::newRow("zero passes") << 0 << 0.0 << "";
        QTest::newRow("int below") << 0 << 69.0 << "Значение не может быть меньше чем 70";
        QTest::newRow("int above") << 0 << 351.0 << "Значение не может быть больше чем 350";
        QTest::newRow("int inside") << 0 << 70.0 << "";
        // Float limits are shown with two decimals and the locale separator: 1.5 becomes "1,50"
        // and 2000 becomes "2000,00".
        QTest::newRow("float below") << 1 << 1.2 << "Значение не может быть меньше чем 1,50";
        QTest::newRow("float above") << 1 << 50.01 << "Значение не может быть больше чем 50,00";
        QTest::newRow("float zero") << 1 << 0.0 << "";
        QTest::newRow("int min") << 2 << 29.0 << "Значение не может быть меньше чем 30";
        QTest::newRow("float max") << 3 << 2000.5 << "Значение не может быть больше чем 2000,00";
    }
    void ranges()
    {
        QFETCH(int, check);
        QFETCH(double, value);
        QFETCH(QString, error);
        QCOMPARE(Raised([&] {
                     switch (check) {
                     case 0:
                         // The value is cast to int, and every int row uses a whole number, so
                         // nothing is truncated.
                         CheckIntRange(int(value), 70, 350);
                         break;
                     case 1:
                         CheckFloatRange(value, 1.5, 50);
                         break;
                     case 2:
                         CheckIntMin(int(value), 30);
                         break;
                     default:
                         CheckFloatMax(value, 2000);
                         break;
                     }
                 }),
                 error);
    }

    void dateMax()
    {
        const QDate today = TestSupport::FixedNow().date();
        // A date one day after the maximum fails, and the message shows the maximum date as
        // day.month.year.
        QCOMPARE(Raised([&] { CheckDateMax(today.addDays(1), today); }),
                 QString("Значение не может быть больше чем 10.12.2026"));
        QCOMPARE(Raised([&] { CheckDateMax(today, today); }), QString());
        // A null QDate passes, as zero does in the numeric checks.
        QCOMPARE(Raised([&] { CheckDateMax(QDate(), today); }), QString());
    }

    void normalizeValue_data()
    {
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QVariant>("out");
        QTest::newRow("null") << QVariant() << QVariant();
        // Whitespace at both ends is removed and the letters are uppercased, Cyrillic included.
        QTest::newRow("cyrillic") << QVariant("  иванов\t") << QVariant("ИВАНОВ");
        // A leading \x01 and a trailing CR LF are removed as well.
        QTest::newRow("control chars") << QVariant(QString("\x01петров\r\n")) << QVariant("ПЕТРОВ");
        // Only the outer blanks go; the inner space stays.
        QTest::newRow("inner blank kept") << QVariant(" ул. ленина ") << QVariant("УЛ. ЛЕНИНА");
        // A non-string value comes back as its text.
        QTest::newRow("number") << QVariant(12) << QVariant("12");
        // ё becomes Ё and is not folded to Е.
        QTest::newRow("yo") << QVariant("ёлкин") << QVariant("ЁЛКИН");
    }
    void normalizeValue()
    {
        QFETCH(QVariant, in);
        QFETCH(QVariant, out);
        const QVariant got = NormalizeValue(in);
        // Nullness is compared on its own, since a null variant and an empty string both give an
        // empty toString.
        QCOMPARE(got.isNull(), out.isNull());
        QCOMPARE(got.toString(), out.toString());
    }
};

VELTA_TEST_MAIN(TestUtils)
#include "test_utils.moc"
