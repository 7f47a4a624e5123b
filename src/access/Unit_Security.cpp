/*
 * Stores operator passwords as the decimal hash of their Windows-1251 bytes, and checks or
 * replaces them in the Operator table. Authenticate and ChangePassword each open a scoped
 * connection named "velta_security" on the given file. Both hash through PasswordHashText, so the
 * stored and the typed password are encoded the same way.
 */
#include "access/Unit_Security.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include <QSqlQuery>
#include <QStringEncoder>

quint32 PasswordHash(const QByteArray& bytes)
{
    quint32 h = 0;
    // Walks from the last byte to the first. For the bytes {1, 2}, h becomes 2 and then 2*33+1 =
    // 67; quint32 arithmetic wraps modulo 2^32.
    for (qsizetype i = bytes.size() - 1; i >= 0; --i)
        h = h * 33u + quint8(bytes[i]);
    return h;
}

QString PasswordHashText(const QString& password)
{
    QStringEncoder cp1251("windows-1251");
    const QByteArray bytes = cp1251.isValid() ? QByteArray(cp1251(password)) : password.toLatin1();
    return QString::number(PasswordHash(bytes));
}

bool Authenticate(const QString& userName, const QString& password, TOperatorIdentity& identity,
                  const QString& databaseFile)
{
    TScopedConnection c("velta_security", databaseFile);
    QSqlQuery q(c.Db());
    // The name must match exactly, letter case included: compare in binary.
    TDatabase::Prepare(q, "select o.UserGID, o.WstGID, o.UserHash, o.UserLevel, w.HspGID "
                          "from Operator o left join Workstation w on w.WstGID = o.WstGID "
                          "where o.UserName = :UserName collate binary order by o.rowid limit 1");
    q.bindValue(":UserName", userName);
    TDatabase::Exec(q);
    if (!q.next())
        return false;
    // identity is left untouched on every false return; it is assigned only once the hash matches.
    if (q.value(2).toString() != PasswordHashText(password))
        return false;
    TOperatorIdentity found;
    found.UserGID = q.value(0).toInt();
    found.WstGID = q.value(1).toInt();
    found.UserLevel = q.value(3).toInt();
    // A missing Workstation row leaves HspGID null. The first Hospital row by rowid is then taken,
    // or 0 when that table is empty.
    if (q.value(4).isNull()) {
        QSqlQuery h(c.Db());
        TDatabase::Exec(h, "select HspGID from Hospital order by rowid limit 1");
        found.HspGID = h.next() ? h.value(0).toInt() : 0;
    } else {
        found.HspGID = q.value(4).toInt();
    }
    identity = found;
    return true;
}

bool ChangePassword(int userGID, const QString& newPassword, const QString& databaseFile)
{
    TScopedConnection c("velta_security", databaseFile);
    QSqlQuery q(c.Db());
    TDatabase::Prepare(q, "update Operator set UserHash = :UserHash where UserGID = :UserGID");
    q.bindValue(":UserHash", PasswordHashText(newPassword));
    q.bindValue(":UserGID", userGID);
    TDatabase::Exec(q);
    // An unknown UserGID updates no row and gives false.
    return q.numRowsAffected() > 0;
}
