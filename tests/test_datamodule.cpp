// The data module: patient list order, details of the current patient, document lists,
// identifiers, indexes and the code-page mark of registry files.
#include "TestSupport.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_Database.h"
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <algorithm>
#include <tuple>

using TestSupport::TWorkstation;

namespace {
// Seeds four persons and three documents, each shaped for one case. PrnLID 1 has the full chain of
// address, street, city, region, registration area with its hospital, and post. PrnLID 2 has an
// address whose CityLID 99 has no City row. PrnLID 3 and 4 have no address. All three documents
// belong to PrnLID 1: documents 1 and 2 share the fourth value 1 and end up in sqlList, while
// document 7 has 2 there and ends up in sqlCard.
void Fixture(TWorkstation& ws)
{
    const char* rows[] = {
        "insert into Region(RegGID, RegName) values(1, 'ЛЕНИНСКИЙ РАЙОН')",
        "insert into City(CityLID, CityName, CitySoato, RegGID) values(1, 'ГРОДНО', '123', 1)",
        "insert into Street(StrLID, StrName, CityLID) values(1, 'УЛ. СОВЕТСКАЯ', 1)",
        "insert into Address(AdrLID, AdrHousNum, AdrRoomNum, CityLID, StrLID) values(1, '12', '5', 1, 1)",
        "insert into Address(AdrLID, AdrHousNum, CityLID) values(2, '7', 99)",
        "insert into Hospital(HspGID, MU) values(4, 'ПОЛИКЛИНИКА №4')",
        "insert into RegistrationArea(AreaLID, AreaCode, HspGID) values(1, '15', 4)",
        "insert into Post(PosLID, PosName) values(1, 'ВРАЧ')",
        // Names upper-cased, as every writer stores them; namesakes ordered by name.
        "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, AdrLID, AreaLID, PosLID) values(1, 'ПЕТРОВ', 'ИВАН', "
        "'А', 1, 1, 1)",
        "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, AdrLID) values(2, 'АБРАМОВ', 'ПЁТР', 'Б', 2)",
        "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch) values(3, 'ПЕТРОВ', 'АНТОН', 'В')",
        "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch) values(4, 'ЯКОВЛЕВ', 'ИВАН', 'Г')",
        "insert into Document values(1, '2026-01-01', '1', 1, 1, '2026-01-01 10:00:00', '2026-01-05 10:00:00', 1, 1)",
        "insert into Document values(2, '2026-02-01', '2', 1, 1, '2026-02-01 10:00:00', '2026-02-01 10:00:00', 1, 1)",
        "insert into Document values(7, '2026-03-01', '3', 2, 1, '2026-03-01 10:00:00', '2026-03-01 10:00:00', 1, 1)",
    };
    for (const char* sql : rows)
        ws.Exec(QString::fromUtf8(sql));
}

// Reads one column of every row as an integer, in the model's current order, so comparing it with
// a list checks both the set of keys and their sorting.
QList<int> Column(QAbstractItemModel* m, int col)
{
    QList<int> v;
    for (int r = 0; r < m->rowCount(); ++r)
        v << m->index(r, col).data().toInt();
    return v;
}
} // namespace

class TestDataModule : public QObject {
    Q_OBJECT
private slots:
    void patientListAndDetails()
    {
        TWorkstation ws;
        Fixture(ws);
        // Set before the module is built. With it the person list is already open when the
        // constructor returns, which the next check relies on; emptyRegisterStillNotifies covers
        // the logged-out case.
        ws.Info().LoggedIn = true;
        TDM dm(ws.Info());
        QVERIFY(dm.PersonsOpen());
        // Ordered by surname, then by first name: PrnLID 2 first, then the two namesakes 3 and 1
        // ordered by their first names, then 4.
        QCOMPARE(Column(dm.sqlPerson(), 0), QList<int>({2, 3, 1, 4}));
        QCOMPARE(dm.PersonCount(), 4);
        // Opening the list makes its first row current.
        QCOMPARE(dm.PersonRow(), 0);

        // The spy is attached after construction, so the count below covers only the one
        // SetPersonRow call.
        QSignalSpy changed(&dm, &TDM::PersonChanged);
        dm.SetPersonRow(2); // Петров Иван: everything found
        QCOMPARE(changed.count(), 1);
        // Details holds the lookups for the current person, filled when the row changes; the
        // reference is read again after each later row change.
        const TPersonDetails& d = dm.Details();
        QCOMPARE(dm.CurrentPerson().SurName.toString(), QString("ПЕТРОВ"));
        QCOMPARE(d.House.toString(), QString("12"));
        QCOMPARE(d.Flat.toString(), QString("5"));
        QCOMPARE(d.City.toString(), QString("ГРОДНО"));
        QCOMPARE(d.RegName.toString(), QString("ЛЕНИНСКИЙ РАЙОН"));
        QCOMPARE(d.Street.toString(), QString("УЛ. СОВЕТСКАЯ"));
        QCOMPARE(d.AreaCode.toString(), QString("15"));
        QCOMPARE(d.LpuName.toString(), QString("ПОЛИКЛИНИКА №4"));
        QCOMPARE(d.JobName.toString(), QString("ВРАЧ"));
        // Newest change first.
        QCOMPARE(Column(dm.sqlList(), 0), QList<int>({2, 1}));
        // Document 7 is the only one with 2 in its fourth value and the only row of sqlCard.
        // sqlList above holds 2 before 1 because document 2's last-change stamp is the later one.
        QCOMPARE(Column(dm.sqlCard(), 0), QList<int>({7}));

        // An address whose settlement is unknown: nothing of the previous patient stays.
        dm.SetPersonRow(0);
        // Row 0 is PrnLID 2. The house number comes from its own address row, while city, region,
        // street and hospital are null rather than left over from PrnLID 1. It also has no
        // documents.
        QCOMPARE(dm.Details().House.toString(), QString("7"));
        QVERIFY(dm.Details().City.isNull());
        QVERIFY(dm.Details().RegName.isNull());
        QVERIFY(dm.Details().Street.isNull());
        QVERIFY(dm.Details().LpuName.isNull());
        QCOMPARE(dm.sqlList()->rowCount(), 0);

        // Back to the fully filled PrnLID 1 first, so the row without any address (PrnLID 3) has
        // to clear every field it cannot find.
        dm.SetPersonRow(2);
        dm.SetPersonRow(1); // no address at all
        QVERIFY(dm.Details().House.isNull());
        QVERIFY(dm.Details().RegName.isNull());
        QVERIFY(dm.Details().JobName.isNull());
    }

    // Fills 700 persons and checks two things: the list, read row by row, stays sorted, and
    // LocatePerson finds the first surname with a given prefix, whatever its case, near the start,
    // middle and end of the list.
    void locateAcrossPages()
    {
        TWorkstation ws;
        QSqlDatabase db = ws.Db();
        // One transaction around the 700 inserts; each Exec reuses the prepared statement with
        // freshly bound values.
        TDatabase::Transaction(db);
        QSqlQuery ins(db);
        TDatabase::Prepare(ins, "insert into Person(PrnLID, PrnSurName, PrnName) values(?, ?, ?)");
        const QString letters = QString::fromUtf8("абвгдежзиклмнопрстуфхцчшэюя");
        for (int i = 1; i <= 700; ++i) {
            QString sn;
            // Builds a four-letter surname from the base-27 digits of i * 7919 (27 is the length
            // of letters), lowest digit first. For i = 1, 7919 gives remainders 8, 23, 10 and 0,
            // so the result is 'ишла', stored as 'ИШЛА'.
            for (int k = 0, v = i * 7919; k < 4; ++k, v /= letters.size())
                sn += letters[v % letters.size()];
            // Upper-cased as every writer stores them; several namesakes across page boundaries.
            ins.addBindValue(i);
            ins.addBindValue(sn.toUpper());
            // The first name is null on every seventh row and one of five digits otherwise, so
            // namesakes are ordered by a name that can be null.
            ins.addBindValue(i % 7 == 0 ? QString() : QString::number(i % 5));
            TDatabase::Exec(ins);
        }
        TDatabase::Commit(db);
        ws.Info().LoggedIn = true;
        TDM dm(ws.Info());
        QCOMPARE(dm.sqlPerson()->rowCount(), 700);
        // The list's order, read page by page, equals a plain sort of the register.
        QStringList listed;
        for (int r = 0; r < 700; ++r)
            listed << dm.sqlPerson()->Value(r, 1).toString().toUpper();
        QStringList sorted = listed;
        // std::sort compares QStrings by UTF-16 code unit, so this is the plain order the list
        // must match.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(listed, sorted);
        for (const int r : {0, 255, 256, 511, 699}) {
            // Typed in lower case, or with a capital first letter: found all the same.
            QString prefix = dm.sqlPerson()->Value(r, 1).toString().left(3).toLower();
            if (r % 2)
                prefix[0] = prefix[0].toUpper();
            QVERIFY(dm.LocatePerson(prefix));
            QVERIFY(dm.PersonRow() <= r);
            QVERIFY(dm.CurrentPerson().SurName.toString().startsWith(prefix, Qt::CaseInsensitive));
            // The row just before the located one must not match, so LocatePerson has to stop at
            // the first match rather than at any match.
            if (dm.PersonRow() > 0)
                QVERIFY(
                    !dm.sqlPerson()->Value(dm.PersonRow() - 1, 1).toString().startsWith(prefix, Qt::CaseInsensitive));
        }
        // щ is not among the letters, so no surname begins with it and the search fails.
        QVERIFY(!dm.LocatePerson(QString::fromUtf8("щщщщ")));
    }

    // With LoggedIn false the constructor leaves the list closed. OpenPersons must then emit
    // PersonsOpening and PersonChanged once each even with no person, leave no current row (-1)
    // and an empty document list. ReopenPersons must then pick up a row added afterwards and make
    // it current.
    void emptyRegisterStillNotifies()
    {
        TWorkstation ws;
        ws.Info().LoggedIn = false;
        TDM dm(ws.Info());
        QVERIFY(!dm.PersonsOpen());
        QSignalSpy opening(&dm, &TDM::PersonsOpening);
        QSignalSpy changed(&dm, &TDM::PersonChanged);
        dm.OpenPersons();
        QCOMPARE(opening.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dm.PersonRow(), -1);
        QCOMPARE(dm.sqlList()->rowCount(), 0);
        ws.Exec("insert into Person(PrnLID, PrnSurName) values(1, 'НОВИКОВ')");
        dm.ReopenPersons();
        QCOMPARE(dm.PersonCount(), 1);
        QCOMPARE(dm.CurrentPerson().SurName.toString(), QString("НОВИКОВ"));
    }

    // GetNextID hands out the value of the SysTable counter row, keyed by the table name as
    // passed, and stores that value plus one. Without a counter row it starts from the largest
    // value in the named column plus one, or 1 for an empty table.
    void nextIdentifier()
    {
        TWorkstation ws;
        TDM dm(ws.Info());
        // No counter row and an empty table: 1, and 2 stored.
        QCOMPARE(dm.GetNextID("document", "doclid"), 1);
        QCOMPARE(ws.Scalar("select AutoIncVal from SysTable where TableName = 'document'").toInt(), 2);
        // A counter row: its value, advanced by one.
        QCOMPARE(dm.GetNextID("document", "doclid"), 2);
        QCOMPARE(ws.Scalar("select AutoIncVal from SysTable where TableName = 'document'").toInt(), 3);
        // No counter row, documents 1 to 7: 8, and 9 stored.
        ws.Exec("delete from SysTable");
        for (int i = 1; i <= 7; ++i)
            ws.Exec(QString("insert into Document(DocLID) values(%1)").arg(i));
        QCOMPARE(dm.GetNextID("document", "doclid"), 8);
        QCOMPARE(ws.Scalar("select AutoIncVal from SysTable where TableName = 'document'").toInt(), 9);
        // A table name carrying a statement separator is refused with an exception.
        QVERIFY_THROWS_EXCEPTION(std::exception, dm.GetNextID("document; drop table Person", "doclid"));
    }

    // EnsureIndex creates an index only when no existing one already covers the same columns, and
    // it passes over a column the table lacks. The module's connection also turns an index naming
    // UNOCASE into a plain one.
    void indexesAreMadeOnce()
    {
        TWorkstation ws;
        // An index of the older layout: the data module's connection makes it a plain one.
        ws.Exec("create index my_sn on Person(PrnSurName collate UNOCASE)");
        {
            TDM dm(ws.Info());
            // Not created: my_sn already indexes PrnSurName.
            dm.EnsureIndex("Person", "idx_sn2", "PrnSurName", ixCaseInsensitive);
            dm.EnsureIndex("Person", "idx_paspor", "paspor", ixCaseInsensitive);
            // Not created: idx_paspor, made one line above, covers the same column.
            dm.EnsureIndex("Person", "idx_paspor_again", "paspor", ixCaseInsensitive);
            // Columns separated by ';' give one index over both.
            dm.EnsureIndex("RegistrationArea", "idx_AreaCodeHspGID", "AreaCode;HspGID", ixCaseInsensitive);
            dm.EnsureIndex("Person", "idx_bad", "NoSuchColumn", ixCaseInsensitive); // ignored
            // Every index is a plain one: the same columns without the case rule are served too.
            dm.EnsureIndex("Person", "idx_sn_cs", "PrnSurName", 0);
        }
        QSqlQuery q(ws.Db());
        // Indexes SQLite builds itself for keys have no sql text, so the filter keeps only those
        // created by statements.
        TDatabase::Exec(q, "select name from sqlite_master where type = 'index' and tbl_name in ('Person', "
                           "'RegistrationArea') and sql is not null order by name");
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, QStringList({"Person_PrnDate", "idx_AreaCodeHspGID", "idx_nm", "idx_otch", "idx_paspor",
                                     "idx_person_order", "my_sn"}));
        // Nothing stored names the program's collation; statements may still use it.
        QCOMPARE(ws.Scalar("select count(*) from sqlite_master where sql like '%unocase%'").toInt(), 0);
        ws.Exec("insert into Person(PrnLID, PrnSurName) values(1, 'Иванов')");
        // The lower-case insert matches an upper-case literal under UNOCASE, so the collation is
        // still registered on the connection.
        QCOMPARE(ws.Scalar("select count(*) from Person where PrnSurName = 'ИВАНОВ' collate UNOCASE").toInt(), 1);
        // SQLite's built-in upper() folds only ASCII, so this Cyrillic result shows the connection
        // supplies its own.
        QCOMPARE(ws.Scalar("select upper('ёж')").toString(), QString("ЁЖ"));
    }

    // The case-blind order agrees with comparing the upper-cased texts, in the register's
    // alphabet and beyond it (special casing, other planes, a difference after the first letter).
    void caseBlindOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        const char* pairs[][2] = {{"иванов", "ИВАНОВ"},
                                  {"Ёлкин", "ежов"},
                                  {"ЯКОВЛЕВ", "яковлева"},
                                  {"smith", "Smyth"},
                                  {"o'neil", "ONEIL"},
                                  {"і", "Ї"},
                                  {"straße", "STRASSE"},
                                  {"strasse", "straßf"},
                                  {"ПЕТРОВ😀", "петров😁"},
                                  {"", "а"},
                                  {"ǆ", "ǅ"},
                                  {"Щ1", "щ2"}};
        // Each data row is named after its first text.
        for (const auto& p : pairs)
            QTest::newRow(p[0]) << QString::fromUtf8(p[0]) << QString::fromUtf8(p[1]);
    }
    void caseBlindOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        TWorkstation ws;
        const auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
        // The expected sign comes from comparing the upper-cased texts by code unit.
        // QString::toUpper applies special casing, so 'straße' becomes 'STRASSE' and that pair is
        // expected to be equal.
        const int expected = sign(QString::compare(a.toUpper(), b.toUpper(), Qt::CaseSensitive));
        // Each pair is checked in both orders, so the collation must give the opposite sign when
        // its arguments swap.
        for (const auto& [x, y, want] : {std::tuple(a, b, expected), std::tuple(b, a, -expected)}) {
            QSqlQuery q(ws.Db());
            TDatabase::Prepare(q, "select case when ? < ? collate UNOCASE then -1 when ? = ? collate UNOCASE then 0 "
                                  "else 1 end");
            // Placeholders alternate x, y, x, y: the first two feed the less-than test, the last
            // two the equality test.
            for (int i = 0; i < 4; ++i)
                q.bindValue(i, i % 2 ? y : x);
            TDatabase::Exec(q);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), want);
        }
    }

    // SetCodePageMark takes a file name inside the poly folder and rewrites byte 29 of its header
    // to 0x26, the value the demo's registry files carry, without changing the file's length.
    void codePageMark()
    {
        TWorkstation ws;
        TDM dm(ws.Info());
        const QString path = ws.PolyFolder() + "PASPOR.DBF";
        QByteArray header(64, '\0');
        header[29] = 0x57;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(header);
        }
        dm.SetCodePageMark("PASPOR.DBF");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        QCOMPARE(after.size(), 64);
        QCOMPARE(quint8(after[29]), quint8(0x26));
        f.close();

        // Read-only: left as it is, silently.
        header[29] = 0x57;
        // The file is recreated so the second call starts from the original byte again.
        QFile::remove(path);
        {
            QFile g(path);
            QVERIFY(g.open(QIODevice::WriteOnly));
            g.write(header);
        }
        // Read access only: SetCodePageMark must neither throw nor change the byte, and a file
        // that does not exist is passed over the same way.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
        dm.SetCodePageMark("PASPOR.DBF");
        dm.SetCodePageMark("MISSING.DBF");
        // f was closed above, so it can be opened again on the same path.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(quint8(f.readAll()[29]), quint8(0x57));
    }
};

VELTA_TEST_MAIN(TestDataModule)
#include "test_datamodule.moc"
