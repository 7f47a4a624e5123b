/*
 * Opens a read-only scoped connection to the given database file, reads every Hospital row ordered
 * by HspGID as ID and MU pairs, and closes the connection on return.
 */
#include "access/Unit_HospitalList.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include <QSqlQuery>

QList<THospitalItem> ReadHospitalList(const QString& databaseFile)
{
    TScopedConnection c("velta_hospital_list", databaseFile, TDatabase::ReadOnly);
    QSqlQuery q(c.Db());
    TDatabase::Prepare(q, "select HspGID, MU from Hospital order by HspGID");
    TDatabase::Exec(q);
    QList<THospitalItem> list;
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}
