// Document storage: a sheet and a card go into the database and come back unchanged, an
// update rewrites the row, the diagnosis rows follow the code lists, and every failure
// leaves the database and the object as they were.
#include "FullDocuments.h"
#include "TestSupport.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_Database.h"
#include "data/Unit_DocumentColumns.h"
#include "data/Unit_Schema.h"
#include "documents/Class_PIList.h"
#include "documents/Class_ScriningCard.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

using TestSupport::TWorkstation;

namespace {

// Message of the EAppInfoException a save throws when the Diagnosis table is empty.
const char* const kNoDiagnoses = "Таблица диагнозов пуста. Данные о диагнозах не будут сохранятся!";

// Only declared. Each document kind needs its own specialization, so using any other type fails to
// compile.
template <class Doc> struct TKind;

// Ties the sheet type to its table, its diagnosis table, its full fill text, its column list and
// the four data module calls.
template <> struct TKind<TPIList> {
    static constexpr const char* Table = "PrimaryInspection";
    static constexpr const char* Diag = "PrimDiag";
    static constexpr const char* Full = kFullSheet;
    static const std::vector<TSheetColumn>& Columns() { return SheetColumns(); }
    static void Insert(TDM& dm, TPIList& d) { dm.InsertPrimaryInspection(d); }
    static void Update(TDM& dm, TPIList& d) { dm.UpdatePrimaryInspection(d); }
    static void Load(TDM& dm, TPIList& d) { dm.LoadPrimaryInspection(d); }
    static void Delete(TDM& dm, int id) { dm.DeletePrimaryInspection(id); }
};

// The same ties for the card type.
template <> struct TKind<TScriningCard> {
    static constexpr const char* Table = "ScriningCard";
    static constexpr const char* Diag = "MapDiag";
    static constexpr const char* Full = kFullCard;
    static const std::vector<TCardColumn>& Columns() { return CardColumns(); }
    static void Insert(TDM& dm, TScriningCard& d) { dm.InsertScriningCard(d); }
    static void Update(TDM& dm, TScriningCard& d) { dm.UpdateScriningCard(d); }
    static void Load(TDM& dm, TScriningCard& d) { dm.LoadScriningCard(d); }
    static void Delete(TDM& dm, int id) { dm.DeleteScriningCard(id); }
};

// A NULL value becomes the word "NULL", so a NULL column never compares equal to an empty text.
QString Text(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// A column's value as the document would write it.
template <class Doc> QString Written(const TDocumentColumn<Doc>& c, const Doc& d)
{
    return Text(StoredValue(c, d));
}

// Applies the "Column=value" list through the column table; returns the columns that are
// read back but have no value in the list, so that "fully filled" is checked, not assumed.
template <class Doc> QStringList Fill(Doc& d, const QString& assignments)
{
    // Items are separated by ';', and empty items are skipped, so a trailing ';' does no harm.
    QHash<QString, QString> values;
    for (const QString& item : assignments.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        values.insert(item.section(QLatin1Char('='), 0, 0), item.section(QLatin1Char('='), 1));
    QStringList missing;
    for (const auto& c : TKind<Doc>::Columns()) {
        // Columns without a setter are neither filled nor reported as missing.
        if (!c.set)
            continue;
        if (!values.contains(QLatin1String(c.name)))
            missing << QLatin1String(c.name);
        else
            c.set(d, values.value(QLatin1String(c.name)));
    }
    return missing;
}

template <class Doc> void FillFull(Doc& d, int prnLID = 11)
{
    // An empty list of missing columns proves the fill text sets every settable column. On failure
    // QCOMPARE returns from this helper only.
    QCOMPARE(Fill(d, QLatin1String(TKind<Doc>::Full)), QStringList());
    d.SetPrnLID(prnLID);
    // Code 9 is added both as an automatic and as an expert diagnosis, so the stored rows must
    // keep both. With the type sorted first, they read "1/0", "9/0", "9/1", "12/1".
    d.AddAutoDiagnosis("1");
    d.AddAutoDiagnosis("9");
    d.AddExpertDiagnosis("9");
    d.AddExpertDiagnosis("12");
}

// The members two documents disagree on, by column (plus the parts stored elsewhere).
template <class Doc> QStringList Differences(const Doc& a, const Doc& b)
{
    QStringList diff;
    for (const auto& c : TKind<Doc>::Columns())
        if (Written(c, a) != Written(c, b))
            diff << QString("%1: %2 / %3").arg(QLatin1String(c.name), Written(c, a), Written(c, b));
    // PrnLID and DtpGID are not in the column table, so they are compared on their own.
    if (a.PrnLID() != b.PrnLID() || a.DtpGID() != b.DtpGID())
        diff << "PrnLID/DtpGID";
    // The diagnosis lists are compared as their text form, and both sides are printed when they
    // differ.
    if (a.AutoDiagnoses() != b.AutoDiagnoses() || a.ExpertDiagnoses() != b.ExpertDiagnoses())
        diff << "diagnoses: " + a.AutoDiagnoses() + a.ExpertDiagnoses() + " / " + b.AutoDiagnoses()
                    + b.ExpertDiagnoses();
    return diff;
}

QSqlRecord StoredRow(TWorkstation& ws, const char* table, int docLID)
{
    QSqlQuery q(ws.Db());
    TDatabase::Exec(q, QString("select * from %1 where DocLID = %2").arg(QLatin1String(table)).arg(docLID));
    // When no row has that DocLID, the result is an empty record. Its values are null, so Text
    // turns them into "NULL".
    return q.next() ? q.record() : QSqlRecord();
}

QStringList DiagRows(TWorkstation& ws, const char* table, int docLID)
{
    QSqlQuery q(ws.Db());
    // Sorting by type and then by code puts automatic diagnoses (type 0) before expert ones (type
    // 1). Within a type, codes run in ascending order, as in "9/1" before "12/1".
    TDatabase::Exec(q, QString("select DiagGID, DiagType from %1 where DocLID = %2 order by DiagType, DiagGID")
                           .arg(QLatin1String(table))
                           .arg(docLID));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + "/" + q.value(1).toString();
    return rows;
}

// Everything storage can touch, as text: compared before and after a failed operation.
QString Snapshot(TWorkstation& ws)
{
    QString all;
    // SysTable holds the identifier counter, so a counter left advanced after a failure shows up
    // in the snapshot as well.
    for (const char* t : {"Document", "PrimaryInspection", "ScriningCard", "PrimDiag", "MapDiag", "SysTable"}) {
        QSqlQuery q(ws.Db());
        // The two diagnosis tables are the ones whose names end in "Diag".
        const bool diag = QLatin1String(t).endsWith(QLatin1String("Diag"));
        // The diagnosis tables are sorted by several columns so that their row order is fixed; the
        // other tables are sorted by their first column.
        TDatabase::Exec(q, QString("select * from %1 order by %2").arg(QLatin1String(t), diag ? "2, 3, 1" : "1"));
        // Each table's rows follow its name, so a row that moved from one table to another would
        // change the text.
        all += QLatin1String(t) + ":";
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                all += Text(q.value(i)) + "|";
            all += "\n";
        }
    }
    return all;
}

// The texts of all recorded dialog requests, in the order they were made.
QStringList AskedTexts()
{
    QStringList texts;
    for (const TDialogRequest& r : TDialogs::Asked())
        texts << r.text;
    return texts;
}

// Codes 1 to last become known diagnoses. A code above last is unknown and, as the diagnosisRows
// cases show, is not stored.
void FillDiagnosis(TWorkstation& ws, int last = 18)
{
    for (int i = 1; i <= last; ++i)
        ws.Exec(QString("insert into Diagnosis(DiagGID, DiagName) values(%1, 'Д%1')").arg(i));
}

// A workstation with its Diagnosis table and a logged-in operator.
struct TStore {
    TWorkstation ws;
    std::unique_ptr<TDM> dm;
    TStore()
    {
        FillDiagnosis(ws);
        // Set before the data module is built. TLater changes them later and updates carry the new
        // values, so TDM reads them when it saves.
        ws.Info().WstGID = 3;
        ws.Info().UserGID = 5;
        dm = std::make_unique<TDM>(ws.Info());
    }
};

// A moment later than the fixed one, with another operator; put back by the destructor.
struct TLater {
    TAppInfo& info;
    explicit TLater(TAppInfo& i) : info(i)
    {
        // Moves the clock to a later moment and switches to another workstation and user, so rows
        // written now can be told apart from earlier ones.
        TClock::SetFixed(QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0)));
        info.WstGID = 8;
        info.UserGID = 9;
    }
    ~TLater()
    {
        // Puts back the fixed moment and the 3/5 identities that TStore set up.
        TClock::SetFixed(TestSupport::FixedNow());
        info.WstGID = 3;
        info.UserGID = 5;
    }
};

template <class Doc> void CheckRoundTrip()
{
    TStore s;
    Doc doc;
    FillFull(doc);
    const Doc fresh;
    // Every column except the key must differ from a fresh object. Otherwise a column that storage
    // drops or fails to load would go unnoticed.
    for (const auto& c : TKind<Doc>::Columns())
        QVERIFY2(QLatin1String(c.name) == QLatin1String("DocLID") || Written(c, doc) != Written(c, fresh), c.name);

    TKind<Doc>::Insert(*s.dm, doc);
    // The insert draws the identifier and writes it back into the object.
    QVERIFY(doc.DocLID() > 0);
    const QSqlRecord row = StoredRow(s.ws, TKind<Doc>::Table, doc.DocLID());
    for (const auto& c : TKind<Doc>::Columns())
        QVERIFY2(Text(row.value(QLatin1String(c.name))) == Written(c, doc), c.name);
    // The creation stamp is the fixed test clock, and the identities are those TStore set.
    QCOMPARE(row.value("CrDate").toString(), QString("2026-12-10 10:00:00"));
    QCOMPARE(row.value("WstGID").toInt(), 3);
    QCOMPARE(row.value("UserGID").toInt(), 5);

    Doc loaded;
    // Differences also compares PrnLID, which is set here by hand rather than taken from the load.
    loaded.SetDocLID(doc.DocLID());
    loaded.SetPrnLID(doc.PrnLID());
    TKind<Doc>::Load(*s.dm, loaded);
    QCOMPARE(Differences(loaded, doc), QStringList());
    QCOMPARE(loaded.DocDate(), doc.DocDate());
    QCOMPARE(DiagRows(s.ws, TKind<Doc>::Diag, doc.DocLID()), QStringList({"1/0", "9/0", "9/1", "12/1"}));
    // The Document row is joined into one text: number, date, type, parent, creation stamp,
    // workstation and user.
    QCOMPARE(s.ws.Scalar(QString("select DocNumber || '|' || DocDate || '|' || DtpGID || '|' || PrnLID || '|' || "
                                 "CrDate || '|' || WstGID || '|' || UserGID from Document where DocLID = %1")
                             .arg(doc.DocLID()))
                 .toString(),
             QString("%1|2026-11-03|%2|11|2026-12-10 10:00:00|3|5").arg(doc.DocNumber()).arg(doc.DtpGID()));
}

template <class Doc> void CheckUpdate()
{
    TStore s;
    Doc doc;
    FillFull(doc);
    TKind<Doc>::Insert(*s.dm, doc);
    const QSqlRecord before = StoredRow(s.ws, TKind<Doc>::Table, doc.DocLID());

    // A new document under the same identifier differs in every column but the key.
    Doc other;
    other.SetDocLID(doc.DocLID());
    other.SetPrnLID(doc.PrnLID());
    other.SetDocDate(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    other.AddExpertDiagnosis("15");
    {
        // The update runs at the later moment and with the other identities. TLater puts them back
        // at the end of the block, before the checks.
        TLater later(s.ws.Info());
        TKind<Doc>::Update(*s.dm, other);
    }
    const QSqlRecord after = StoredRow(s.ws, TKind<Doc>::Table, doc.DocLID());
    for (const auto& c : TKind<Doc>::Columns()) {
        QVERIFY2(Text(after.value(QLatin1String(c.name))) == Written(c, other), c.name);
        // Every column except the key must differ from its stored value, which proves the update
        // rewrites the whole row.
        if (QLatin1String(c.name) != QLatin1String("DocLID"))
            QVERIFY2(Text(after.value(QLatin1String(c.name))) != Text(before.value(QLatin1String(c.name))), c.name);
    }
    // The creation stamp stays, while the update stamp and the workstation and user identities
    // take the later values.
    QCOMPARE(after.value("CrDate").toString(), QString("2026-12-10 10:00:00"));
    QCOMPARE(after.value("LastUpdate").toString(), QString("2026-12-11 09:30:00"));
    QCOMPARE(after.value("WstGID").toInt(), 8);
    QCOMPARE(after.value("UserGID").toInt(), 9);
    const QSqlRecord document = StoredRow(s.ws, "Document", doc.DocLID());
    QCOMPARE(document.value("DocDate").toString(), QString("2026-12-01"));
    QVERIFY(document.value("DocNumber").isNull()); // empty text is an empty column
    QCOMPARE(document.value("CrDate").toString(), QString("2026-12-10 10:00:00"));
    QCOMPARE(document.value("LastUpdate").toString(), QString("2026-12-11 09:30:00"));
    QCOMPARE(document.value("UserGID").toInt(), 9);
    // The old rows 1, 9 and 12 are gone, and only the new expert row 15 remains.
    QCOMPARE(DiagRows(s.ws, TKind<Doc>::Diag, doc.DocLID()), QStringList({"15/1"}));
    // The rewritten diagnosis row carries the update stamp too; no other row in that table has it.
    QCOMPARE(s.ws.Scalar(QString("select count(*) from %1 where LastUpdate = '2026-12-11 09:30:00'")
                             .arg(QLatin1String(TKind<Doc>::Diag)))
                 .toInt(),
             1);
}

template <class Doc>
void CheckDiagnoses(const QString& autoCodes, const QString& expertCodes, int diagnosisRows,
                    const QString& removeOnUpdate, const QStringList& expected)
{
    TWorkstation ws;
    FillDiagnosis(ws, diagnosisRows);
    TDM dm(ws.Info());
    Doc doc;
    // Empty parts are skipped, so an empty text adds no diagnosis.
    for (const QString& c : autoCodes.split(',', Qt::SkipEmptyParts))
        doc.AddAutoDiagnosis(c);
    for (const QString& c : expertCodes.split(',', Qt::SkipEmptyParts))
        doc.AddExpertDiagnosis(c);
    TKind<Doc>::Insert(dm, doc);
    // An empty text means the document is only inserted. Otherwise one expert code is removed and
    // the document is saved again.
    if (!removeOnUpdate.isEmpty()) {
        doc.RemoveExpertDiagnosis(removeOnUpdate);
        TKind<Doc>::Update(dm, doc);
    }
    QCOMPARE(DiagRows(ws, TKind<Doc>::Diag, doc.DocLID()), expected);

    Doc loaded;
    loaded.SetDocLID(doc.DocLID());
    TKind<Doc>::Load(dm, loaded);
    QStringList loadedRows;
    // The loaded lists are rebuilt as code/type texts, so the load must return the same codes in
    // the same order as the stored rows.
    for (const QString& c : loaded.AutoDiagnoses().split(',', Qt::SkipEmptyParts))
        loadedRows << c + "/0";
    for (const QString& c : loaded.ExpertDiagnoses().split(',', Qt::SkipEmptyParts))
        loadedRows << c + "/1";
    QCOMPARE(loadedRows, expected);
}

template <class Doc> void CheckEmptyDiagnosisTable(bool update)
{
    TStore s;
    Doc stored;
    FillFull(stored);
    // For the update case a row is stored first, so there is something to update; Diagnosis is
    // emptied only afterwards.
    if (update)
        TKind<Doc>::Insert(*s.dm, stored);
    s.ws.Exec("delete from Diagnosis");
    const QString before = Snapshot(s.ws);
    TDialogs::ClearAsked();

    Doc doc;
    FillFull(doc);
    // In the insert case stored was never saved, so this copies its unsaved identifier.
    doc.SetDocLID(stored.DocLID());
    try {
        // Both insert and update must refuse with the same message, without writing anything.
        update ? TKind<Doc>::Update(*s.dm, doc) : TKind<Doc>::Insert(*s.dm, doc);
        QFAIL("saved without diagnoses");
    } catch (const EAppInfoException& e) {
        QCOMPARE(e.Message(), QString::fromUtf8(kNoDiagnoses));
    }
    QCOMPARE(Snapshot(s.ws), before);
    // A refused insert leaves the object's identifier as it was, so no drawn identifier remains on
    // it.
    QCOMPARE(doc.DocLID(), stored.DocLID());
    if (update)
        QCOMPARE(DiagRows(s.ws, TKind<Doc>::Diag, doc.DocLID()), QStringList({"1/0", "9/0", "9/1", "12/1"}));
    QCOMPARE(AskedTexts(), QStringList()); // the storage shows nothing; the window says it
}

// The enum values also index the `when` array in CheckDatabaseError, so the two orders must stay
// the same.
enum TOperation { opInsert, opUpdate, opDelete };

template <class Doc> void CheckDatabaseError(TOperation op)
{
    TStore s;
    Doc stored;
    FillFull(stored);
    TKind<Doc>::Insert(*s.dm, stored);
    const char* when[] = {"insert", "update", "delete"};
    // The kind's own table is written last by a delete and after Document by the others, so
    // the failure always comes after some rows have been written.
    s.ws.Exec(QString("create trigger fail before %1 on %2 begin select raise(abort, 'сбой записи'); end")
                  .arg(QLatin1String(when[op]), QLatin1String(TKind<Doc>::Table)));
    // Taken after the trigger exists, so the snapshot is the state the failed operation must leave
    // behind.
    const QString before = Snapshot(s.ws);
    TDialogs::ClearAsked();

    Doc doc;
    // Parent 12 and number "X" make any row left written differ from the stored one.
    FillFull(doc, 12);
    doc.SetDocNumber("X");
    if (op == opUpdate)
        doc.SetDocLID(stored.DocLID());
    TLater later(s.ws.Info()); // so that a row left written would show a new stamp
    try {
        if (op == opInsert)
            TKind<Doc>::Insert(*s.dm, doc);
        else if (op == opUpdate)
            TKind<Doc>::Update(*s.dm, doc);
        else
            TKind<Doc>::Delete(*s.dm, stored.DocLID());
        QFAIL("the statement did not fail");
    } catch (const EDatabaseError& e) {
        // The error carries the trigger's own text.
        QVERIFY2(e.Message().contains(QString::fromUtf8("сбой записи")), qPrintable(e.Message()));
    }
    QCOMPARE(Snapshot(s.ws), before);
    QCOMPARE(AskedTexts(), QStringList()); // the storage shows nothing; the window says it

    if (op == opInsert) {
        // The identifier drawn for the failed save was taken back, by the database and by
        // the object, so the next save inserts again and gets that same identifier.
        QCOMPARE(doc.DocLID(), 0);
        // Once the trigger is dropped, the same object can be saved again.
        s.ws.Exec("drop trigger fail");
        TKind<Doc>::Insert(*s.dm, doc);
        // Traced: stored got N, the failed insert drew N+1 and gave it back, so this insert gets
        // N+1 again.
        QCOMPARE(doc.DocLID(), stored.DocLID() + 1);
        // The counter holds the next free identifier, one past the last one given out: N+2 in the
        // trace above.
        QCOMPARE(s.ws.Scalar("select AutoIncVal from SysTable where TableName = 'document'").toInt(), doc.DocLID() + 1);
    }
}

// A stored value the setter refuses, in a late column so that most of the row was read.
template <class Doc>
void CheckOutOfRangeLoad(const char* column, const char* value, const std::function<void(Doc&)>& refused)
{
    TStore s;
    Doc first, second;
    FillFull(first);
    TKind<Doc>::Insert(*s.dm, first);
    FillFull(second, 12);
    TKind<Doc>::Insert(*s.dm, second);
    // Writes the raw value straight into the row, bypassing the setter that would refuse it.
    s.ws.Exec(QString("update %1 set %2 = %3 where DocLID = %4")
                  .arg(QLatin1String(TKind<Doc>::Table), QLatin1String(column), QLatin1String(value))
                  .arg(second.DocLID()));
    QString expected;
    try {
        Doc probe;
        // The setter's own refusal provides the expected message. It must not be empty, or the
        // comparison below would prove nothing.
        refused(probe);
    } catch (const AppException& e) {
        expected = e.Message();
    }
    QVERIFY(!expected.isEmpty());

    // The window's object, reused: it held the first document before.
    Doc doc;
    doc.SetDocLID(first.DocLID());
    TKind<Doc>::Load(*s.dm, doc);
    int notified = 0;
    // Counts change notifications, so the test can see that the object tells its window about the
    // reset.
    doc.SetOnChange([&notified] { ++notified; });
    doc.Init();
    doc.SetDocLID(second.DocLID());
    doc.SetPrnLID(12);
    // Reset so that only notifications raised during the failing load are counted.
    notified = 0;
    try {
        TKind<Doc>::Load(*s.dm, doc);
        QFAIL("loaded a value out of range");
    } catch (const AppException& e) {
        QCOMPARE(e.Message(), expected);
    }
    // The failed load must not leave the object stuck in its updating state.
    QVERIFY(!doc.IsUpdating());
    QVERIFY(notified > 0);
    Doc fresh;
    fresh.SetDocLID(second.DocLID());
    fresh.SetPrnLID(12);
    // After the failure the object equals a fresh one with the same key and parent. Neither the
    // first document's values nor the columns read before the bad one remain.
    QCOMPARE(Differences(doc, fresh), QStringList());
    QCOMPARE(doc.DocDate(), fresh.DocDate());
}

// The shared data column for tests that run once for the sheet and once for the card.
void KindRows()
{
    QTest::addColumn<bool>("sheet");
    QTest::newRow("sheet") << true;
    QTest::newRow("card") << false;
}

} // namespace

class TestStorage : public QObject {
    Q_OBJECT
private slots:
    void init() { TDialogs::ClearAsked(); }

    void roundTripKeepsEveryMember_data() { KindRows(); }
    void roundTripKeepsEveryMember()
    {
        QFETCH(bool, sheet);
        // true selects the sheet type, false the card type.
        sheet ? CheckRoundTrip<TPIList>() : CheckRoundTrip<TScriningCard>();
    }

    void updateRewritesEveryColumnButKeyAndCreation_data() { KindRows(); }
    void updateRewritesEveryColumnButKeyAndCreation()
    {
        QFETCH(bool, sheet);
        sheet ? CheckUpdate<TPIList>() : CheckUpdate<TScriningCard>();
    }

    void diagnosisRows_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QString>("autoCodes");
        QTest::addColumn<QString>("expertCodes");
        QTest::addColumn<int>("diagnosisRows");
        QTest::addColumn<QString>("removeOnUpdate");
        QTest::addColumn<QStringList>("expected");
        for (bool sheet : {true, false}) {
            const char* kind = sheet ? "sheet" : "card";
            QTest::addRow("%s: only codes of Diagnosis", kind)
                << sheet << "1,5,99"
                << "11,40" << 18 << "" << QStringList({"1/0", "5/0", "11/1"});
            // With only codes 1 to 4 in Diagnosis, code 5 is dropped.
            QTest::addRow("%s: only codes 1-4 known", kind) << sheet << "1,5"
                                                            << "" << 4 << "" << QStringList({"1/0"});
            QTest::addRow("%s: one code of both types", kind) << sheet << "9"
                                                              << "9" << 18 << "" << QStringList({"9/0", "9/1"});
            QTest::addRow("%s: expert code removed on update", kind)
                << sheet << "2"
                << "9,11" << 18 << "9" << QStringList({"2/0", "11/1"});
            // With no codes given but Diagnosis filled, the save succeeds and stores no rows; the
            // empty-table refusal applies only when Diagnosis itself is empty.
            QTest::addRow("%s: no diagnoses", kind) << sheet << ""
                                                    << "" << 18 << "" << QStringList();
        }
    }
    void diagnosisRows()
    {
        QFETCH(bool, sheet);
        QFETCH(QString, autoCodes);
        QFETCH(QString, expertCodes);
        QFETCH(int, diagnosisRows);
        QFETCH(QString, removeOnUpdate);
        QFETCH(QStringList, expected);
        if (sheet)
            CheckDiagnoses<TPIList>(autoCodes, expertCodes, diagnosisRows, removeOnUpdate, expected);
        else
            CheckDiagnoses<TScriningCard>(autoCodes, expertCodes, diagnosisRows, removeOnUpdate, expected);
    }

    void valuesWrittenDifferently()
    {
        TStore s;
        TPIList sheet;
        // A preparation identifier of -1 is stored as NULL, and the dose and frequency set with it
        // are stored as 0.
        sheet.SetMprGID1(-1);
        sheet.SetMprDose1(5);
        sheet.SetMprFreq1(2);
        s.dm->InsertPrimaryInspection(sheet);
        QSqlRecord row = StoredRow(s.ws, "PrimaryInspection", sheet.DocLID());
        QVERIFY(row.value("MprGID1").isNull());
        QCOMPARE(row.value("MprDose1").toDouble(), 0.0);
        QCOMPARE(row.value("MprFreq1").toInt(), 0);
        TPIList loadedSheet;
        loadedSheet.SetDocLID(sheet.DocLID());
        s.dm->LoadPrimaryInspection(loadedSheet);
        // On load, the NULL comes back as -1, and the dose as 0.
        QCOMPARE(loadedSheet.MprGID1(), -1);
        QCOMPARE(loadedSheet.MprDose1(), 0.0);

        TScriningCard card;
        card.SetPrep1GID(7);
        card.SetPrep2GID(9);
        card.SetPrep1Dose(5);
        card.SetPrep2Day(2);
        card.SetAD1Hi(150);
        card.SetAD2Hi(141);
        card.SetRost(175);
        card.SetMassa(80);
        card.SetFamilyStatus(65538); // a 16-bit column keeps the low 16 bits
        s.dm->InsertScriningCard(card);
        row = StoredRow(s.ws, "ScriningCard", card.DocLID());
        QVERIFY(row.value("Prep1GID").isNull());
        QVERIFY(row.value("Prep2GID").isNull());
        QCOMPARE(row.value("Prep1Dose").toDouble(), 0.0);
        QCOMPARE(row.value("Prep2Day").toInt(), 0);
        QVERIFY(row.value("PostLID").isNull());
        // Traced: 65538 is 65536 + 2, and keeping the low 16 bits leaves 2.
        QCOMPARE(row.value("FamilyStatus").toInt(), 2);
        // Derived when written.
        QCOMPARE(row.value("IndexKetle").toDouble(), 26.1);
        // Traced: (150 + 141) / 2 is 145.5, stored as 145. With no low pressures set, their
        // average is 0.
        QCOMPARE(row.value("ADSredHi").toInt(), 145);
        QCOMPARE(row.value("ADSredLow").toInt(), 0);
        TScriningCard loadedCard;
        loadedCard.SetDocLID(card.DocLID());
        s.dm->LoadScriningCard(loadedCard);
        // A NULL PostLID loads as -1, and a NULL preparation as an empty optional.
        QCOMPARE(loadedCard.PostLID(), -1);
        QVERIFY(!loadedCard.Prep1GID().has_value());
        QCOMPARE(loadedCard.Prep1Dose(), 0.0);
    }

    void identifierDrawnInTheTransaction()
    {
        TStore s;
        // Seeds the counter at 40, so the first document draws 40 and leaves 41 behind.
        s.ws.Exec("insert into SysTable values('document', 40)");
        TScriningCard card;
        s.dm->InsertScriningCard(card);
        QCOMPARE(card.DocLID(), 40);
        QCOMPARE(s.ws.Scalar("select AutoIncVal from SysTable").toInt(), 41);
    }

    void emptyDiagnosisTable_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("update");
        for (bool sheet : {true, false})
            for (bool update : {false, true})
                QTest::addRow("%s %s", sheet ? "sheet" : "card", update ? "update" : "insert") << sheet << update;
    }
    void emptyDiagnosisTable()
    {
        QFETCH(bool, sheet);
        QFETCH(bool, update);
        sheet ? CheckEmptyDiagnosisTable<TPIList>(update) : CheckEmptyDiagnosisTable<TScriningCard>(update);
    }

    void databaseErrorTakesEverythingBack_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<int>("op");
        for (bool sheet : {true, false})
            for (int op : {opInsert, opUpdate, opDelete})
                QTest::addRow("%s %s", sheet ? "sheet" : "card",
                              op == opInsert   ? "insert"
                              : op == opUpdate ? "update"
                                               : "delete")
                    << sheet << op;
    }
    void databaseErrorTakesEverythingBack()
    {
        QFETCH(bool, sheet);
        QFETCH(int, op);
        if (sheet)
            CheckDatabaseError<TPIList>(TOperation(op));
        else
            CheckDatabaseError<TScriningCard>(TOperation(op));
    }

    void deleteRemovesAllThreeRows()
    {
        TStore s;
        TScriningCard card;
        FillFull(card);
        s.dm->InsertScriningCard(card);
        s.dm->DeleteScriningCard(card.DocLID());
        // Deleting an identifier that no longer exists is not an error.
        s.dm->DeleteScriningCard(card.DocLID()); // nothing left: no error
        // The Document row, the card row and its diagnosis rows are all gone.
        QCOMPARE(s.ws.Scalar("select (select count(*) from Document) + (select count(*) from ScriningCard) + "
                             "(select count(*) from MapDiag)")
                     .toInt(),
                 0);
    }

    // Inside a transaction the caller holds, a failed save takes back its own rows only and
    // leaves the caller's transaction open.
    void failedSaveInsideCallersTransaction()
    {
        TStore s;
        // Only the card's insert fails; the sheet saves normally inside the same transaction.
        s.ws.Exec("create trigger fail before insert on ScriningCard begin select raise(abort, 'сбой'); end");
        QSqlDatabase& db = s.dm->Database();
        TDatabase::Transaction(db);
        TPIList sheet;
        s.dm->InsertPrimaryInspection(sheet);
        TScriningCard card;
        // The failed card save must undo only its own rows.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, s.dm->InsertScriningCard(card));
        // The commit works only because the caller's transaction is still open.
        TDatabase::Commit(db);
        // Document holds a single row, with DtpGID 1, which is the sheet's; the card's Document
        // row was taken back.
        QCOMPARE(s.ws.Scalar("select group_concat(DtpGID) from Document").toString(), QString("1"));
        QCOMPARE(s.ws.Scalar("select count(*) from PrimaryInspection").toInt(), 1);
    }

    void outOfRangeValueStopsTheLoad_data() { KindRows(); }
    void outOfRangeValueStopsTheLoad()
    {
        QFETCH(bool, sheet);
        if (sheet)
            CheckOutOfRangeLoad<TPIList>("AlsBlChol", "20", [](TPIList& d) { d.SetAlsBlChol(20); });
        else
            CheckOutOfRangeLoad<TScriningCard>("Puls", "300", [](TScriningCard& d) { d.SetPuls(300); });
    }

    // A card reused for another document takes a systolic pressure below the diastolic one
    // it held before.
    void loadIntoReusedCard()
    {
        TStore s;
        TScriningCard high, low;
        FillFull(high);
        s.dm->InsertScriningCard(high);
        // The stored high-pressure card's diastolic value is above 90; the test relies on this
        // when loading into the reused object.
        low.SetAD1Hi(90);
        low.SetAD1Low(60);
        s.dm->InsertScriningCard(low);
        TScriningCard doc;
        doc.SetDocLID(high.DocLID());
        s.dm->LoadScriningCard(doc);
        // Init runs between the two loads, as it does when the window's object is reused.
        doc.Init();
        doc.SetDocLID(low.DocLID());
        s.dm->LoadScriningCard(doc);
        // The load takes both pressures even though the object held a larger diastolic value from
        // the previous document.
        QCOMPARE(doc.AD1Hi(), 90);
        QCOMPARE(doc.AD1Low(), 60);
        // The dose from the first document does not carry over; the second one never set it.
        QCOMPARE(doc.Prep1Dose(), 0.0);
    }
};

VELTA_TEST_MAIN(TestStorage)
#include "test_storage.moc"
