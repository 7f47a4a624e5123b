#pragma once
// Connections to the workstation database (one SQLite file, velta.db) and to the small
// SQLite table files of the exchange. Every connection gets Unicode-aware upper() and
// lower() and the collation UNOCASE, which compares Cyrillic without regard to case
// (SQLite's own functions and NOCASE fold ASCII only), for statements only: nothing stored
// in a file (index, column, view) refers to them, so every SQLite tool reads and checks the
// files. A connection opened for writing brings an older file to that rule (TSchemaUpgrade).
// Every connection waits up to BusyTimeoutMs for another program's lock.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

struct sqlite3;

// A table or column name as a statement names it: in double quotes, a quote doubled.
inline QString Quoted(const QString& name)
{
    return '"' + QString(name).replace('"', "\"\"") + '"';
}

class TDatabase {
public:
    // Received: a file from outside (an exchange's table file), opened read-only as hostile
    // (data/Unit_ReceivedDatabase): nothing of it is read before the connection is hardened.
    enum Mode { ReadWrite, ReadOnly, Create, Received };
    static constexpr const char* CaseInsensitiveCollation = "UNOCASE";
    static constexpr int BusyTimeoutMs = 10000;

    // Opens (or, with Create, makes) the database file under a connection name of its own.
    // ReadWrite and ReadOnly refuse a missing file. Throws EDatabaseError.
    static QSqlDatabase Open(const QString& connectionName, const QString& file, Mode mode = ReadWrite);
    static void Close(const QString& connectionName);
    static void RegisterFunctions(QSqlDatabase& db);
    // The engine's own connection behind db; null when there is none.
    static sqlite3* NativeHandle(QSqlDatabase& db);

    // Run a statement; an engine error becomes EDatabaseError with the engine's text.
    static void Exec(QSqlQuery& q, const QString& sql);
    static void Prepare(QSqlQuery& q, const QString& sql);
    static void Exec(QSqlQuery& q);
    static void Exec(QSqlDatabase& db, const QString& sql);
    // A writing transaction: takes the write lock at once (waiting for another program's).
    static void Transaction(QSqlDatabase& db);
    static void Commit(QSqlDatabase& db);
    static void Rollback(QSqlDatabase& db);
    // True while a transaction is open on the connection (SQLite is not in autocommit).
    static bool InTransaction(QSqlDatabase& db);

    // True when the file exists, is a database and holds the table. A file that is not a
    // database raises EDatabaseError with the engine's message.
    static bool HasWorkstationTable(const QString& file, const QString& table);
    static bool TableExists(QSqlDatabase& db, const QString& table);
    static QString EngineText(const QSqlQuery& q);

    // Unicode upper case, as the collation and upper() compare.
    static QString Fold(const QString& s) { return s.toUpper(); }
};

// A connection that is closed and removed when the scope ends.
class TScopedConnection {
public:
    TScopedConnection(const QString& name, const QString& file, TDatabase::Mode mode = TDatabase::ReadWrite);
    ~TScopedConnection();
    TScopedConnection(const TScopedConnection&) = delete;
    TScopedConnection& operator=(const TScopedConnection&) = delete;
    QSqlDatabase& Db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};
