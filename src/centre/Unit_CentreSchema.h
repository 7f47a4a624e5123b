#pragma once
// The regional database: every workstation table under its own name and columns, generated
// from the workstation's layout (TSchema), with one leading column RgnWst, the workstation
// the row came from (0 for the region's own reference books); plus the centre's own tables,
// named Centre*.
#include "data/Unit_Schema.h"
#include <QString>
#include <QStringList>

class TPgConnection;

class TCentreSchema {
public:
    // The column type in the regional database. Booleans are kept as smallint 0/1, as the
    // workstation stores them, so that conditions written for the workstation run unchanged.
    static QString PgType(const TColumnDef& column);
    // The key columns of a table in the regional database, RgnWst first; empty for the
    // diagnosis tables, which have none.
    static QStringList KeyColumns(const TTableDef& table);
    // create table / create index statements of one workstation table.
    static QStringList CreateStatements(const TTableDef& table);
    // The centre's own tables.
    static QStringList CentreStatements();
    // The index on Document the reports read each patient's documents in.
    static QString DocumentIndex();

    // True when the database already holds the regional schema.
    static bool Exists(TPgConnection& db);
    // Creates every table in one transaction; refuses (EPgError) a database that has them.
    static void Create(TPgConnection& db);
    // The same inside the caller's transaction (init takes the books in the same one).
    static void CreateTables(TPgConnection& db);
    // Refuses (AppException) a database without the regional schema, and brings one made by
    // an earlier velta-centre up to what this one relies on (TCentreMigrations): every command
    // on an existing regional database starts here. Quick when nothing is missing.
    static void Require(TPgConnection& db);
};
