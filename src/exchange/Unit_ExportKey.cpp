/*
 * Keeps the centre's public key in the single-row table ExportKey. Read, Write and Remove work on
 * an open database through TDatabase, and TSeal converts the key between bytes and its stored
 * text. ScriptStatements renders the same create-and-write as literal SQL for a commissioning
 * script.
 */
#include "exchange/Unit_ExportKey.h"
#include "data/Unit_Database.h"
#include "exchange/Unit_Seal.h"
#include <QSqlQuery>

namespace {
QString Stamp(const QDateTime& now)
{
    // Seconds precision, taken from now's own date and time fields; both Write and
    // ScriptStatements use it so the two paths store the same text.
    return now.toString("yyyy-MM-dd hh:mm:ss");
}
} // namespace

QString TExportKey::CreateStatement()
{
    // One row at most: the key of the one centre this workstation reports to.
    return "create table if not exists ExportKey (KeyID integer primary key check (KeyID = 1), "
           "PublicKey varchar(60) not null, LastUpdate datetime)";
}

void TExportKey::EnsureTable(QSqlDatabase& db)
{
    TDatabase::Exec(db, CreateStatement());
}

QByteArray TExportKey::Read(QSqlDatabase& db)
{
    if (!TDatabase::TableExists(db, "ExportKey"))
        return QByteArray();
    QSqlQuery q(db);
    TDatabase::Exec(q, "select PublicKey from ExportKey where KeyID = 1");
    if (!q.next())
        return QByteArray();
    const QByteArray key = TSeal::PublicKeyFromText(q.value(0).toString());
    // A row that is present but whose text TSeal cannot turn back into a key is refused rather
    // than read as "no key".
    if (key.isEmpty())
        throw ESealError("Открытый ключ центра в таблице ExportKey повреждён; экспорт не выполнен, чтобы данные "
                         "не ушли незашифрованными. Примите ключ центра заново (скрипт центра или "
                         "velta-admin centre-key)");
    return key;
}

void TExportKey::Write(QSqlDatabase& db, const QByteArray& publicKey, const QDateTime& now)
{
    // The table is created first, so Write also works on a database that has never held a key.
    EnsureTable(db);
    QSqlQuery q(db);
    // The check on KeyID allows only the value 1, and insert-or-replace on that key overwrites the
    // existing row, so repeated writes keep exactly one row.
    TDatabase::Prepare(q, "insert or replace into ExportKey(KeyID, PublicKey, LastUpdate) values(1, :key, :now)");
    q.bindValue(":key", TSeal::PublicKeyText(publicKey));
    q.bindValue(":now", Stamp(now));
    TDatabase::Exec(q);
}

void TExportKey::Remove(QSqlDatabase& db)
{
    if (TDatabase::TableExists(db, "ExportKey"))
        TDatabase::Exec(db, "delete from ExportKey");
}

QStringList TExportKey::ScriptStatements(const QByteArray& publicKey, const QDateTime& now)
{
    // The key is base64 and the stamp digits: nothing in them needs quoting.
    return {CreateStatement(),
            QString("insert or replace into ExportKey(KeyID, PublicKey, LastUpdate) values(1, '%1', '%2')")
                .arg(TSeal::PublicKeyText(publicKey), Stamp(now))};
}
