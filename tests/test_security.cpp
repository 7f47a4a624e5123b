// The password hash, authentication and password change.
#include "TestSupport.h"
#include "access/Unit_Security.h"
#include "base/Unit_Exceptions.h"
#include "ui/Unit_Dialogs.h"

class TestSecurity : public QObject {
    Q_OBJECT
private slots:
    void hash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // "ABC" hashes to 75206, the stored hash the authentication test gives its ADMIN operator.
        QTest::newRow("ABC") << "ABC"
                             << "75206";
        QTest::newRow("empty") << ""
                               << "0";
        // Windows-1251 bytes: А is 0xC0.
        QTest::newRow("cyrillic") << "А"
                                  << "192";
        // Long enough for the top bit: unsigned, never negative.
        QTest::newRow("top bit") << "ZZZZZZZZ" << QString::number(PasswordHash("ZZZZZZZZ"));
    }
    void hash()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(PasswordHashText(text), stored);
        QVERIFY(!PasswordHashText(text).startsWith('-'));
    }
    void topBitIsUnsigned()
    {
        const quint32 h = PasswordHash("ZZZZZZZZ");
        // The hash exceeds 2147483647, so its top bit is set; printed as a signed value it would
        // begin with a minus sign.
        QVERIFY(h > 2147483647u);
        // A single byte 0xff counts as 255, so bytes enter the hash unsigned and are not
        // sign-extended to -1.
        QCOMPARE(PasswordHash(QByteArray("\xff", 1)), 255u);
    }

    void authenticate()
    {
        TestSupport::TWorkstation ws;
        ws.Exec("insert into Hospital(HspGID, MU) values(5, 'ПОЛИКЛИНИКА 5')");
        ws.Exec("insert into Hospital(HspGID, MU) values(7, 'ПОЛИКЛИНИКА 7')");
        ws.Exec("insert into Workstation(WstGID, HspGID) values(3, 7)");
        // ADMIN's stored hash 75206 is the hash of "ABC"; NURSE and lower store "0", the hash of
        // the empty password.
        ws.Exec(
            "insert into Operator(WstGID, UserGID, UserName, UserHash, UserLevel) values(3, 11, 'ADMIN', '75206', 1)");
        ws.Exec("insert into Operator(WstGID, UserGID, UserName, UserHash, UserLevel) values(9, 12, 'NURSE', '0', 0)");
        ws.Exec("insert into Operator(WstGID, UserGID, UserName, UserHash, UserLevel) values(9, 13, 'lower', '0', 0)");
        ws.Info();
        TOperatorIdentity id;
        QVERIFY(Authenticate("ADMIN", "ABC", id, ws.DatabaseFile()));
        QCOMPARE(id.UserGID, 11);
        QCOMPARE(id.WstGID, 3);
        QCOMPARE(id.HspGID, 7);
        QCOMPARE(id.UserLevel, 1);
        // No Workstation row: the first polyclinic.
        QVERIFY(Authenticate("NURSE", "", id, ws.DatabaseFile()));
        QCOMPARE(id.HspGID, 5);
        QCOMPARE(id.UserLevel, 0);
        TOperatorIdentity untouched;
        // A wrong password, a name prefix, a differently cased name and a wrong password for an
        // empty-password operator all fail.
        QVERIFY(!Authenticate("ADMIN", "ABD", untouched, ws.DatabaseFile()));
        QVERIFY(!Authenticate("ADMI", "ABC", untouched, ws.DatabaseFile()));
        QVERIFY(!Authenticate("LOWER", "", untouched, ws.DatabaseFile()));
        QVERIFY(!Authenticate("NURSE", "X", untouched, ws.DatabaseFile()));
        // After four failures the identity passed in still has UserGID 0, so failed attempts do
        // not fill it.
        QCOMPARE(untouched.UserGID, 0);
        // Authentication and password change must not raise any dialog.
        QVERIFY(TDialogs::Asked().isEmpty());

        // The password is changed by UserGID; afterwards only the new password works, and an
        // unknown UserGID returns false.
        QVERIFY(ChangePassword(12, "NEW", ws.DatabaseFile()));
        QVERIFY(Authenticate("NURSE", "NEW", id, ws.DatabaseFile()));
        QVERIFY(!Authenticate("NURSE", "", id, ws.DatabaseFile()));
        QVERIFY(!ChangePassword(99, "NEW", ws.DatabaseFile()));
    }

    void databaseErrorIsThrown()
    {
        TestSupport::TWorkstation ws(true, false);
        ws.Info();
        TOperatorIdentity id;
        // Database failures come out as EDatabaseError rather than a false result, for both
        // authentication and password change, and no dialog is shown.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, Authenticate("ADMIN", "ABC", id, ws.DatabaseFile()));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ChangePassword(1, "X", ws.DatabaseFile()));
        QVERIFY(TDialogs::Asked().isEmpty());
    }
};

VELTA_TEST_MAIN(TestSecurity)
#include "test_security.moc"
