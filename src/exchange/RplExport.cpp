/*
 * Exports the workstation's changed rows. Execute reads the workstation's row and the centre's key
 * and asks for the period; CopyTable then writes each export table into its own SQLite file in a
 * new run folder. The folder then gets the exchange format and, when a key exists, a seal, and is
 * archived. Only after the archive succeeds is the replication date moved. Any failure removes the
 * run folder.
 */
#include "exchange/RplExport.h"
#include "exchange/Unit_ExchangeFormat.h"
#include "base/Unit_Clock.h"
#include "base/Unit_AppInfo.h"
#include "data/Unit_Database.h"
#include "exchange/StrConst.h"
#include "exchange/Unit_ExchangeErrors.h"
#include "exchange/Unit_Archive.h"
#include "exchange/Unit_ExportKey.h"
#include "exchange/Unit_SealedArchive.h"
#include "exchange/WIEDataModule.h"
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString Stamp(const QDateTime& moment)
{
    // The stamp is fourteen digits from year to second, so names built from it sort by time.
    return moment.toString("yyyyMMddhhmmss");
}

struct TWorkstationRow {
    int WstGID = 0;
    QVariant WstRplDate;
    QString MU, BrgName, WstName;
};

// sqlWorkStationS, for the workstation of the login context.
TWorkstationRow ReadWorkstation(QSqlDatabase& db, int wstGID)
{
    QSqlQuery q(db);
    TDatabase::Prepare(q, "SELECT W.WstGID, W.WstRplDate, H.MU, B.BrgName, W.WstName "
                          "FROM (WorkStation As W LEFT JOIN Hospital As H ON (H.HspGID = W.HspGID)) "
                          "LEFT JOIN Brigade As B ON (B.BrgGID = W.BrgGID) WHERE W.WstGID = :WstGID");
    q.bindValue(":WstGID", wstGID);
    TDatabase::Exec(q);
    // A missing workstation row stops the export before any folder is made. The left joins let a
    // missing hospital or brigade give empty names.
    if (!q.next())
        throw ERplException(
            QString("В таблице WorkStation нет рабочей станции оператора (код %1): экспорт невозможен").arg(wstGID));
    TWorkstationRow r;
    r.WstGID = q.value(0).toInt();
    r.WstRplDate = q.value(1);
    r.MU = q.value(2).toString();
    r.BrgName = q.value(3).toString();
    r.WstName = q.value(4).toString();
    return r;
}

void RemoveDatabaseFile(const QString& file)
{
    // The list covers the database file and the side files SQLite may leave beside it, and an
    // absent file is simply skipped.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + suffix);
}
} // namespace

void TExWorkstationToServer::InitWindow()
{
    Window().SetTitle(Text(RplText::ExportTitle));
    Window().ClearLog();
}

int TExWorkstationToServer::CopyTable(QSqlDatabase& db, const QString& table, const QString& targetFile,
                                      const QDateTime& start)
{
    m_position = 0;
    UpdateProgress();

    QSqlQuery q(db);
    // The name is matched without regard to case, and the stored spelling is used from here on.
    TDatabase::Prepare(q, "select name, sql from sqlite_master where type = 'table' and lower(name) = lower(:t)");
    q.bindValue(":t", table);
    TDatabase::Exec(q);
    if (!q.next())
        throw EDatabaseError(QString("Таблица %1 не найдена в базе данных рабочей станции").arg(table));
    const QString name = q.value(0).toString();
    const QString createSql = q.value(1).toString();
    QStringList indexSql;
    TDatabase::Prepare(q, "select sql from sqlite_master where type = 'index' and tbl_name = :t and sql is not null");
    q.bindValue(":t", name);
    TDatabase::Exec(q);
    while (q.next())
        indexSql << q.value(0).toString();
    QStringList columns;
    bool hasLastUpdate = false;
    TDatabase::Exec(q, "pragma table_info(" + Quoted(name) + ")");
    while (q.next()) {
        columns << q.value(1).toString();
        hasLastUpdate = hasLastUpdate || columns.last().compare("LastUpdate", Qt::CaseInsensitive) == 0;
    }
    q.finish();

    // The clause stays empty for a table without LastUpdate, so the whole table is copied.
    QString where;
    if (hasLastUpdate) {
        where = " where LastUpdate > :start";
        // Reference books never stamped count as changed at the zero moment.
        if (start <= ZeroMoment())
            where += " or LastUpdate is null or LastUpdate = ''";
    }
    // This is the same fixed-width text format the replication date uses, so the SQL text
    // comparison follows time order for values stored that way.
    const QString startText = start.toString("yyyy-MM-dd hh:mm:ss");
    TDatabase::Prepare(q, "select count(*) from " + Quoted(name) + where);
    if (hasLastUpdate)
        q.bindValue(":start", startText);
    TDatabase::Exec(q);
    // The count only sizes the progress bar; the copy below counts its own rows.
    m_maximum = q.next() ? q.value(0).toInt() : 0;
    q.finish();

    // A file left by an earlier failed run could already hold the table and make the create
    // statement fail.
    RemoveDatabaseFile(targetFile);
    int rows = 0;
    const QString connection = "velta_export_target";
    try {
        TScopedConnection target(connection, targetFile, TDatabase::Create);
        QSqlDatabase& tdb = target.Db();
        // Rollback-journal mode leaves the target as a single file after the commit.
        TDatabase::Exec(tdb, "pragma journal_mode=DELETE");
        TDatabase::Transaction(tdb);
        TDatabase::Exec(tdb, createSql);
        for (const QString& sql : indexSql)
            TDatabase::Exec(tdb, sql);

        QSqlQuery src(db);
        src.setForwardOnly(true);
        QStringList quotedColumns;
        for (const QString& c : columns)
            quotedColumns << Quoted(c);
        TDatabase::Prepare(src, "select " + quotedColumns.join(", ") + " from " + Quoted(name) + where);
        if (hasLastUpdate)
            src.bindValue(":start", startText);
        TDatabase::Exec(src);
        QSqlQuery ins(tdb);
        TDatabase::Prepare(ins, "insert into " + Quoted(name) + " (" + quotedColumns.join(", ") + ") values ("
                                    + QStringList(columns.size(), "?").join(", ") + ")");
        const int n = int(columns.size());
        while (src.next()) {
            for (int i = 0; i < n; ++i)
                ins.bindValue(i, src.value(i));
            TDatabase::Exec(ins);
            ++rows;
            ++m_position;
            UpdateProgress();
            // This is checked after each row. An interruption lands in the catch below, which
            // deletes the half-written file.
            CheckTerminated();
        }
        TDatabase::Commit(tdb);
    } catch (const std::exception& e) {
        RemoveDatabaseFile(targetFile);
        // This module's own errors pass through unchanged, and others are wrapped with the table
        // and file named.
        if (dynamic_cast<const ERplException*>(&e))
            throw;
        throw ExchangeError(QString("Таблица %1 не выгружена в файл обмена").arg(name),
                            QString("файл \"%1\"").arg(targetFile), e);
    } catch (...) {
        RemoveDatabaseFile(targetFile);
        throw;
    }
    return rows;
}

void TExWorkstationToServer::Execute()
{
    QSqlDatabase& db = DataModule().MainDb();
    const TWorkstationRow wst = ReadWorkstation(db, Info().WstGID);
    // With the centre's key every file of the archive is sealed for the centre.
    const QByteArray centreKey = TExportKey::Read(db);

    bool custom = false;
    QDateTime picked;
    // The question runs in the main thread; the window fills custom and picked.
    InMainThread([&] { m_confirmed = Window().AskExportStart(custom, picked); });
    if (!m_confirmed) {
        Log(Text(RplText::Cancelled));
        return;
    }
    if (custom) {
        m_start = picked.addDays(-1);
    } else {
        // The date is parsed in the format written at the end. A never-exported workstation, or an
        // unreadable date, starts from ZeroMoment and so also exports unstamped rows.
        const QDateTime last = QDateTime::fromString(wst.WstRplDate.toString(), "yyyy-MM-dd hh:mm:ss");
        m_start = last.isValid() ? last : ZeroMoment();
    }

    const QDateTime now = TClock::Now();
    const QString stamp = Stamp(now);
    const QString folderName = SafeFileName(wst.WstName).left(12) + "_" + stamp;
    const QString exportFolder = Info().ExportDBPath();
    const QString runFolder = exportFolder + folderName;
    const QString archiveName = folderName + ".w2s";
    // WstGID is padded to six digits, so 42 becomes 000042. It is followed by the start and end
    // stamps and the hospital and brigade name. The line becomes the archive comment, or goes into
    // the sealed one when a key exists.
    const QString serviceLine = QString("%1_%2_%3_от %4")
                                    .arg(wst.WstGID, 6, 10, QChar('0'))
                                    .arg(Stamp(m_start), stamp, SafeFileName(wst.MU + wst.BrgName));

    // An existing folder is refused rather than reused, and mkdir needs the export folder to exist
    // already.
    if (QFileInfo::exists(runFolder))
        throw ERplException(Text(RplText::FolderExists) + "\r\n" + runFolder);
    if (!QDir().mkdir(runFolder))
        throw ERplException(Text(RplText::CannotCreateFolder) + "\r\n" + runFolder);

    try {
        if (!OpenExportLog(runFolder + "/log.txt"))
            throw EFileError(QString("Не удаётся создать журнал экспорта в папке \"%1\"").arg(runFolder));
        // The log is closed even when a table fails, and a closing error is dropped so that the
        // original exception is rethrown.
        try {
            Log(Text(RplText::ExportTitle), true);
            Log(Text(RplText::PeriodFrom) + DateTimeToStr(m_start) + Text(RplText::PeriodTo) + DateTimeToStr(now),
                true);
            Log(Text(RplText::Separator), true);
            for (const QString& table : Info().ExportTableList()) {
                Log(Text(RplText::ExportingTable) + table, true);
                const int rows = CopyTable(db, table, runFolder + "/" + table + ".db", m_start);
                Log(QString::number(rows) + Text(RplText::Records), true);
                Log(QString(), true);
            }
        } catch (...) {
            try {
                CloseExportLog();
            } catch (...) {
            }
            throw;
        }
        CloseExportLog();

        Log(Text(RplText::Separator));
        TExchangeFormat::Write(runFolder);
        QString comment = serviceLine;
        if (!centreKey.isEmpty()) {
            Log(Text(RplText::Sealing) + TSeal::KeyId(centreKey));
            TSealedArchive::SealFolder(runFolder, centreKey, serviceLine);
            comment = TSealedArchive::Comment(serviceLine, centreKey);
        }
        Log(Text(RplText::Archiving));
        // Sealed files are compressed inside the seal already.
        if (TArchiver::Archive(runFolder, comment, archiveName,
                               centreKey.isEmpty() ? TArchiver::Deflate : TArchiver::Store)
            != TArchiver::Ok)
            throw ERplException(Text(RplText::ArchiveFailed));

        // This is reached only after archiving succeeds, so a failed export keeps the old date and
        // the next run repeats the period. The saved moment was taken before copying, so rows
        // changed meanwhile fall into the next period.
        Log(Text(RplText::SavingReplicationDate) + DateTimeToStr(now));
        // Only this workstation's row: the region's other workstations keep their own dates.
        QSqlQuery u(db);
        TDatabase::Prepare(u, "UPDATE WorkStation SET WstRplDate = :LastUpdate WHERE WstGID = :WstGID");
        u.bindValue(":LastUpdate", now.toString("yyyy-MM-dd hh:mm:ss"));
        u.bindValue(":WstGID", wst.WstGID);
        TDatabase::Exec(u);

        Log(Text(RplText::Separator));
        Log(Text(RplText::ExportDone));
        Log(Text(RplText::FilesReadyIn) + exportFolder);
        m_result = TRplWindow::ResultOK;
    } catch (...) {
        QDir(runFolder).removeRecursively();
        throw;
    }
    // The run folder is removed on success too.
    QDir(runFolder).removeRecursively();
}
