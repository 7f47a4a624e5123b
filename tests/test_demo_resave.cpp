// The demo polyclinic's documents are what the windows write: every sheet and card opened in
// its window and saved with "обновить в базе" (Ctrl+F5) comes back row for row as it was,
// but for the row stamp.
#include "TestSupport.h"
#include "main/Unit_Startup.h"
#include "access/Unit_Security.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_Dialogs.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_Database.h"
#include "data/Unit_DemoData.h"
#include "ui/form_ScriningCard.h"
#include "ui/form_primary_inspection.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>

namespace {
const QStringList kStamp{"CrDate", "LastUpdate", "UserGID", "WstGID"};

// Every row of the document tables, stamp left out, keyed by table and document: a row is
// its columns' names and values, the diagnosis rows of a document sorted.
std::map<QString, QStringList> Rows(QSqlDatabase db)
{
    std::map<QString, QStringList> rows;
    for (const char* table : {"Document", "PrimaryInspection", "ScriningCard", "PrimDiag", "MapDiag"}) {
        QSqlQuery q(db);
        TDatabase::Exec(q, QString("select * from %1").arg(table));
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                if (!kStamp.contains(r.fieldName(i), Qt::CaseInsensitive))
                    cells << r.fieldName(i) + "=" + (r.isNull(i) ? QString("NULL") : r.value(i).toString());
            rows[QString("%1 %2").arg(table).arg(r.value("DocLID").toInt())] << cells.join("; ");
        }
    }
    for (auto& [key, list] : rows)
        list.sort();
    return rows;
}

// Opens the document in its window as the main window does, and saves it with Ctrl+F5;
// the text of the last message when the window refused.
template <class Form> QString Resave(int prnLID, int docLID)
{
    Form form;
    form.OpenDocument(prnLID, docLID);
    form.setModal(true);
    form.show();
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form))
        return "not active";
    TDialogs::ClearAsked();
    TDialogs::SetNextAnswer(TButton::Yes);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &form, Qt::Key_F5, Qt::ControlModifier);
    if (form.result() != 6)
        return "not saved: " + TDialogs::LastText()
               + (QApplication::focusWidget() ? " in " + QApplication::focusWidget()->objectName() : QString());
    return QString();
}
} // namespace

class TestDemoResave : public QObject {
    Q_OBJECT
private slots:
    void everyDocumentResavesUnchanged()
    {
        TStartupWindows startup;
        QTemporaryDir dir;
        const QString exe = dir.path() + "/bin/velta";
        const TDemoResult demo = CreateDemoPolyclinic(dir.path() + "/demo", exe); // the demo as scripts/run.sh makes it
        QVERIFY(demo.Documents > 40);
        TAppInfo info(exe + ".ini");
        QVERIFY(CheckLocations(info, startup));
        SetAppInfo(&info);
        TOperatorIdentity nurse;
        QVERIFY(Authenticate(kDemoNurseName, kDemoNursePassword, nurse, info.MainDatabaseFile()));
        info.LoggedIn = true;
        info.UserGID = nurse.UserGID;
        info.WstGID = nurse.WstGID;
        info.HspGID = nurse.HspGID;
        info.UserLevel = nurse.UserLevel;
        {
            TDM dm(info);
            const auto before = Rows(dm.Database());
            int sheets = 0, cards = 0;
            QStringList refused;
            for (int row = 0; row < dm.PersonCount(); ++row) {
                dm.SetPersonRow(row);
                const int prn = dm.CurrentPerson().PersonLID.toInt();
                QSqlQuery q(dm.Database());
                TDatabase::Prepare(q, "select DocLID, DtpGID from Document where PrnLID = :p order by DocLID");
                q.bindValue(":p", prn);
                TDatabase::Exec(q);
                std::vector<std::pair<int, int>> docs;
                while (q.next())
                    docs.push_back({q.value(0).toInt(), q.value(1).toInt()});
                q.finish();
                for (const auto& [doc, kind] : docs) {
                    const QString why =
                        kind == 1 ? Resave<TPrimaryInspectionForm>(prn, doc) : Resave<TScrCardForm>(prn, doc);
                    (kind == 1 ? sheets : cards) += 1;
                    if (!why.isEmpty())
                        refused << QString("%1 %2: %3").arg(kind == 1 ? "sheet" : "card").arg(doc).arg(why);
                }
            }
            QCOMPARE(sheets + cards, demo.Documents);
            // Every one was written again: its stamp is the save's.
            QSqlQuery stamped(dm.Database());
            stamped.prepare("select count(*) from Document where LastUpdate = :now");
            stamped.bindValue(":now", TClock::Now().toString("yyyy-MM-dd hh:mm:ss"));
            TDatabase::Exec(stamped);
            QVERIFY(stamped.next());
            QCOMPARE(stamped.value(0).toInt(), demo.Documents);
            QVERIFY(sheets > 10 && cards > 10);
            QVERIFY2(refused.isEmpty(), qPrintable(refused.join('\n')));
            const auto after = Rows(dm.Database());
            QStringList changed;
            for (const auto& [key, list] : before) {
                const auto it = after.find(key);
                const QStringList now = it == after.end() ? QStringList() : it->second;
                for (int i = 0; i < qMax(list.size(), now.size()); ++i)
                    if (list.value(i) != now.value(i)) {
                        // Only the cells that differ.
                        const QStringList was = list.value(i).split("; "), is = now.value(i).split("; ");
                        QStringList diff;
                        for (int c = 0; c < qMax(was.size(), is.size()); ++c)
                            if (was.value(c) != is.value(c))
                                diff << was.value(c) + " -> " + is.value(c);
                        changed << key + ": " + diff.join(", ");
                    }
            }
            for (const auto& [key, list] : after)
                if (!before.count(key))
                    changed << key + " new";
            QVERIFY2(changed.isEmpty(),
                     qPrintable(QString("%1 rows changed:\n").arg(changed.size()) + changed.mid(0, 20).join('\n')));
        }
        SetAppInfo(nullptr);
    }
};

VELTA_TEST_MAIN(TestDemoResave)
#include "test_demo_resave.moc"
