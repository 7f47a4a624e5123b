#pragma once
// The rows an export benchmark sends: patients with one address each, all changed after the
// last export, in the workstation database of the given settings (workstation 1).
#include "app/Unit_GlobalObjects.h"
#include "data/Unit_Database.h"
#include <QSqlQuery>

inline void FillExportRows(const TAppInfo& info, int patients)
{
    TScopedConnection c("bench_fill", info.MainDatabaseFile());
    QSqlDatabase& db = c.Db();
    TDatabase::Transaction(db);
    TDatabase::Exec(db, "insert into Workstation(WstGID, WstName) values(1, 'Кабинет 1')");
    QSqlQuery p(db), a(db);
    TDatabase::Prepare(p, "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, PrnSex, PrnDate, AdrLID, paspor, "
                          "CrDate, LastUpdate, WstGID, UserGID) values(?, ?, 'ИВАН', 'ПЕТРОВИЧ', 1, '1950-01-01', ?, ?, "
                          "'2026-01-01 10:00:00', '2026-06-01 10:00:00', 1, 1)");
    TDatabase::Prepare(a, "insert into Address(AdrLID, AdrHousNum, AdrRoomNum, CityLID, StrLID, CrDate, LastUpdate, "
                          "WstGID, UserGID) values(?, '12', '34', 1, 1, '2026-01-01 10:00:00', '2026-06-01 10:00:00', 1, 1)");
    for (int i = 1; i <= patients; ++i) {
        p.bindValue(0, i);
        p.bindValue(1, QString("ФАМИЛИЯ%1").arg(i));
        p.bindValue(2, i);
        p.bindValue(3, QString::number(100000 + i));
        TDatabase::Exec(p);
        a.bindValue(0, i);
        TDatabase::Exec(a);
    }
    TDatabase::Commit(db);
}
