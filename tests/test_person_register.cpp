// Patients registered by hand over a real workstation database: the register's rules, the
// address and street rows a save makes, duplicates, the CSV list of velta-admin (also as a
// hostile file), the export of such rows, and the patient's summary as a PDF read back.
#include "ExchangeTestSupport.h"
#include "TestSupport.h"
#include "base/Unit_Clock.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "data/Unit_PatientCsvImport.h"
#include "data/Unit_PatientHistory.h"
#include "data/Unit_PersonRegister.h"
#include "exchange/Unit_AdminExchange.h"
#include "reports/Unit_PatientSummary.h"
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

using namespace TestSupport;
using namespace ExchangeTest;

namespace {
// Seeds the reference tables so that each rule has something to trip on. Cities 2 and 3 share the
// name ЛИДА, so a lookup by name is ambiguous. Street 2 belongs to city 4, not city 1. Area 2
// belongs to hospital 2, not hospital 1. Persons 1 and 2 share address 9. Person 1 holds registry
// number 5001. Workstation 42 and operator 7 are the ids the register is built with below.
void Books(TWorkstation& ws)
{
    for (const char* sql : {
             "insert into Hospital(HspGID, MU) values(1, 'ПОЛИКЛИНИКА №1')",
             "insert into Workstation(WstGID, WstName, HspGID) values(42, 'Кабинет 3', 1)",
             "insert into Operator(WstGID, UserGID, UserName, UserLevel) values(42, 7, 'ADMIN', 1)",
             "insert into City(CityLID, CityName) values(1, 'ГРОДНО')",
             "insert into City(CityLID, CityName) values(2, 'ЛИДА')",
             "insert into City(CityLID, CityName) values(3, 'ЛИДА')",
             "insert into City(CityLID, CityName) values(4, 'ЩУЧИН')",
             "insert into Street(StrLID, StrName, CityLID) values(1, 'УЛ. СОВЕТСКАЯ', 1)",
             "insert into Street(StrLID, StrName, CityLID) values(2, 'УЛ. ЛЕНИНА', 4)",
             "insert into RegistrationArea(AreaLID, AreaCode, HspGID) values(1, '15', 1)",
             "insert into RegistrationArea(AreaLID, AreaCode, HspGID) values(2, '16', 2)",
             "insert into Post(PosLID, PosName) values(1, 'ВРАЧ')",
             "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, PrnSex, PrnDate, paspor, AdrLID) "
             "values(1, 'ПЕТРОВА', 'АННА', 'ИВАНОВНА', 0, '1960-05-01', '5001', 9)",
             "insert into Person(PrnLID, PrnSurName, PrnName, PrnSex, PrnDate, AdrLID) "
             "values(2, 'ПЕТРОВ', 'ИВАН', 1, '1958-01-01', 9)",
             "insert into Address(AdrLID, AdrHousNum, CityLID, StrLID) values(9, '1', 1, 1)",
         })
        ws.Exec(QString::fromUtf8(sql));
}

// A patient who breaks no rule, but typed loosely: padded and lower-case surname, lower-case name,
// house «12а». insertAndUpdateWriteTheirRows shows the result: stored as СИДОРОВ, ОЛЕГ and 12А.
// Paspor is left empty and is stored as NULL.
TPersonInput Valid()
{
    TPersonInput in;
    in.SurName = " сидоров ";
    in.Name = "олег";
    in.SecName = "ПАВЛОВИЧ";
    in.Sex = 1;
    in.Birthday = QDate(1970, 3, 8);
    in.CityLID = 1;
    in.StrLID = 1;
    in.House = "12а";
    in.Flat = "5";
    in.Phone = "+375 29 1234567";
    in.AreaLID = 1;
    in.PosLID = 1;
    return in;
}

// Truncate lets a test write the same path twice, as csvRefusalsLeaveTheRegisterAlone does,
// without old bytes outliving the new content.
void WriteText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs pdftotext with -layout and "-" as output, so the text comes back on stdout with each
// printed line kept in order. If the process does not finish within 30 s, or cannot start at all,
// the result is an empty string. Every later contains() check then fails.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class TestPersonRegister : public QObject {
    Q_OBJECT
private slots:
    // A fixed clock makes the LastUpdate stamps exact and gives the "born tomorrow" row a definite
    // tomorrow.
    void init() { TClock::SetFixed(FixedNow()); }

    // Each broken rule names its field; a valid patient breaks none.
    void rules_data()
    {
        // Each row names a breach code, which rules() turns into one change to Valid(), and the
        // field expected on the first reported problem. An empty field means no problem at all.
        QTest::addColumn<int>("breach");
        QTest::addColumn<QString>("field");
        QTest::newRow("valid") << 0 << QString();
        QTest::newRow("no surname") << 1 << "SurName";
        // Nineteen letters; the row relies on that being past the register's surname length limit.
        QTest::newRow("surname too long") << 2 << "SurName";
        QTest::newRow("digits in the name") << 3 << "Name";
        QTest::newRow("no sex") << 4 << "Sex";
        QTest::newRow("no birth date") << 5 << "Birthday";
        QTest::newRow("born tomorrow") << 6 << "Birthday";
        // Valid() keeps city 1, but street 2 is in city 4.
        QTest::newRow("street of another city") << 7 << "StrLID";
        // A house is still given once the city and street are cleared.
        QTest::newRow("house without a city") << 8 << "CityLID";
        // Area 77 does not exist in RegistrationArea.
        QTest::newRow("unknown area") << 9 << "AreaLID";
        QTest::newRow("letters in the phone") << 10 << "Phone";
        // 5001 already belongs to person 1 in Books().
        QTest::newRow("registry number taken") << 11 << "Paspor";
        // Kept apart from "no birth date": a date that exists but is too far back is its own rule
        // on the same field.
        QTest::newRow("born 200 years ago") << 12 << "Birthday";
    }
    // Builds a fresh database per row, applies the one breach and asks Check for problems. For a
    // broken row it also proves that Insert refuses the same input with an AppException and writes
    // nothing.
    void rules()
    {
        QFETCH(int, breach);
        QFETCH(QString, field);
        TWorkstation ws;
        Books(ws);
        TPersonInput in = Valid();
        // Breach 0, the valid row, matches no case and leaves Valid() as it is.
        switch (breach) {
        case 1:
            in.SurName = "  ";
            break;
        case 2:
            in.SurName = "КОНСТАНТИНОПОЛЬСКИЙ";
            break;
        case 3:
            in.Name = "ОЛЕГ2";
            break;
        case 4:
            in.Sex = QVariant();
            break;
        case 5:
            in.Birthday = QDate();
            break;
        case 6:
            // One day past the fixed clock, so the date is in the future whatever that clock is
            // set to.
            in.Birthday = FixedNow().date().addDays(1);
            break;
        case 7:
            in.StrLID = 2;
            break;
        case 8:
            in.CityLID = QVariant();
            in.StrLID = QVariant();
            break;
        case 9:
            in.AreaLID = 77;
            break;
        case 10:
            in.Phone = "двадцать";
            break;
        case 11:
            in.Paspor = "5001";
            break;
        case 12:
            in.Birthday = QDate(1826, 1, 1);
            break;
        }
        TPersonRegister reg(ws.Db(), 42, 7);
        const QList<TPersonProblem> problems = reg.Check(in);
        // An empty problem list goes with exactly the valid row, and a non-empty one with every
        // other row.
        QCOMPARE(problems.isEmpty(), field.isEmpty());
        if (!field.isEmpty()) {
            // Only the first problem is checked. Valid() breaks nothing else, so the first problem
            // is the one the switch introduced.
            QCOMPARE(problems.first().Field, field);
            QVERIFY(!problems.first().Text.isEmpty());
            // Insert runs the same checks itself rather than trusting a prior Check. The count of
            // 2 shows that the two seeded persons are all there is.
            QVERIFY_THROWS_EXCEPTION(AppException, reg.Insert(in));
            QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 2);
        }
        // Editing a patient, his own registry number is no conflict.
        TPersonInput own = in;
        // Check's second argument is the patient being edited. Person 1's own 5001 must not count
        // as taken when PrnLID 1 is passed. Only the valid row asserts this, since the broken ones
        // would fail for their own reason.
        own.Paspor = "5001";
        if (field.isEmpty())
            QVERIFY(reg.Check(own, 1).isEmpty());
    }

    // A save writes the patient upper-cased with his own address and a stamp; a street typed
    // that the city's book lacks is added once, and found by the next patient.
    void insertAndUpdateWriteTheirRows()
    {
        TWorkstation ws;
        Books(ws);
        TPersonRegister reg(ws.Db(), 42, 7);
        TPersonInput in = Valid();
        // With no StrLID and a NewStreet text, Insert has to create the street in city 1 itself.
        in.StrLID = QVariant();
        in.NewStreet = "ул. новая";
        const int prn = reg.Insert(in);
        // Above 2 because persons 1 and 2 are seeded.
        QVERIFY(prn > 2);
        // Sex 1, area 1 and post 1 come from Valid(). Workstation 42 and user 7 come from the
        // register's constructor. LastUpdate is the fixed clock's time, so a save stamps who saved
        // and when.
        QCOMPARE(ws.Scalar(QString("select PrnSurName || '|' || PrnName || '|' || PrnSex || '|' || PrnDate || '|' || "
                                   "AreaLID || '|' || PosLID || '|' || WstGID || '|' || UserGID || '|' || LastUpdate "
                                   "from Person where PrnLID = %1")
                               .arg(prn))
                     .toString(),
                 QString("СИДОРОВ|ОЛЕГ|1|1970-03-08|1|1|42|7|2026-12-10 10:00:00"));
        // An empty registry number becomes NULL, not an empty string.
        QVERIFY(ws.Scalar(QString("select paspor from Person where PrnLID = %1").arg(prn)).isNull());
        const QString street =
            ws.Scalar(QString("select s.StrName || '|' || s.CityLID || '|' || a.AdrHousNum || '|' || "
                              "a.AdrRoomNum || '|' || s.WstGID from Person p join Address a on "
                              "a.AdrLID = p.AdrLID join Street s on s.StrLID = a.StrLID where p.PrnLID = %1")
                          .arg(prn))
                .toString();
        // The typed street is stored upper-cased under city 1 and stamped with workstation 42.
        // House «12а» became 12А, and flat 5 went to AdrRoomNum.
        QCOMPARE(street, QString("УЛ. НОВАЯ|1|12А|5|42"));

        TPersonInput second = Valid();
        second.SurName = "СИДОРОВА";
        second.Sex = 0;
        second.StrLID = QVariant();
        // The same street already stored by the first insert. The count of one below shows the
        // second save found it instead of adding another row.
        second.NewStreet = "УЛ. НОВАЯ";
        const int prn2 = reg.Insert(second);
        QCOMPARE(ws.Scalar("select count(*) from Street where StrName = 'УЛ. НОВАЯ'").toInt(), 1);
        // Two patients at the same street and house still get separate Address rows, so editing
        // one never moves the other.
        QVERIFY(ws.Scalar(QString("select AdrLID from Person where PrnLID = %1").arg(prn))
                != ws.Scalar(QString("select AdrLID from Person where PrnLID = %1").arg(prn2)));

        // Patients 1 and 2 share an address (an old import): editing one gives him his own and
        // leaves the other's as it was.
        TPersonInput petrova = reg.Load(1);
        QCOMPARE(petrova.SurName, QString("ПЕТРОВА"));
        petrova.House = "77";
        // Moving the clock one minute shows that Update restamps LastUpdate, from 10:00:00 to
        // 10:01:00.
        TClock::SetFixed(FixedNow().addSecs(60));
        // Person 1 still shares address 9 with person 2 here. Update must give him a new row with
        // house 77, not edit row 9.
        reg.Update(1, petrova);
        QCOMPARE(ws.Scalar("select a.AdrHousNum from Person p join Address a on a.AdrLID = p.AdrLID where PrnLID = 1")
                     .toString(),
                 QString("77"));
        QCOMPARE(ws.Scalar("select a.AdrHousNum from Person p join Address a on a.AdrLID = p.AdrLID where PrnLID = 2")
                     .toString(),
                 QString("1"));
        QCOMPARE(ws.Scalar("select LastUpdate from Person where PrnLID = 1").toString(),
                 QString("2026-12-10 10:01:00"));
        // The number read by Load survives the Update unchanged.
        QCOMPARE(ws.Scalar("select paspor from Person where PrnLID = 1").toString(), QString("5001"));
    }

    // Surname and name are given in other cases than stored («петрова», «Анна»), and no patronymic
    // or sex is given. The match on person 1 shows that those are not needed and that case does
    // not matter. Person 2, ПЕТРОВ, with another name and date, is not returned. The address is
    // built as city, street, «д.» and house. A second argument excludes that PrnLID, and a birth
    // date one day off gives no match.
    void likelyDuplicates()
    {
        TWorkstation ws;
        Books(ws);
        TPersonRegister reg(ws.Db(), 42, 7);
        TPersonInput in;
        in.SurName = "петрова";
        in.Name = "Анна";
        in.Birthday = QDate(1960, 5, 1);
        const QList<TPersonMatch> twins = reg.LikelyDuplicates(in);
        QCOMPARE(twins.size(), 1);
        QCOMPARE(twins.first().PrnLID, 1);
        QCOMPARE(twins.first().Address, QString("ГРОДНО, УЛ. СОВЕТСКАЯ, д. 1"));
        QVERIFY(reg.LikelyDuplicates(in, 1).isEmpty()); // the patient himself
        in.Birthday = QDate(1960, 5, 2);
        QVERIFY(reg.LikelyDuplicates(in).isEmpty());
    }

    // The administrator's list: every column form the page documents, quoted fields, a
    // semicolon file with a byte-order mark.
    void csvListIsTakenWhole()
    {
        // The list mixes Russian and database column names, dd.MM.yyyy and ISO dates, М and
        // lower-case ж, \n and \r\n line ends, and a trailing blank line. It also has a lower-case
        // city («щучин», found as city 4) and a quoted street holding the separator.
        TWorkstation ws;
        Books(ws);
        const QString csv = ws.Root() + "list.csv";
        WriteText(csv, "\xEF\xBB\xBF"
                       "Фамилия;Имя;Отчество;Пол;Дата рождения;Населённый "
                       "пункт;Улица;Дом;Квартира;Телефон;Участок;Профессия;paspor\n"
                       "Иванов;Иван;Иванович;М;01.02.1950;Гродно;ул. Советская;3;;;15;врач;7001\r\n"
                       "\"Смирнова\";\"Ольга\";;ж;1988-12-31;щучин;\"ул. Мира; корпус 2\";1;2;;;;\n"
                       "\n");
        QSqlDatabase db = ws.Db();
        const TCsvImportResult r = TPatientCsvImport::Run(db, csv, 42, 7, 1);
        // On failure the message shows the first refusal's reason instead of a bare false.
        QVERIFY2(r.Ok(), qPrintable(r.Refused.isEmpty() ? QString() : r.Refused.first().Reason));
        QCOMPARE(r.Imported, 2);
        // Sex, date and registry number glued together: 1 for М, the date in ISO form, then 7001
        // from the paspor column.
        QCOMPARE(ws.Scalar("select PrnSex || PrnDate || paspor from Person where PrnSurName = 'ИВАНОВ'").toString(),
                 QString("11950-02-017001"));
        // The semicolon inside quotes stayed part of the street, not a column break, and the new
        // street was stored upper-cased.
        QCOMPARE(ws.Scalar("select s.StrName from Person p join Address a on a.AdrLID = p.AdrLID join Street s on "
                           "s.StrLID = a.StrLID where p.PrnSurName = 'СМИРНОВА'")
                     .toString(),
                 QString("УЛ. МИРА; КОРПУС 2"));
    }

    // One bad row refuses the whole list, each refusal with its line and reason and no
    // patient's value; nothing is written. The same through velta-admin, whose exit code and
    // stderr say so.
    void csvRefusalsLeaveTheRegisterAlone()
    {
        TWorkstation ws;
        Books(ws);
        const QString csv = ws.Root() + "list.csv";
        WriteText(csv, "PrnSurName,PrnName,PrnSex,PrnDate,CityName,AreaCode\n"
                       "ГОРБУНОВ,ПЁТР,М,01.01.1940,ГРОДНО,15\n" // 2: fine
                       "ПЕТРОВА,АННА,Ж,01.05.1960,,\n"          // 3: already registered
                       "КУЗНЕЦОВ,ЮРИЙ,X,01.01.1940,,\n"         // 4: sex
                       "ЗАЙЦЕВ,ИЛЬЯ,М,31.02.1940,,\n"           // 5: no such day
                       "ВОЛКОВ,ОЛЕГ,М,01.01.1940,ЛИДА,\n"       // 6: two cities of that name
                       "ЛЕБЕДЕВ,ОЛЕГ,М,01.01.1940,ГРОДНО,16\n"  // 7: another polyclinic's area
                       "ГОРБУНОВ,ПЁТР,М,01.01.1940,,\n"         // 8: a duplicate of line 2
                       "\"НЕЗАКРЫТАЯ,ОЛЕГ,М,01.01.1940,,\n");   // 9: quote never closed
        const int before = ws.Scalar("select count(*) from Person").toInt();
        QSqlDatabase db = ws.Db();
        const TCsvImportResult r = TPatientCsvImport::Run(db, csv, 42, 7, 1);
        QList<int> lines;
        // Each reason may give a line and a rule but never a patient's value. The listed strings
        // come from the refused rows, and any one of them in a reason fails the test.
        for (const TCsvRefusal& refusal : r.Refused) {
            lines << refusal.Line;
            for (const char* value : {"ПЕТРОВА", "КУЗНЕЦОВ", "ЛИДА", "1940"})
                QVERIFY2(!refusal.Reason.contains(QString::fromUtf8(value)), qPrintable(refusal.Reason));
        }
        QCOMPARE(lines, (QList<int>{3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(r.Imported, 0);
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), before);
        // Only the seeded address 9 remains: neither an address nor a street row was left half
        // written.
        QCOMPARE(ws.Scalar("select count(*) from Address").toInt(), 1);
        // No Person counter was stored in SysTable, so the refused import did not even use up an
        // id.
        QVERIFY(ws.Scalar("select AutoIncVal from SysTable where TableName = 'Person'").isNull());

        QProcess admin;
        // The admin executable, given the main folder and the file, must reach the same verdict:
        // exit code 1, with a reason per line on stderr («строка 4: пол» for the bad sex) and the
        // note that the database was not changed.
        admin.start(VELTA_ADMIN, {"import-patients", ws.MainFolder(), csv});
        QVERIFY(admin.waitForFinished(60000));
        QCOMPARE(admin.exitCode(), 1);
        const QString err = QString::fromUtf8(admin.readAllStandardError());
        QVERIFY2(err.contains(QString::fromUtf8("строка 4: пол")), qPrintable(err));
        QVERIFY(err.contains(QString::fromUtf8("база данных не изменена")));
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), before);

        // The file mended, the same command takes it.
        WriteText(csv, "PrnSurName,PrnName,PrnSex,PrnDate\nГОРБУНОВ,ПЁТР,М,01.01.1940\nЖУКОВА,ЕЛЕНА,Ж,02.02.1942\n");
        admin.start(VELTA_ADMIN, {"import-patients", ws.MainFolder(), csv});
        QVERIFY(admin.waitForFinished(60000));
        QCOMPARE(admin.exitCode(), 0);
        QVERIFY(QString::fromUtf8(admin.readAllStandardOutput()).contains(QString::fromUtf8("Принято пациентов: 2")));
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), before + 2);
        // The command stamps both rows with workstation 42 and user 7, the pair seeded in Books().
        QCOMPARE(ws.Scalar("select count(*) from Person where WstGID = 42 and UserGID = 7").toInt(), 2);
    }

    // Files that are not a list of patients at all: refused before any row is read.
    void csvHostileFiles_data()
    {
        // true means the file cannot be read as text and Run throws EFileError. false means Run
        // returns a result that is not Ok, with the refusal in it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("throws"); // unreadable as text: an error, not a row refusal
        // A data row whose bytes are not valid UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("PrnSurName,PrnName,PrnSex,PrnDate\n\xcf\xc5\xd2,A,M,01.01.1940\n")
                                   << true;
        // The explicit length 13 keeps the three NUL bytes; built from the literal alone, the
        // array would stop at the first NUL.
        QTest::newRow("binary") << QByteArray("PrnSurName\0\0\0", 13) << true;
        QTest::newRow("unknown column") << QByteArray("PrnSurName,PrnName,PrnSex,PrnDate,DROP\n") << false;
        QTest::newRow("required column missing") << QByteArray("PrnSurName,PrnName,PrnSex\n") << false;
        // Фамилия and PrnSurName both name the surname column, so the surname is given twice.
        QTest::newRow("column twice") << QByteArray("PrnSurName,Фамилия,PrnName,PrnSex,PrnDate\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // A name holding an ESC control character followed by printable bytes.
        QTest::newRow("control character")
            << QByteArray("PrnSurName,PrnName,PrnSex,PrnDate\nАБ\x1b[2J,В,М,01.01.1940\n") << false;
        QTest::newRow("fields do not match") << QByteArray("PrnSurName,PrnName,PrnSex,PrnDate\nА,Б,М\n") << false;
        // The quote, semicolon and SQL words stay inside one quoted name. The row is refused, and
        // the count below shows that Person still exists with its two rows.
        QTest::newRow("SQL in a name") << QByteArray(
            "PrnSurName,PrnName,PrnSex,PrnDate\n\"Х'); drop table Person;--\",Б,М,01.01.1940\n")
                                       << false;
    }
    void csvHostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, throws);
        TWorkstation ws;
        Books(ws);
        const QString csv = ws.Root() + "list.csv";
        WriteText(csv, bytes);
        QSqlDatabase db = ws.Db();
        if (throws) {
            QVERIFY_THROWS_EXCEPTION(EFileError, TPatientCsvImport::Run(db, csv, 42, 7, 1));
        } else {
            const TCsvImportResult r = TPatientCsvImport::Run(db, csv, 42, 7, 1);
            QVERIFY(!r.Ok());
        }
        // In every row only the two seeded persons remain.
        QCOMPARE(ws.Scalar("select count(*) from Person").toInt(), 2);
    }

    void csvTooLargeIsNotRead()
    {
        TWorkstation ws;
        Books(ws);
        const QString csv = ws.Root() + "big.csv";
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte over the limit, made by resizing without writing data. Run must refuse on size
        // alone, before reading.
        QVERIFY(f.resize(TPatientCsvImport::kMaxBytes + 1)); // sparse: nothing to write
        f.close();
        QSqlDatabase db = ws.Db();
        QVERIFY_THROWS_EXCEPTION(EFileError, TPatientCsvImport::Run(db, csv, 42, 7, 1));
    }

    // A patient registered by hand travels with the next export like a registry import's:
    // his row, his address and the street made for him.
    void handRegisteredRowsAreExported()
    {
        TWorkstation ws;
        Books(ws);
        ws.Info().EnsureExportTableSection();
        MakeRegistry(ws.PolyFolder());
        TPersonInput in = Valid();
        in.StrLID = QVariant();
        in.NewStreet = "ПР. НОВЫЙ";
        // A street made by hand, so the export has to carry a Street row created at this
        // workstation as well as the Person and Address rows.
        const int prn = TPersonRegister(ws.Db(), 42, 7).Insert(in);
        const QString out = ws.Root() + "out";
        QDir().mkpath(out);
        QCOMPARE(RunAdminCommand({"export", ws.MainFolder(), out}, ws.Root() + "velta"), 0);
        // The export writes exactly one .w2s archive into the empty output folder.
        const QStringList archives = QDir(out).entryList({"*.w2s"});
        QCOMPARE(archives.size(), 1);
        QFile file(out + "/" + archives.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TReadArchive a = ReadZip(file.readAll());
        QVERIFY(a.ok);
        // Each table travels as its own database file named after the table plus ".db". The lambda
        // writes that entry into a temporary folder, opens it read-only and counts the rows
        // matching the condition. It returns -1 if the query yields no row.
        const auto count = [&](const char* table, const QString& where) {
            QTemporaryDir dir;
            const QString path = dir.filePath("t.db");
            WriteBytes(path, a.entries[QString::fromLatin1(table) + ".db"]);
            TScopedConnection c("check", path, TDatabase::ReadOnly);
            QSqlQuery q(c.Db());
            TDatabase::Exec(q, QString("select count(*) from %1 where %2").arg(QLatin1String(table), where));
            return q.next() ? q.value(0).toInt() : -1;
        };
        QCOMPARE(count("Person", QString("PrnLID = %1 and PrnSurName = 'СИДОРОВ'").arg(prn)), 1);
        // The new street carries workstation 42's stamp into the archive.
        QCOMPARE(count("Street", "StrName = 'ПР. НОВЫЙ' and WstGID = 42"), 1);
        QCOMPARE(count("Address", "AdrHousNum = '12А'"), 1);
    }

    // The summary page: the patient, his last values, the latest conclusion and the advice
    // typed, read back from the PDF.
    void summaryPrintsTheLatestValuesAndTheAdvice()
    {
        TWorkstation ws;
        Books(ws);
        // Person 1 gets an older primary inspection with growth 165 and a newer screening card
        // with readings 146/92, averages 144/90 and mass 74.5. The newer card has two diagnoses:
        // DiagType 1 for hypertension and DiagType 0 for excess weight.
        for (const char* sql : {
                 "insert into Diagnosis(DiagGID, DiagName) values(9, 'Артериальная гипертония')",
                 "insert into Diagnosis(DiagGID, DiagName) values(2, 'Избыточная масса тела')",
                 "insert into Document(DocLID, DocDate, DtpGID, PrnLID) values(1, '2025-03-01', 1, 1)",
                 "insert into PrimaryInspection(DocLID, ObjCAD, ObjDAD, ObjGrowth, ObjMass) values(1, 160, 100, 165, "
                 "70)",
                 "insert into Document(DocLID, DocDate, DtpGID, PrnLID) values(2, '2026-11-20', 2, 1)",
                 "insert into ScriningCard(DocLID, AD1Hi, AD1Low, ADSredHi, ADSredLow, Massa) values(2, 146, 92, 144, "
                 "90, 74.5)",
                 "insert into MapDiag(DiagGID, DocLID, DiagType) values(2, 2, 0)",
                 "insert into MapDiag(DiagGID, DocLID, DiagType) values(9, 2, 1)",
             })
            ws.Exec(QString::fromUtf8(sql));
        QSqlDatabase db = ws.Db();
        // Two history entries, the newer card last. Its systolic value is 144 from ADSredHi, not
        // 146 from AD1Hi.
        const QList<THistoryEntry> history = TPatientHistory::Read(db, 1);
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.last().Systolic, 144);
        TPatientSummaryInput in;
        in.PrnLID = 1;
        in.Advice = QString::fromUtf8("Меньше соли.\nХодить пешком 30 минут в день.");
        in.Polyclinic = QString::fromUtf8("ПОЛИКЛИНИКА №1");
        in.Printed = FixedNow().date();
        const QString pdf = ws.Root() + "summary.pdf";
        const TReportLayout layout = BuildPatientSummary(db, in);
        QCOMPARE(layout.PageCount(), 1);
        layout.SaveToPdf(pdf);
        const QString text = PdfText(pdf);
        // The summary takes the averaged pressure and mass from the newer card, and growth 165
        // from the older inspection, which the card lacks. The mass is printed with a decimal
        // comma, and each line of advice is kept. The Printed date appears after «Дата:» in
        // dd.MM.yyyy form.
        for (const char* expected : {"ПАМЯТКА ДЛЯ ПАЦИЕНТА", "ПЕТРОВА АННА ИВАНОВНА, 01.05.1960", "144/90 мм рт. ст.",
                                     "74,5 кг", "165 см", "20.11.2026", "Артериальная гипертония", "заключение врача",
                                     "Меньше соли.", "Ходить пешком 30 минут в день.", "Дата: 10.12.2026"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Only the DiagType 1 diagnosis is printed, labelled as the doctor's conclusion; the
        // DiagType 0 one is left out.
        QVERIFY(!text.contains(QString::fromUtf8("Избыточная масса тела"))); // the doctor's word stands
        in.PrnLID = 999;
        // A PrnLID with no patient makes the builder throw EDatabaseError instead of printing an
        // empty page.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, BuildPatientSummary(db, in));

        // Unattended: the same page from velta-admin, the advice from a file.
        WriteText(ws.Root() + "advice.txt", "Меньше соли.");
        QProcess admin;
        // The arguments are the main folder, the PrnLID, the output PDF and, optionally, a text
        // file whose content becomes the advice.
        admin.start(VELTA_ADMIN,
                    {"patient-summary", ws.MainFolder(), "1", ws.Root() + "cli.pdf", ws.Root() + "advice.txt"});
        QVERIFY(admin.waitForFinished(60000));
        QCOMPARE(admin.exitCode(), 0);
        QVERIFY(PdfText(ws.Root() + "cli.pdf").contains(QString::fromUtf8("Меньше соли.")));
        // For an unknown patient the command exits with code 1 and leaves no PDF behind.
        admin.start(VELTA_ADMIN, {"patient-summary", ws.MainFolder(), "999", ws.Root() + "none.pdf"});
        QVERIFY(admin.waitForFinished(60000));
        QCOMPARE(admin.exitCode(), 1);
        QVERIFY(!QFile::exists(ws.Root() + "none.pdf"));
    }
};

VELTA_TEST_MAIN(TestPersonRegister)
#include "test_person_register.moc"
