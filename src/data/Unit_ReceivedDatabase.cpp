/*
 * Implements the hardening and the checks of a received SQLite file on a raw sqlite3 connection.
 * Harden sets options, limits and a progress handler whose deadline travels in its void* argument.
 * CheckTableFile then reads the header, runs the integrity check and walks sqlite_schema through
 * EachRow, turning each failure into ERplException via Refuse.
 */
#include "data/Unit_ReceivedDatabase.h"
#include "base/Unit_Exceptions.h"
#include <QFileInfo>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <sqlite3.h>

namespace {
using TSteady = std::chrono::steady_clock;

// The deadline travels in the handler's own argument: nothing to keep alive beside the
// connection.
int StopAfterDeadline(void* deadline)
{
    // Milliseconds of the steady clock, the unit Harden stores; a nonzero return makes SQLite
    // abort the running statement with SQLITE_INTERRUPT.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(TSteady::now().time_since_epoch()).count();
    return now > static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(deadline)) ? 1 : 0;
}

QString Text(const unsigned char* s)
{
    // A NULL column gives a null QString, so an index without sql text reads as empty.
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

[[noreturn]] void Refuse(const QString& file, const QString& reason)
{
    throw ERplException(QString("Файл %1 архива отклонён: %2").arg(QFileInfo(file).fileName(), reason));
}

// Runs a statement over the file, each row to f; false when it failed (the handler stopped it,
// the file is damaged).
template <class F> bool EachRow(sqlite3* db, const char* sql, F f, QString* error)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        f(stmt);
    // Rows already handed to f stay handed; an interrupt from the progress handler is reported as
    // the time bound rather than SQLite's own message.
    if (rc != SQLITE_DONE)
        *error = rc == SQLITE_INTERRUPT
                     ? QString("проверка файла заняла больше %1 с").arg(TReceivedDatabase::MaxSeconds)
                     : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}
} // namespace

namespace TReceivedDatabase {

void Harden(sqlite3* db)
{
    int unused = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &unused);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, MaxStatementBytes);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, MaxColumns);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 5);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    sqlite3_exec(db, "pragma mmap_size=0", nullptr, nullptr, nullptr);
    // The deadline is fixed here, once: every later statement on this connection shares the same
    // MaxSeconds counted from the Harden call, not a bound of its own.
    const auto deadline = std::chrono::duration_cast<std::chrono::milliseconds>(
                              (TSteady::now() + std::chrono::seconds(MaxSeconds)).time_since_epoch())
                              .count();
    sqlite3_progress_handler(db, 10000, StopAfterDeadline,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(deadline)));
}

QString CheckTableFile(sqlite3* db, const QString& file, const QString& expectedTable)
{
    QFile header(file);
    // The first 16 bytes must be the SQLite header string with its trailing zero; testing them
    // before any statement gives a plain message for a file that is no database.
    if (!header.open(QIODevice::ReadOnly) || header.read(16) != QByteArray("SQLite format 3\0", 16))
        throw ERplException(QString("Файл таблицы %1 в архиве повреждён или не является таблицей базы данных: "
                                    "file is not a database")
                                .arg(QFileInfo(file).completeBaseName()));
    header.close();

    QString error;
    QStringList problems;
    // integrity_check(10) yields at most ten problem lines, or one "ok" row for a sound file;
    // every other line is collected.
    if (!EachRow(
            db, "pragma integrity_check(10)",
            [&](sqlite3_stmt* s) {
                const QString line = Text(sqlite3_column_text(s, 0));
                if (line != "ok")
                    problems << line;
            },
            &error))
        Refuse(file, "файл повреждён: " + error);
    if (!problems.isEmpty())
        Refuse(file, "файл повреждён: " + problems.join("; "));

    QString table;
    QStringList others;
    const bool read = EachRow(
        db, "select type, name, tbl_name, sql from sqlite_schema",
        [&](sqlite3_stmt* s) {
            const QString type = Text(sqlite3_column_text(s, 0));
            const QString name = Text(sqlite3_column_text(s, 1));
            const QString owner = Text(sqlite3_column_text(s, 2));
            const QString sql = Text(sqlite3_column_text(s, 3)).simplified();
            const bool virtualTable = sql.startsWith("create virtual", Qt::CaseInsensitive);
            // Only the first ordinary table matching the name, letter case ignored, is taken, and
            // only that table's indexes are let pass; views, triggers, other tables and their
            // indexes, and a virtual table even of the expected name all land in others.
            if (type == "table" && !virtualTable && table.isEmpty()
                && name.compare(expectedTable, Qt::CaseInsensitive) == 0)
                table = name;
            else if (type == "index" && owner.compare(expectedTable, Qt::CaseInsensitive) == 0)
                return; // the table's own indexes (its primary key's too)
            else
                others << QString("%1 %2").arg(virtualTable ? QString("virtual table") : type, name);
        },
        &error);
    if (!read)
        Refuse(file, "схема не читается: " + error);
    // A few names are enough to say what the file is; a file of many is named by its count.
    if (others.size() > 5)
        others = others.mid(0, 5) << QString("ещё %1").arg(others.size() - 5);
    // A missing table is refused first, naming what the file holds instead; a present table with
    // anything beside it is refused next.
    if (table.isEmpty())
        Refuse(file, QString("в нём нет таблицы %1").arg(expectedTable)
                         + (others.isEmpty() ? QString() : ", только " + others.join(", ")));
    if (!others.isEmpty())
        Refuse(file, QString("кроме таблицы %1 в нём есть %2").arg(table, others.join(", ")));
    // The name comes back as the file spells it, which may differ in letter case from
    // expectedTable.
    return table;
}

} // namespace TReceivedDatabase
