/*
 * Builds the shared patient register. Patients reads its size. The constructor creates the
 * workstation database and writes one region, city, street, hospital, area and post. Then, per
 * patient, it writes an address, a person and two documents, all in one transaction, and finally
 * opens a TDM once. BenchRegister hands out a single lazily made instance for the whole process.
 */
#include "BenchRegister.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_Database.h"
#include "data/Unit_Schema.h"
#include <QSqlQuery>

int TBenchRegister::Patients()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELTA_BENCH_PATIENTS", &ok);
    // Unset, non-numeric, zero or negative values fall back to 100000; "5000" gives 5000.
    return ok && n > 0 ? n : 100000;
}

TBenchRegister::TBenchRegister()
{
    const QString main = dir.path() + "/main/";
    TSchema::CreateWorkstationDatabase(main);
    {
        TScopedConnection c("bench_fill", main + "velta.db");
        QSqlDatabase& db = c.Db();
        TDatabase::Transaction(db);
        QSqlQuery q(db);
        TDatabase::Exec(q, "insert into Region(RegGID, RegName) values(1, 'РАЙОН')");
        TDatabase::Exec(q, "insert into City(CityLID, CityName, RegGID) values(1, 'ГОРОД', 1)");
        TDatabase::Exec(q, "insert into Street(StrLID, StrName, CityLID) values(1, 'УЛИЦА', 1)");
        TDatabase::Exec(q, "insert into Hospital(HspGID, MU) values(1, 'ПОЛИКЛИНИКА')");
        TDatabase::Exec(q, "insert into RegistrationArea(AreaLID, AreaCode, HspGID) values(1, '1', 1)");
        TDatabase::Exec(q, "insert into Post(PosLID, PosName) values(1, 'ПЕНСИОНЕР')");
        QSqlQuery a(db), p(db), d(db);
        TDatabase::Prepare(a, "insert into Address(AdrLID, AdrHousNum, CityLID, StrLID) values(:id, '1', 1, 1)");
        TDatabase::Prepare(p, "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, AdrLID, AreaLID, PosLID) "
                              "values(:id, :sn, 'ИВАН', 'ИВАНОВИЧ', :id, 1, 1)");
        TDatabase::Prepare(d, "insert into Document(DocLID, DocDate, DtpGID, PrnLID, LastUpdate) "
                              "values(:doc, '2026-01-01', :kind, :id, '2026-01-01 10:00:00')");
        // 28 letters. The surname is the 8 base-28 digits of i*7919, least significant first. For
        // example, i = 1 gives 7919 = 23 + 28·(2 + 28·10), so the surname is ШВЛ followed by five
        // А. Since 28^8 is far above any int times 7919, distinct patients get distinct surnames,
        // in an order unlike their ids.
        const QString letters = QString::fromUtf8("АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЭЮЯ");
        const int patients = Patients();
        const qint64 base = letters.size();
        for (int i = 1; i <= patients; ++i) {
            a.bindValue(":id", i);
            TDatabase::Exec(a);
            QString sn;
            // 64-bit: i * 7919 leaves an int past 271,000 patients.
            qint64 v = qint64(i) * 7919;
            for (int k = 0; k < 8; ++k, v /= base)
                sn += letters[qsizetype(v % base)];
            p.bindValue(":id", i);
            p.bindValue(":sn", sn);
            TDatabase::Exec(p);
            // Patient i gets documents 2i (kind 1) and 2i+1 (kind 2), so ids never collide.
            // Patient 3, for instance, gets 6 and 7.
            d.bindValue(":doc", 2 * i);
            d.bindValue(":kind", 1);
            d.bindValue(":id", i);
            TDatabase::Exec(d);
            d.bindValue(":doc", 2 * i + 1);
            d.bindValue(":kind", 2);
            TDatabase::Exec(d);
        }
        TDatabase::Commit(db);
    }
    info = std::make_unique<TAppInfo>(dir.path() + "/velta.ini");
    info->SetMainDBPath(main);
    // Set before TDM is made.
    info->LoggedIn = true;
    TDM warm(*info); // makes the name indexes once
}

TBenchRegister& BenchRegister()
{
    // Built on first call and reused by later calls. It is destroyed at exit, and its
    // QTemporaryDir then removes the folder.
    static TBenchRegister r;
    return r;
}
