#pragma once
// The table files of the exchange (one SQLite file T.db holding the table T): which table a
// file holds, its columns, whether they are a workstation table's, and writing one with a
// workstation table's layout. Shared by the workstation's imports and the regional centre.
#include "data/Unit_Schema.h"
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

namespace TTableFile {
// The name of table as the database spells it (letter case ignored); empty when missing.
QString TableName(QSqlDatabase& db, const QString& table);
// The column names of table in their order.
QStringList Columns(QSqlDatabase& db, const QString& table);
// The same names in the same order, letter case ignored.
bool SameColumns(const QStringList& a, const QStringList& b);

// How a table file's columns meet the reader's layout: columns the layout lacks (Extra,
// ignored), layout columns the file lacks (Missing, stored empty), and of those the key columns
// (MissingKeys: such a file cannot be taken). Names compared without regard to letter case.
struct TColumnMatch {
    QStringList Extra, Missing, MissingKeys;
    bool Ok() const { return MissingKeys.isEmpty(); }
    bool Exact() const { return Extra.isEmpty() && Missing.isEmpty(); }
    bool Has(const QString& column) const; // the layout column is in the file
};
TColumnMatch MatchColumns(const QStringList& fileColumns, const QStringList& layoutColumns,
                          const QStringList& keyColumns);
// The columns that name a row of the workstation table: its primary key, or for the tables
// without one the columns that make a row unique.
QStringList KeyColumns(const TTableDef& table);

// The columns of the table that a table file holds (its base name is the table's name);
// ERplException naming the file when it is no SQLite file or lacks the table.
QStringList FileColumns(const QString& file, QString* tableInFile = nullptr);

// Writes a table file holding the workstation table with every row nextRow gives (values in
// the layout's order); nextRow returns false after the last. Values are fitted to the columns
// unless they come already in the stored form (fit false). Returns the rows written.
int Write(const QString& file, const TTableDef& table, const std::function<bool(QVariantList&)>& nextRow,
          bool fit = true);
} // namespace TTableFile
