#pragma once
// The centre's public key on a workstation: the one row of the table ExportKey in velta.db.
// The commissioning script of the centre writes it; with it every export is sealed for the
// centre, without it exports are plain archives. It lives in the database rather than in
// the settings file because it belongs to the workstation's data: it moves with a copy of
// velta.db, survives a reinstall of the program and arrives by the same script that makes
// the workstation. The table is not a workstation table of the exchange (never exported,
// never replaced by a server archive).
#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>

class TExportKey {
public:
    // "create table if not exists ExportKey (...)": run by every open of the exchange and
    // written at the head of a commissioning script, so a database of any age takes the key.
    static QString CreateStatement();
    static void EnsureTable(QSqlDatabase& db);
    // The key; empty when the table or its row is missing. A row that holds no valid key
    // raises ESealError: an export must not go out unsealed because the key was damaged.
    static QByteArray Read(QSqlDatabase& db);
    static void Write(QSqlDatabase& db, const QByteArray& publicKey, const QDateTime& now);
    static void Remove(QSqlDatabase& db);
    // The statements of a script that gives a workstation this key (SQLite, one per line,
    // no semicolon inside).
    static QStringList ScriptStatements(const QByteArray& publicKey, const QDateTime& now);
};
