/*
 * Checks the workstation database for damage and broken links between its tables, and makes and
 * prunes verified copies of it. Check opens the file read-only, runs the engine's integrity check,
 * then a fixed list of rules that each append readable messages to one list; a rule that throws
 * adds a single line and the rest still run. Backup copies through the engine's online backup into
 * a ".part" file beside the destination, checks that copy, and only then puts it in the
 * destination's place; on any failure the part file and its journals are removed. DatedCopies and
 * PruneDatedCopies list the copies named by moment, newest first, and delete all but the newest
 * few.
 */
#include "data/Unit_DatabaseTools.h"
#include "base/Unit_FileLocations.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "data/Unit_Schema.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// Joins the three name columns starting at from (surname, name, patronymic in the callers'
// selects), dropping blank ones, so a patient without a patronymic reads "Surname Name" with no
// stray space.
QString PersonText(const QSqlQuery& q, int from)
{
    QStringList parts;
    for (int i = from; i < from + 3; ++i)
        if (!q.value(i).toString().trimmed().isEmpty())
            parts << q.value(i).toString().trimmed();
    return parts.join(' ');
}

// The engine's check yields exactly one row "ok" for a sound file and one row per problem
// otherwise, so anything but that single row is reported line by line.
void CheckFile(QSqlDatabase& db, QStringList& out)
{
    QSqlQuery q(db);
    TDatabase::Exec(q, "pragma integrity_check");
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    if (problems != QStringList{"ok"})
        for (const QString& p : problems)
            out << QString("Файл базы данных повреждён: %1").arg(p);
}

void CheckAddresses(QSqlDatabase& db, QStringList& out)
{
    QSqlQuery q(db);
    // A null AdrLID and an AdrLID with no Address row are both found here; column 1 being null
    // tells the two messages apart.
    TDatabase::Exec(q, "select p.PrnLID, p.AdrLID, p.PrnSurName, p.PrnName, p.PrnOtch from Person p "
                       "where p.AdrLID is null or not exists (select 1 from Address a where a.AdrLID = p.AdrLID) "
                       "order by p.PrnLID");
    while (q.next())
        out << (q.value(1).isNull()
                    ? QString("Пациент %1 (%2): нет адреса").arg(q.value(0).toString(), PersonText(q, 2))
                    : QString("Пациент %1 (%2): адрес %3 не найден в таблице Address")
                          .arg(q.value(0).toString(), PersonText(q, 2), q.value(1).toString()));
}

void CheckDocuments(QSqlDatabase& db, QStringList& out)
{
    QSqlQuery q(db);
    TDatabase::Exec(q, "select d.DocLID, d.DtpGID, d.PrnLID from Document d where "
                       "(d.DtpGID = 1 and not exists (select 1 from PrimaryInspection s where s.DocLID = d.DocLID)) or "
                       "(d.DtpGID = 2 and not exists (select 1 from ScriningCard c where c.DocLID = d.DocLID)) or "
                       "d.DtpGID is null or d.DtpGID not in (1, 2) order by d.DocLID");
    while (q.next()) {
        // A null kind becomes 0 and so falls into the unknown-kind message, like any kind other
        // than 1 or 2.
        const int kind = q.value(1).isNull() ? 0 : q.value(1).toInt();
        const QString doc = q.value(0).toString(), person = q.value(2).toString();
        if (kind == 1)
            out << QString(
                       "Документ %1 пациента %2 (лист первичного обследования): нет строки в таблице PrimaryInspection")
                       .arg(doc, person);
        else if (kind == 2)
            out << QString("Документ %1 пациента %2 (карта скрининга): нет строки в таблице ScriningCard")
                       .arg(doc, person);
        else
            out << QString("Документ %1 пациента %2: неизвестный вид документа (DtpGID = %3)")
                       .arg(doc, person, q.value(1).toString());
    }
    // Both diagnosis link tables share one statement, the table name inserted twice; a null
    // DiagGID is printed as NULL rather than as an empty value.
    for (const char* table : {"PrimDiag", "MapDiag"}) {
        TDatabase::Exec(q, QString("select DocLID, DiagGID from %1 where DiagGID is null or not exists "
                                   "(select 1 from Diagnosis g where g.DiagGID = %1.DiagGID) order by DocLID, DiagGID")
                               .arg(QLatin1String(table)));
        while (q.next())
            out << QString("Диагноз документа %1 (таблица %2): кода %3 нет в справочнике Diagnosis")
                       .arg(q.value(0).toString(), QLatin1String(table),
                            q.value(1).isNull() ? "NULL" : q.value(1).toString());
    }
}

// The counter of a table holds the last identifier issued, except Document's, which holds the
// next one to issue (the data module's GetNextID); either way no row may hold an identifier
// the counter would issue again.
void CheckCounters(QSqlDatabase& db, QStringList& out)
{
    QSqlQuery q(db);
    TDatabase::Exec(q, "select TableName, AutoIncVal from SysTable order by TableName");
    // The counters are read into memory first because the same query object then runs each max()
    // statement, which would discard the rows still to be read.
    std::vector<std::pair<QString, qint64>> counters;
    while (q.next())
        counters.emplace_back(q.value(0).toString(), q.value(1).toLongLong());
    for (const auto& [name, value] : counters) {
        const TTableDef* t = TSchema::Table(name);
        // Only tables the schema knows and whose primary key ends in LID are checked; any other
        // SysTable row is passed over.
        if (!t || !t->primaryKey || !QLatin1String(t->primaryKey).endsWith(QLatin1String("LID")))
            continue;
        TDatabase::Exec(q, QString("select max(%1) from %2").arg(QLatin1String(t->primaryKey), QLatin1String(t->name)));
        // An empty table gives a null maximum and cannot clash with any counter.
        if (!q.next() || q.value(0).isNull())
            continue;
        const qint64 max = q.value(0).toLongLong();
        const bool nextToIssue = QLatin1String(t->name) == QLatin1String("Document");
        // With a counter of the last issued identifier, value 10 and max 10 is fine and max 11 is
        // reported; Document's counter holds the next one, so value 10 with max 10 is already
        // reported, as 10 would be issued twice.
        if (nextToIssue ? value <= max : value < max)
            out << QString("Счётчик таблицы %1 в SysTable (%2) отстаёт от её идентификаторов (наибольший %3 = %4): "
                           "новые записи получат занятые номера")
                       .arg(QLatin1String(t->name))
                       .arg(value)
                       .arg(QLatin1String(t->primaryKey))
                       .arg(max);
    }
}

void CheckRegistryKeys(QSqlDatabase& db, QStringList& out)
{
    QSqlQuery q(db);
    // Keys are grouped through upper(), the connection's Unicode function, so two Cyrillic keys
    // differing only in case count as one; blank and null keys are left out, and min(paspor) picks
    // one spelling to show.
    TDatabase::Exec(q, "select min(paspor), group_concat(PrnLID, ', ') from "
                       "(select paspor, PrnLID from Person where trim(coalesce(paspor, '')) <> '' order by PrnLID) "
                       "group by upper(paspor) having count(*) > 1 order by 1");
    while (q.next())
        out << QString("Регистрационный ключ %1 (Person.paspor) у нескольких пациентов: %2")
                   .arg(q.value(0).toString(), q.value(1).toString());
}

// The dated copy's name: velta_yyyyMMdd_hhmmss.db, which sorts by its moment.
const QRegularExpression& DatedCopyName()
{
    // Static, so the pattern is compiled once and shared by every call.
    static const QRegularExpression re(QStringLiteral(R"(^velta_\d{8}_\d{6}\.db$)"));
    return re;
}

// Owns a connection made directly through the engine, with the same busy timeout as the program's
// other connections, and closes it when the scope ends.
class TRawConnection {
public:
    TRawConnection(const QString& file, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_h, flags, nullptr);
        if (rc != SQLITE_OK)
            throw EDatabaseError(QString("Не удаётся открыть базу данных \"%1\": %2").arg(file, Error()));
        sqlite3_busy_timeout(m_h, TDatabase::BusyTimeoutMs);
    }
    ~TRawConnection() { sqlite3_close_v2(m_h); }
    TRawConnection(const TRawConnection&) = delete;
    TRawConnection& operator=(const TRawConnection&) = delete;
    sqlite3* Handle() const { return m_h; }
    // The engine leaves the handle null only when it could not allocate one, hence the
    // out-of-memory text.
    QString Error() const { return m_h ? QString::fromUtf8(sqlite3_errmsg(m_h)) : QString("нет памяти"); }
    void Exec(const char* sql)
    {
        if (sqlite3_exec(m_h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EDatabaseError(Error());
    }

private:
    sqlite3* m_h = nullptr;
};

} // namespace

QStringList TDatabaseTools::Check(const QString& databaseFile)
{
    if (!QFileInfo(databaseFile).isFile())
        throw EFileError(QString("Файл базы данных \"%1\" не найден").arg(databaseFile));
    // Read-only, so the check itself never writes to the file it examines.
    TScopedConnection c("velta_check", databaseFile, TDatabase::ReadOnly);
    QStringList out;
    // A failing integrity check is reported as damage in the list instead of ending the whole
    // check.
    try {
        CheckFile(c.Db(), out);
    } catch (const std::exception& e) {
        out << QString("Файл базы данных повреждён: %1").arg(ExceptionText(e));
    }
    using TRule = void (*)(QSqlDatabase&, QStringList&);
    const std::pair<const char*, TRule> rules[] = {{"адресов пациентов", CheckAddresses},
                                                   {"документов", CheckDocuments},
                                                   {"счётчиков SysTable", CheckCounters},
                                                   {"регистрационных ключей", CheckRegistryKeys}};
    for (const auto& [what, rule] : rules) {
        try {
            rule(c.Db(), out);
        } catch (const std::exception& e) {
            out << QString("Проверка %1 не выполнена: %2").arg(QString::fromUtf8(what), ExceptionText(e));
        }
    }
    return out;
}

void TDatabaseTools::Backup(const QString& databaseFile, const QString& destFile)
{
    const QFileInfo source(databaseFile);
    if (!source.isFile())
        throw EFileError(QString("Файл базы данных \"%1\" не найден").arg(databaseFile));
    const QFileInfo dest(destFile);
    // Canonical paths catch a destination that reaches the source through another name or a link.
    if (dest.exists() && dest.canonicalFilePath() == source.canonicalFilePath())
        throw EFileError(QString("Копия не может заменить саму базу данных \"%1\"").arg(databaseFile));
    if (dest.exists() && !dest.isFile())
        throw EFileError(QString("\"%1\" не является файлом").arg(destFile));
    if (!dest.absoluteDir().exists())
        throw EFileError(QString("Папка \"%1\" не существует").arg(dest.absolutePath()));
    const QString part = dest.absoluteFilePath() + ".part";
    const auto removePart = [&] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(part + suffix);
    };
    // Leftovers of an earlier failed attempt are removed so the backup writes into a fresh file.
    removePart();
    try {
        {
            TRawConnection from(databaseFile, SQLITE_OPEN_READONLY);
            TRawConnection to(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            sqlite3_backup* b = sqlite3_backup_init(to.Handle(), "main", from.Handle(), "main");
            if (!b)
                throw EDatabaseError(
                    QString("Не удаётся начать копирование базы данных \"%1\": %2").arg(databaseFile, to.Error()));
            // All pages in one step: one read transaction, so the copy is one moment of the
            // database; a writer in WAL mode goes on meanwhile. A lock held by a writer in the
            // other journal modes is waited for as the busy timeout allows.
            int rc = sqlite3_backup_step(b, -1);
            // Up to BusyTimeoutMs / 100 retries 100 ms apart: with 10000 ms, 100 retries, about
            // ten more seconds on top of the connection's own wait.
            for (int tries = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < TDatabase::BusyTimeoutMs / 100;
                 ++tries) {
                sqlite3_sleep(100);
                rc = sqlite3_backup_step(b, -1);
            }
            // Finishing is needed on every path to release the backup object; its result counts as
            // well as the step's.
            const int finish = sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE || finish != SQLITE_OK)
                throw EDatabaseError(
                    QString("Не удаётся скопировать базу данных \"%1\": %2").arg(databaseFile, to.Error()));
            // The copy is one self-contained file, whatever journal the original keeps.
            to.Exec("pragma journal_mode=DELETE");
        }
        {
            // The raw connections are closed by the end of the block above, so this check reads
            // the finished file; its own block closes it again before the rename.
            TScopedConnection check("velta_backup_check", part, TDatabase::ReadOnly);
            QSqlQuery q(check.Db());
            TDatabase::Exec(q, "pragma integrity_check");
            if (!q.next() || q.value(0).toString() != "ok")
                throw EDatabaseError(
                    QString("Копия базы данных \"%1\" не прошла проверку: %2").arg(destFile, q.value(0).toString()));
        }
        // Permissions are narrowed on the part file, so the destination never exists with wider
        // ones.
        KeepPrivate(part);
        // Qt's rename does not replace an existing file, so the old copy is removed first.
        if (dest.exists() && !QFile::remove(dest.absoluteFilePath()))
            throw EFileError(QString("Не удаётся заменить файл \"%1\"").arg(destFile));
        if (!QFile::rename(part, dest.absoluteFilePath()))
            throw EFileError(QString("Не удаётся записать файл \"%1\"").arg(destFile));
    } catch (...) {
        removePart();
        throw;
    }
}

QStringList TDatabaseTools::DatedCopies(const QString& folder)
{
    QStringList copies;
    const QDir dir(folder);
    // Reversed name order puts the newest dated copy first, since the names sort by their moment.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::Reversed))
        if (DatedCopyName().match(name).hasMatch())
            copies << dir.filePath(name);
    return copies;
}

QStringList TDatabaseTools::PruneDatedCopies(const QString& folder, int keep, const QString& justMade)
{
    const QString made = QFileInfo(justMade).absoluteFilePath();
    // The copy just made counts as one kept copy and is skipped below, so it is never deleted;
    // with keep 3 it and the two newest others remain.
    int kept = made.isEmpty() || !QFileInfo::exists(made) ? 0 : 1;
    QStringList deleted;
    for (const QString& copy : DatedCopies(folder)) {
        if (QFileInfo(copy).absoluteFilePath() == made)
            continue;
        // At least one copy is always kept, even when keep is zero or negative.
        if (kept < std::max(keep, 1)) {
            ++kept;
            continue;
        }
        // A copy that cannot be removed is left out of the returned list and not retried.
        if (QFile::remove(copy))
            deleted << copy;
    }
    return deleted;
}
