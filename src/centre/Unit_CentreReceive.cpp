/*
 * Takes one workstation export archive into the regional PostgreSQL database, refusing it with the
 * file's name and a reason when any check fails. Receive first checks the archive without writing
 * anything: its volumes, entry names, comment, seal, content hash, exchange format and each table
 * file's columns. Inside one transaction, under a per-workstation lock, it then applies the
 * archive's deletions, loads or merges the other tables, replaces the diagnoses of documents that
 * won, and records the workstation and the archive. StageRows streams a table file's rows through
 * COPY, and MergeStatement builds the upsert that keeps the later LastUpdate.
 */
#include "centre/Unit_CentreReceive.h"
#include "data/Unit_ReceivedDatabase.h"
#include "exchange/Unit_ExchangeFormat.h"
#include "centre/Unit_CentreSchema.h"
#include "centre/Unit_PgConnection.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Schema.h"
#include "exchange/RplThreads.h"
#include "exchange/Unit_Archive.h"
#include "exchange/Unit_SealedArchive.h"
#include "exchange/Unit_TableFile.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <charconv>
#include <map>
#include <sqlite3.h>

namespace {

// Latin-1 is enough for the table and column names of the schema used here.
QString L(const char* s)
{
    return QString::fromLatin1(s);
}

// The document tables and their diagnosis tables: a sheet or card received replaces the
// diagnoses of its document.
struct TDocPair {
    const char* sheet;
    const char* diag;
};
// Each sheet table paired with its diagnosis table; the pair's diagnoses are replaced per DocLID
// after the sheet is merged.
const TDocPair kDocPairs[] = {{"PrimaryInspection", "PrimDiag"}, {"ScriningCard", "MapDiag"}};
// Tables whose rows belong to a document (DocLID): deletions are applied to each, and their rows
// pass the deleted-document filter.
const char* const kDocumentTables[] = {"Document", "PrimaryInspection", "ScriningCard", "PrimDiag", "MapDiag"};

// Case-insensitive, so a name differing only in case still counts as a document table.
bool IsDocumentTable(const QString& name)
{
    for (const char* t : kDocumentTables)
        if (name.compare(L(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Case-insensitive match against the schema's column names.
bool HasColumn(const TTableDef& t, const char* column)
{
    for (const TColumnDef& c : t.columns)
        if (qstricmp(c.name, column) == 0)
            return true;
    return false;
}

// RgnWst comes first, then the schema's columns in order; StageRows writes the workstation number
// first for the same reason, so the COPY lines and this list agree.
QStringList ColumnList(const TTableDef& t)
{
    QStringList cols{"RgnWst"};
    for (const TColumnDef& c : t.columns)
        cols << L(c.name);
    return cols;
}

// Every refusal message names only the file's base name and states that the centre database was
// not changed.
QString Refused(const QString& file, const QString& reason)
{
    return QString("Файл %1 не принят: %2. База данных центра не изменена.").arg(QFileInfo(file).fileName(), reason);
}

// The archive's SHA-256 over its joined volumes: the same archive, whatever its file name.
QString ContentHash(const QStringList& volumes)
{
    // Volumes are hashed in the order TArchiver::Volumes returns them, so a renamed copy of the
    // same volumes gives the same hash and is found as already received.
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& v : volumes) {
        QFile f(v);
        if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
            throw EFileError(QString("Не удаётся прочитать файл \"%1\"").arg(v));
    }
    return QString::fromLatin1(h.result().toHex());
}

struct TSqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct TStmtCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// Copies the rows of a table file into the staging table with the workstation's number in
// front. Values go as the file holds them; an empty value of a column that is not text is
// NULL. Returns the rows.
int StageRows(TPgConnection& db, const TTableDef& t, const QString& file, const QString& tableInFile, int wst,
              const QString& target, const TTableFile::TColumnMatch& match)
{
    sqlite3* raw = nullptr;
    // The file is this run's own: no other thread touches it, so no locking per call.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails; the closer releases it before
        // throwing.
        std::unique_ptr<sqlite3, TSqliteCloser> closer(raw);
        throw ERplException(QString("таблица %1 не читается").arg(L(t.name)));
    }
    std::unique_ptr<sqlite3, TSqliteCloser> src(raw);
    TReceivedDatabase::Harden(src.get());
    QStringList quoted;
    // A column the file lacks (a workstation of an older format) is read as empty; columns
    // the centre does not know are not read at all.
    for (const TColumnDef& c : t.columns)
        quoted << (match.Has(L(c.name)) ? QString("\"%1\"").arg(L(c.name)) : QString("null"));
    const QByteArray sql = QString("select %1 from \"%2\"").arg(quoted.join(", "), tableInFile).toUtf8();
    sqlite3_stmt* rawStmt = nullptr;
    if (sqlite3_prepare_v2(src.get(), sql.constData(), int(sql.size()), &rawStmt, nullptr) != SQLITE_OK)
        throw ERplException(
            QString("таблица %1 не читается: %2").arg(L(t.name), QString::fromUtf8(sqlite3_errmsg(src.get()))));
    std::unique_ptr<sqlite3_stmt, TStmtCloser> stmt(rawStmt);

    const int n = int(t.columns.size());
    std::vector<bool> isText(n);
    for (int i = 0; i < n; ++i)
        isText[i] = t.columns[i].type == TColumnType::Text;
    // Written at the start of every COPY line, filling the RgnWst column that ColumnList puts
    // first.
    const QByteArray prefix = QByteArray::number(wst);
    // The rows go to target, either a stage_ table or the real table when the caller copies
    // directly.
    db.CopyBegin(target, ColumnList(t));
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        std::string& line = db.CopyBuffer();
        line.append(prefix.constData(), size_t(prefix.size()));
        for (int i = 0; i < n; ++i) {
            line += '\t';
            // Numbers are written here rather than through SQLite's text conversion: the
            // same digits (doubles in their shortest exact form) at a fraction of the cost.
            switch (sqlite3_column_type(stmt.get(), i)) {
            case SQLITE_NULL:
                // \N is the NULL marker of PostgreSQL's COPY text format.
                line += "\\N";
                continue;
            case SQLITE_INTEGER: {
                // 24 bytes hold any int64 in decimal: at most 19 digits plus a sign.
                char digits[24];
                const auto r = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt.get(), i));
                line.append(digits, size_t(r.ptr - digits));
                continue;
            }
            case SQLITE_FLOAT: {
                // 32 bytes hold the shortest round-trip form of any double, including sign,
                // exponent and point.
                char digits[32];
                const auto r = std::to_chars(digits, digits + sizeof digits, sqlite3_column_double(stmt.get(), i));
                line.append(digits, size_t(r.ptr - digits));
                continue;
            }
            default:
                break;
            }
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
            const int length = sqlite3_column_bytes(stmt.get(), i);
            // An empty value in a text column stays an empty string; in a numeric or date column
            // it becomes NULL so the server does not reject it.
            if (length == 0 && !isText[i])
                line += "\\N";
            else
                TPgConnection::AppendCopyText(line, text, length);
        }
        line += '\n';
        db.CopyRowWritten();
        ++rows;
    }
    // Anything but SQLITE_DONE means the read stopped early; the copy is ended before the error is
    // thrown.
    if (rc != SQLITE_DONE) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(src.get()));
        db.CopyEnd();
        throw ERplException(QString("таблица %1 не читается: %2").arg(L(t.name), error));
    }
    db.CopyEnd();
    return rows;
}

QString DeletedFilter(const QString& alias)
{
    // True when the row's document has not been deleted on its own workstation: both RgnWst and
    // DocLID must match an entry of DeletedDocument.
    return QString("not exists (select 1 from DeletedDocument x where x.RgnWst = %1.RgnWst and x.DocLID = %1.DocLID)")
        .arg(alias);
}

// Moves the staged rows of a keyed table into the table: new keys are added, a known key is
// replaced only by a row with a later LastUpdate. Returns the statement.
QString MergeStatement(const TTableDef& t, const QString& returning = QString())
{
    // Example of the result: insert into T as t (RgnWst, K, A, LastUpdate) select s.RgnWst, s.K,
    // s.A, s.LastUpdate from stage_T s on conflict (key) do update set A = excluded.A, ... where
    // the LastUpdate rule holds.
    const QStringList cols = ColumnList(t);
    const QStringList key = TCentreSchema::KeyColumns(t);
    const QString name = L(t.name);
    QStringList sets;
    for (const QString& c : cols)
        if (!key.contains(c, Qt::CaseInsensitive))
            sets << QString("%1 = excluded.%1").arg(c);
    QStringList sourceCols;
    for (const QString& c : cols)
        sourceCols << "s." + c;
    QString select = QString("select %1 from stage_%2 s").arg(sourceCols.join(", "), name);
    if (IsDocumentTable(name))
        select += " where " + DeletedFilter("s");
    // A table without its own key on the workstation may hold a key twice: the latest counts.
    if (!t.primaryKey) {
        QStringList keyed;
        for (const QString& k : key)
            keyed << "s." + k;
        // mid(7) drops the leading "select " so the column list can follow "distinct on (...)";
        // ordering by LastUpdate desc nulls last keeps the newest staged row per key and puts rows
        // with no date last.
        select = QString("select distinct on (%1) %2 order by %1, s.LastUpdate desc nulls last")
                     .arg(keyed.join(", "), select.mid(7));
    }
    QString sql = QString("insert into %1 as t (%2) %3 on conflict (%4) do update set %5")
                      .arg(name, cols.join(", "), select, key.join(", "), sets.join(", "));
    if (HasColumn(t, "LastUpdate"))
        sql += " where t.LastUpdate is null or excluded.LastUpdate > t.LastUpdate";
    if (!returning.isEmpty())
        sql += " returning " + returning;
    return sql;
}

} // namespace

bool TCentreReceiver::ParseExportComment(const QString& comment, int& wstGID, QDateTime& start, QDateTime& end)
{
    TServiceInfo info;
    if (!ParseServiceInfo(comment, info))
        return false;
    // The end of the period is read from the 14 characters at position 22 in yyyyMMddhhmmss form;
    // a comment shorter than 36 characters, or one whose characters there are no valid time, is
    // not an export's.
    end = QDateTime::fromString(comment.mid(22, 14), "yyyyMMddhhmmss");
    if (comment.size() < 36 || !end.isValid())
        return false;
    wstGID = info.WstGID;
    start = info.Stamp;
    return true;
}

TReceiveResult TCentreReceiver::Receive(const QString& file, const QDateTime& now)
{
    TReceiveResult result;
    // An empty list means not even the first volume exists.
    const QStringList volumes = TArchiver::Volumes(file);
    if (volumes.isEmpty())
        throw ERplException(Refused(file, "файл не найден"));

    // Everything is checked before the transaction begins.
    QStringList entries;
    if (!TArchiver::EntryNames(file, entries)) {
        // A last volume exactly VolumeSize long is taken as one followed by another, so the
        // message names the next volume's file rather than calling the archive damaged.
        if (QFileInfo(volumes.last()).size() == TArchiver::VolumeSize)
            throw ERplException(
                Refused(file, QString("не найден следующий том архива %1")
                                  .arg(QFileInfo(TArchiver::VolumeName(file, int(volumes.size()) + 1)).fileName())));
        throw ERplException(Refused(file, "архив повреждён или не является ZIP-архивом"));
    }
    // Only flat entry names pass: anything with a slash or backslash, or rejected by
    // SafeEntryName, refuses the whole archive before extraction.
    for (const QString& e : entries)
        if (!TArchiver::SafeEntryName(e) || e.contains('/') || e.contains('\\'))
            throw ERplException(Refused(file, QString("недопустимое имя файла в архиве \"%1\"").arg(e)));
    QDateTime start, end;
    if (!ParseExportComment(TArchiver::ReadArchiveComment(file), result.WstGID, start, end))
        throw ERplException(Refused(file, "в комментарии архива нет служебной информации выгрузки рабочего места"));
    if (result.WstGID <= 0)
        throw ERplException(Refused(file, "в служебной информации нет номера рабочего места"));
    result.PeriodStart = start;
    result.PeriodEnd = end;
    // Sealed for the centre: opened below with the centre's key, or refused now.
    const QString wholeComment = TArchiver::ReadWholeComment(file);
    result.Sealed = TSealedArchive::IsSealed(wholeComment);
    // A sealed archive without the centre's secret key is refused before anything is unpacked.
    if (result.Sealed && m_keys.SecretKey.isEmpty())
        throw ERplException(
            Refused(file, "архив зашифрован для центра, а секретный ключ центра не указан (--key ФАЙЛ)"));
    if (!result.Sealed && m_requireSealed)
        throw ERplException(Refused(file, "архив не зашифрован, а центр принимает только зашифрованные архивы"));

    // The hash is computed once and used both for the duplicate checks and for the CentreArchive
    // row written at the end.
    const QString content = ContentHash(volumes);
    // Called twice: here to skip unpacking an archive already taken, and again under the lock,
    // since another run may have recorded it meanwhile. Either way the earlier receipt time is
    // returned.
    const auto receivedBefore = [&] {
        const TPgResult earlier = m_db.Exec(
            "select to_char(ReceivedAt, 'YYYY-MM-DD HH24:MI:SS') from CentreArchive where Content = $1", {content});
        if (earlier.Rows() == 0)
            return false;
        result.AlreadyReceived = true;
        result.ReceivedAt = QDateTime::fromString(earlier.Scalar().toString(), "yyyy-MM-dd hh:mm:ss");
        return true;
    };
    if (receivedBefore())
        return result;

    // The folder and the extracted files go away when this object leaves scope, after the
    // transaction.
    QTemporaryDir folder;
    if (!folder.isValid() || TArchiver::ExtractArchive(folder.path(), file) != TArchiver::Ok)
        throw ERplException(Refused(file, "архив не распаковывается"));
    if (result.Sealed) {
        try {
            TSealedArchive::OpenFolder(folder.path(), m_keys, wholeComment);
        } catch (const ESealError& e) {
            throw ERplException(Refused(file, e.Message()));
        }
    }
    try {
        // An exchange format this program cannot read refuses the archive with the format check's
        // message.
        result.Format = TExchangeFormat::RequireReadable(folder.path()).Text();
    } catch (const ERplException& e) {
        throw ERplException(Refused(file, e.Message()));
    }
    struct TStaged {
        const TTableDef* table;
        QString file, tableInFile;
        TTableFile::TColumnMatch match;
    };
    std::vector<TStaged> staged;
    for (const QString& e : entries) {
        if (!e.endsWith(".db", Qt::CaseInsensitive))
            continue; // the export log
        const QString base = QFileInfo(e).completeBaseName();
        const TTableDef* t = TSchema::Table(base);
        // SysTable is in the schema but is never taken from an archive; naming it refuses the
        // archive like an unknown table.
        if (!t || L(t->name).compare("SysTable", Qt::CaseInsensitive) == 0)
            throw ERplException(Refused(file, QString("таблица %1 неизвестна региональной базе данных").arg(base)));
        TStaged s{t, folder.filePath(e), QString(), {}};
        QStringList columns;
        try {
            columns = TTableFile::FileColumns(s.file, &s.tableInFile);
        } catch (const std::exception& ex) {
            throw ERplException(Refused(file, ExceptionText(ex)));
        }
        // Only key columns are mandatory: a missing key refuses the archive, while extra or
        // missing ordinary columns only add a line to Notes.
        s.match = TTableFile::MatchColumns(columns, TSchema::ColumnNames(L(t->name)), TTableFile::KeyColumns(*t));
        if (!s.match.Ok())
            throw ERplException(
                Refused(file, QString("в таблице %1 нет ключевого поля %2").arg(base, s.match.MissingKeys.join(", "))));
        if (!s.match.Extra.isEmpty())
            result.Notes
                << QString("%1: поля %2 неизвестны центру и не приняты").arg(L(t->name), s.match.Extra.join(", "));
        if (!s.match.Missing.isEmpty())
            result.Notes << QString("%1: полей %2 нет в архиве, они записаны пустыми")
                                .arg(L(t->name), s.match.Missing.join(", "));
        // A table named twice in the export list travels once.
        if (std::none_of(staged.begin(), staged.end(), [&](const TStaged& x) { return x.table == t; }))
            staged.push_back(s);
    }

    const int wst = result.WstGID;
    // All writes from here to Commit are one transaction, so a refusal thrown inside leaves the
    // centre database as it was.
    TPgTransaction tr(m_db);
    try {
        // One archive of a workstation at a time: the choices below read what is there.
        m_db.Exec("select pg_advisory_xact_lock(7240, $1)", {wst});
        // The same archive may have been taken in by another run while this one unpacked it.
        if (receivedBefore())
            return result;
        // A table that holds nothing of this workstation yet (its first export, the large
        // one) takes the archive's rows as they are, by COPY straight into the table; the
        // others go through a staging table and the LastUpdate rule. Decided before any write.
        std::map<QString, bool> empty;
        // Computed for every schema table before any write, so a table's emptiness reflects the
        // state before this archive. The boolean comes back as its text form, "t" for true.
        for (const TTableDef& t : TSchema::Tables())
            empty[L(t.name)] =
                m_db.Exec(QString("select not exists (select 1 from %1 where RgnWst = $1)").arg(L(t.name)), {wst})
                    .Scalar()
                    .toString()
                == "t";
        std::map<QString, const TStaged*> present;
        for (const TStaged& s : staged)
            present[L(s.table->name)] = &s;
        // The staging table is created even when the archive lacks the table, so the following
        // merge simply sees no rows. present[name] is null for tables not in the archive.
        const auto stage = [&](const QString& name) {
            m_db.Exec(QString("create temp table stage_%1 (like %1) on commit drop").arg(name));
            if (const TStaged* s = present[name])
                result.RowCounts.append(
                    {name, StageRows(m_db, *s->table, s->file, s->tableInFile, wst, "stage_" + name, s->match)});
        };
        const auto copyDirect = [&](const QString& name) {
            if (const TStaged* s = present[name])
                result.RowCounts.append(
                    {name, StageRows(m_db, *s->table, s->file, s->tableInFile, wst, name, s->match)});
        };

        // Deletions first: what they name goes, and stays gone whatever else arrives.
        stage("DeletedDocument");
        m_db.Exec(MergeStatement(*TSchema::Table("DeletedDocument")));
        for (const char* t : kDocumentTables)
            m_db.Exec(
                QString("delete from %1 d using stage_DeletedDocument x where d.RgnWst = $1 and d.DocLID = x.DocLID")
                    .arg(L(t)),
                {wst});
        // Any deletion record of this workstation, old or new, rules out the direct COPY of
        // document tables, since COPY cannot filter deleted documents.
        const bool noDeletions =
            m_db.Exec("select not exists (select 1 from DeletedDocument where RgnWst = $1)", {wst}).Scalar().toString()
            == "t";
        const auto direct = [&](const QString& name) {
            // Direct COPY needs three things: the table held nothing of this workstation, it has a
            // primary key (so the archive cannot hold a key twice), and, for a document table, no
            // deletions exist.
            return empty[name] && TSchema::Table(name)->primaryKey && (!IsDocumentTable(name) || noDeletions);
        };

        for (const TStaged& s : staged) {
            const QString name = L(s.table->name);
            // DeletedDocument is already done, and the sheet and diagnosis tables are handled by
            // the pair loop below.
            if (name == "DeletedDocument" || name == "PrimDiag" || name == "MapDiag" || name == "PrimaryInspection"
                || name == "ScriningCard")
                continue;
            if (direct(name)) {
                copyDirect(name);
            } else {
                stage(name);
                m_db.Exec(MergeStatement(*s.table));
            }
        }
        for (const TDocPair& p : kDocPairs) {
            const QString sheet = L(p.sheet), diag = L(p.diag);
            const bool sheetDirect = direct(sheet);
            // Diagnoses go straight in when neither the documents nor the diagnoses of this
            // workstation are here yet: every row of the archive then belongs.
            if (sheetDirect && empty[diag] && noDeletions) {
                copyDirect(sheet);
                copyDirect(diag);
                continue;
            }
            // applied_<diag> collects the DocLIDs whose diagnoses are replaced by the archive's.
            const QString applied = "applied_" + diag;
            m_db.Exec(QString("create temp table %1 (DocLID integer) on commit drop").arg(applied));
            QString inArchive;
            if (sheetDirect) {
                copyDirect(sheet);
                // After a direct copy every sheet row of this workstation came from this archive,
                // so all their DocLIDs are applied.
                m_db.Exec(QString("insert into %1 select DocLID from %2 where RgnWst = $1").arg(applied, sheet), {wst});
                inArchive = QString("select 1 from %1 t where t.RgnWst = s.RgnWst and t.DocLID = s.DocLID").arg(sheet);
            } else {
                stage(sheet);
                // Only sheets that were inserted or won on LastUpdate return their DocLID; a sheet
                // older than the centre's leaves its document out, and the centre keeps its
                // diagnoses.
                m_db.Exec(QString("with up as (%1) insert into %2 select DocLID from up")
                              .arg(MergeStatement(*TSchema::Table(sheet), "t.DocLID"), applied));
                inArchive = QString("select 1 from stage_%1 t where t.DocLID = s.DocLID").arg(sheet);
            }
            stage(diag);
            // Diagnosis rows whose document is not in the archive count when they are newer
            // than the centre's rows for that document.
            m_db.Exec(QString("insert into %1 select distinct s.DocLID from stage_%2 s "
                              "where not exists (%3) and %4 "
                              "and not exists (select 1 from %2 p where p.RgnWst = s.RgnWst and p.DocLID = s.DocLID "
                              "and p.LastUpdate >= s.LastUpdate)")
                          .arg(applied, diag, inArchive, DeletedFilter("s")));
            // The centre's diagnoses of each applied document are removed in full before the
            // archive's rows are inserted, so a diagnosis dropped on the workstation disappears
            // here too.
            m_db.Exec(
                QString("delete from %1 p using %2 a where p.RgnWst = $1 and p.DocLID = a.DocLID").arg(diag, applied),
                {wst});
            const QStringList cols = ColumnList(*TSchema::Table(diag));
            // join(", s.") after the leading "s." yields s.RgnWst, s.A, ..., matching the column
            // list in order.
            m_db.Exec(QString("insert into %1 (%2) select s.%3 from stage_%1 s join %4 a on a.DocLID = s.DocLID")
                          .arg(diag, cols.join(", "), cols.join(", s."), applied));
        }

        // FirstSeen is set only by the first archive of a workstation; later archives do not
        // change it.
        m_db.Exec("insert into CentreWorkstation (WstGID, WstName, HspGID, BrgGID, FirstSeen) "
                  "values ($1, $2, $3, $4, $5) on conflict (WstGID) do nothing",
                  {wst, QVariant(), QVariant(), QVariant(), now});
        // coalesce keeps any name, hospital or brigade already recorded and fills only the empty
        // ones from the archive's Workstation row for this workstation.
        if (present[L("Workstation")])
            m_db.Exec("update CentreWorkstation c set WstName = coalesce(c.WstName, w.WstName), HspGID = "
                      "coalesce(c.HspGID, w.HspGID), "
                      "BrgGID = coalesce(c.BrgGID, w.BrgGID) from Workstation w where c.WstGID = $1 and w.RgnWst = $1 "
                      "and w.WstGID = $1",
                      {wst});
        QJsonObject counts;
        for (const auto& [table, rows] : result.RowCounts)
            counts[table] = rows;
        // This row, with its content hash, is what receivedBefore finds when the same archive
        // comes again.
        m_db.Exec("insert into CentreArchive (WstGID, FileName, PeriodStart, PeriodEnd, ReceivedAt, RowCounts, "
                  "Content, Sealed) "
                  "values ($1, $2, $3, $4, $5, $6, $7, $8)",
                  {wst, QFileInfo(file).fileName(), start, end, now,
                   QString::fromUtf8(QJsonDocument(counts).toJson(QJsonDocument::Compact)), content, result.Sealed});
        tr.Commit();
    } catch (const ERplException& e) {
        throw ERplException(Refused(file, e.Message()));
    } catch (const EPgError& e) {
        throw ERplException(Refused(file, e.Message()));
    }
    result.ReceivedAt = now;
    return result;
}
