/*
 * Writes and inspects single-table SQLite files used as table files in archives. Write creates a
 * fresh file, creates one table from its definition and inserts rows from a callback in one
 * transaction. FileColumns opens a received file, lets TReceivedDatabase check it and returns its
 * column names. The column helpers compare names ignoring case; MatchColumns sorts the differences
 * between a file's columns and a layout. Each connection gets its own name from a shared atomic
 * counter.
 */
#include "exchange/Unit_TableFile.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "data/Unit_ReceivedDatabase.h"
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <atomic>

namespace {
std::atomic<int> g_connection{0};
QString ConnectionName()
{
    // Qt connections need distinct names; the atomic pre-increment gives 1, 2, 3… without two
    // threads getting the same one.
    return QString("velta_table_file_%1").arg(++g_connection);
}
} // namespace

QString TTableFile::TableName(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    // Matches ignoring case and returns the name as spelled in the file, or an empty string when
    // no table matches.
    TDatabase::Prepare(q, "select name from sqlite_master where type = 'table' and lower(name) = lower(:t)");
    q.bindValue(":t", table);
    TDatabase::Exec(q);
    return q.next() ? q.value(0).toString() : QString();
}

QStringList TTableFile::Columns(QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    TDatabase::Exec(q, "pragma table_info(" + Quoted(table) + ")");
    QStringList cols;
    while (q.next())
        cols << q.value(1).toString();
    return cols;
}

bool TTableFile::SameColumns(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

bool TTableFile::TColumnMatch::Has(const QString& column) const
{
    return !Missing.contains(column, Qt::CaseInsensitive);
}

TTableFile::TColumnMatch TTableFile::MatchColumns(const QStringList& fileColumns, const QStringList& layoutColumns,
                                                  const QStringList& keyColumns)
{
    TColumnMatch m;
    for (const QString& c : fileColumns)
        if (!layoutColumns.contains(c, Qt::CaseInsensitive))
            m.Extra << c;
    for (const QString& c : layoutColumns)
        if (!fileColumns.contains(c, Qt::CaseInsensitive)) {
            m.Missing << c;
            if (keyColumns.contains(c, Qt::CaseInsensitive))
                m.MissingKeys << c;
        }
    return m;
}

QStringList TTableFile::KeyColumns(const TTableDef& t)
{
    // A single primary key is used as is; the named tables have composite keys, and any other
    // table gets an empty list.
    if (t.primaryKey)
        return {QString::fromLatin1(t.primaryKey)};
    const QString name = QString::fromLatin1(t.name);
    if (name.compare("Brighsp", Qt::CaseInsensitive) == 0)
        return {"BrgGID", "HspGID"};
    if (name.compare("Operator", Qt::CaseInsensitive) == 0)
        return {"WstGID", "UserGID"};
    if (name.compare("PrimDiag", Qt::CaseInsensitive) == 0 || name.compare("MapDiag", Qt::CaseInsensitive) == 0)
        return {"DocLID", "DiagGID", "DiagType"};
    return {};
}

QStringList TTableFile::FileColumns(const QString& file, QString* tableInFile)
{
    const QString base = QFileInfo(file).completeBaseName();
    try {
        TScopedConnection c(ConnectionName(), file, TDatabase::Received);
        const QString name = TReceivedDatabase::CheckTableFile(TDatabase::NativeHandle(c.Db()), file, base);
        if (tableInFile)
            *tableInFile = name;
        return Columns(c.Db(), name);
    } catch (const ERplException&) {
        throw;
    } catch (const std::exception& e) {
        throw ERplException(QString("Файл таблицы %1 в архиве повреждён или не является таблицей базы данных: %2")
                                .arg(base, ExceptionText(e)));
    }
}

int TTableFile::Write(const QString& file, const TTableDef& table, const std::function<bool(QVariantList&)>& nextRow,
                      bool fit)
{
    // Removes any earlier file and its SQLite side files, so the table starts empty.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + suffix);
    int rows = 0;
    try {
        TScopedConnection c(ConnectionName(), file, TDatabase::Create);
        QSqlDatabase& db = c.Db();
        // DELETE journal mode leaves no -wal or -shm file beside the finished table file.
        TDatabase::Exec(db, "pragma journal_mode=DELETE");
        TDatabase::Transaction(db);
        TDatabase::Exec(db, TSchema::CreateStatement(table));
        QSqlQuery ins(db);
        // One positional placeholder per column, in the definition's column order.
        TDatabase::Prepare(
            ins, QString("insert into %1 values (%2)")
                     .arg(QLatin1String(table.name), QStringList(qsizetype(table.columns.size()), "?").join(", ")));
        QVariantList values;
        while (nextRow(values)) {
            for (size_t i = 0; i < table.columns.size(); ++i)
                ins.bindValue(int(i), fit ? TSchema::ToStored(table.columns[i], values.value(qsizetype(i)))
                                          : values.value(qsizetype(i)));
            TDatabase::Exec(ins);
            ++rows;
        }
        TDatabase::Commit(db);
    } catch (...) {
        // On any failure the half-written file is removed; on success the number of inserted rows
        // is returned.
        QFile::remove(file);
        throw;
    }
    return rows;
}
