// The workstation database as velta-admin init-db makes it.
#include "TestSupport.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "data/Unit_Schema.h"
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

class TestSchema : public QObject {
    Q_OBJECT

    static QStringList StoredColumns(QSqlDatabase db, const QString& table)
    {
        QSqlQuery q(db);
        // The table name is spliced into the SQL text; every caller here passes a literal name.
        TDatabase::Exec(q, QString("select name from pragma_table_info('%1') order by cid").arg(table));
        QStringList cols;
        while (q.next())
            cols << q.value(0).toString();
        return cols;
    }

private slots:
    // Each comparison covers a whole ordered list or a fixed index, so a column that is moved,
    // added or dropped ahead of the checked spot fails the test.
    void positionalTablesKeepTheirOrder()
    {
        TestSupport::TWorkstation ws(false);
        QSqlDatabase db = ws.Db();
        // These four bookkeeping columns end Document, PrimDiag, MapDiag and ScriningCard in this
        // order.
        const QStringList stamp{"CrDate", "LastUpdate", "WstGID", "UserGID"};
        QCOMPARE(StoredColumns(db, "Document"),
                 QStringList({"DocLID", "DocDate", "DocNumber", "DtpGID", "PrnLID"}) + stamp);
        QCOMPARE(StoredColumns(db, "PrimDiag"), QStringList({"DiagGID", "DocLID", "DiagType"}) + stamp);
        QCOMPARE(StoredColumns(db, "MapDiag"), QStringList({"DiagGID", "DocLID", "DiagType"}) + stamp);
        QCOMPARE(StoredColumns(db, "SysTable"), QStringList({"TableName", "AutoIncVal"}));
        const QStringList card = StoredColumns(db, "ScriningCard");
        // 132 columns: from index 127 there are five left, Dispanser plus the four stamp columns
        // (127 + 5 = 132).
        QCOMPARE(card.size(), 132);
        QCOMPARE(card.mid(0, 5), QStringList({"DocLID", "CardNumber", "CardCode", "CardSec", "CardDate"}));
        QCOMPARE(card[80], QString("Rous7Where"));
        QCOMPARE(card[100], QString("PostLID"));
        QCOMPARE(card.mid(127), QStringList({"Dispanser"}) + stamp);
        QCOMPARE(StoredColumns(db, "PrimaryInspection").size(), 59);
        // Address ends with the same four names but with UserGID before WstGID, so the stamp list
        // is not reused here.
        QCOMPARE(StoredColumns(db, "Address").mid(5), QStringList({"CrDate", "LastUpdate", "UserGID", "WstGID"}));
        // These tables are only checked for existence, not for their columns.
        for (const char* t :
             {"Person", "City", "Street", "Region", "RegistrationArea", "Post", "Hospital", "Brigade", "Workstation",
              "Operator", "Diagnosis", "MedPreparat", "Hosptype", "Brighsp", "Doctype", "Medprepgroup"})
            QVERIFY2(TDatabase::TableExists(db, t), t);
    }

    void storedValuesFitTheirColumns()
    {
        // A 19-letter surname is cut to its first 15 letters.
        QCOMPARE(TSchema::ToStored("Person", "PrnSurName", QString("КОНСТАНТИНОПОЛЬСКИЙ")).toString(),
                 QString("КОНСТАНТИНОПОЛЬ"));
        // An int too big for the column wraps as qint16 does: 70000 − 65536 = 4464.
        QCOMPARE(TSchema::ToStored("ScriningCard", "Puls", 70000).toInt(), int(qint16(70000)));
        // DocDate keeps only the date, while CrDate on the next check keeps date and time to the
        // second.
        QCOMPARE(TSchema::ToStored("Document", "DocDate", QDateTime(QDate(2026, 1, 2), QTime(3, 4))).toString(),
                 QString("2026-01-02"));
        QCOMPARE(TSchema::ToStored("Document", "CrDate", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))).toString(),
                 QString("2026-01-02 03:04:05"));
        // A null value stays null rather than becoming zero or an empty string.
        QVERIFY(TSchema::ToStored("Person", "PrnSex", QVariant()).isNull());
        // A bool is stored as the integer 1.
        QCOMPARE(TSchema::ToStored("PrimaryInspection", "CmpNoise", true).toInt(), 1);
    }

    void adminInitDbRefusesExistingDatabase()
    {
        QTemporaryDir dir;
        // The admin tool is found relative to the test executable, in the build tree's src
        // directory.
        const QString admin = QCoreApplication::applicationDirPath() + "/../src/velta-admin";
        QProcess p;
        p.start(admin, {"init-db", dir.path() + "/new"});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFile::exists(dir.path() + "/new/velta.db"));
        // The first database's bytes are captured so the refused second run can be shown to leave
        // it untouched.
        const QByteArray before = [&] {
            QFile f(dir.path() + "/new/velta.db");
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        p.start(admin, {"init-db", dir.path() + "/new"});
        QVERIFY(p.waitForFinished());
        QVERIFY(p.exitCode() != 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("уже есть база данных"));
        QFile f(dir.path() + "/new/velta.db");
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Byte-for-byte equal: the refused run wrote nothing into the existing file.
        QCOMPARE(f.readAll(), before);
    }
};

VELTA_TEST_MAIN(TestSchema)
#include "test_schema.moc"
