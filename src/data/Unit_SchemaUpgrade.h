#pragma once
// Brings a database file written by an earlier version of the program to the current rule
// that nothing stored in it depends on the program's own collation or functions: indexes
// made with "collate UNOCASE" are made again as plain (binary) indexes under the same name,
// and the patients' names, which those indexes ordered without regard to case, are stored
// upper-cased as every writer now stores them. Every row is kept; one transaction.
#include <QSqlDatabase>
#include <QStringList>

class TSchemaUpgrade {
public:
    // The names of the indexes made again (none for a file that needs nothing), in a
    // transaction of its own.
    static QStringList Run(QSqlDatabase& db);
    // The same inside the caller's transaction (the workstation's first migration).
    static QStringList Apply(QSqlDatabase& db);
    // The index's statement without any collation clause naming the program's collation.
    static QString PlainIndexStatement(const QString& sql);
};
