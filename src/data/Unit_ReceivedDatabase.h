#pragma once
// A received SQLite file (a table file of an export, of a server archive) opened as hostile:
// before anything of it is read the connection is made defensive — no memory-mapping, no
// triggers, views or untrusted schema functions, tight limits, a progress handler that stops a
// statement after a time bound — and then the file must prove to be what it claims: a sound
// SQLite file (integrity check) holding exactly one ordinary table of the expected name, with no
// view, trigger or virtual table beside it. Used by the workstation's import and the centre's
// receive alike.
#include <QString>

struct sqlite3;

namespace TReceivedDatabase {
// The bounds, also written in docs/exchange-format.md.
constexpr int MaxSeconds = 300;           // one statement on a received file
constexpr int MaxColumns = 200;           // columns of a table or a statement
constexpr int MaxValueBytes = 16 << 20;   // one text or blob value
constexpr int MaxStatementBytes = 100000; // one statement's text

// Hardens a connection opened read-only on a received file. Call it before any statement.
void Harden(sqlite3* db);

// Checks the hardened file: the integrity check, then the schema. Returns the table's name as
// the file spells it. ERplException naming the file and the reason otherwise.
QString CheckTableFile(sqlite3* db, const QString& file, const QString& expectedTable);
} // namespace TReceivedDatabase
