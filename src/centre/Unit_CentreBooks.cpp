/*
 * Moves the region's reference books, the rows with RgnWst = 0, between a workstation database
 * file and the centre's PostgreSQL tables. LoadFromWorkstation reads each listed table from the
 * file and streams it in through CopyBegin, CopyRow and CopyEnd, replacing the region's rows.
 * WriteArchive selects those rows back, writes one table file per book and a log into a scratch
 * folder, and packs that folder into an .s2w archive. Both walk Tables() in its order, and
 * ServiceInfo stamps the archive for one workstation and moment.
 */
#include "centre/Unit_CentreBooks.h"
#include "exchange/Unit_ExchangeFormat.h"
#include "centre/Unit_PgConnection.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "data/Unit_Schema.h"
#include "exchange/Unit_Archive.h"
#include "exchange/Unit_TableFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>

namespace {
// A column read back in the form the workstation stores it.
QString StoredForm(const TColumnDef& c)
{
    // PostgreSQL's to_char turns Date columns into YYYY-MM-DD text and DateTime columns into
    // YYYY-MM-DD HH24:MI:SS text; every other type is selected unchanged.
    switch (c.type) {
    case TColumnType::Date:
        return QString("to_char(%1, 'YYYY-MM-DD')").arg(QLatin1String(c.name));
    case TColumnType::DateTime:
        return QString("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(QLatin1String(c.name));
    default:
        return QLatin1String(c.name);
    }
}
} // namespace

const QStringList& TCentreBooks::Tables()
{
    // Workstation and Operator stay out: a workstation's own row and its operators come with
    // its first-start script, and replacing them later would lose its last export date.
    static const QStringList tables{"Hosptype",  "Hospital",     "Brigade",     "Brighsp", "Doctype",
                                    "Diagnosis", "Medprepgroup", "MedPreparat", "Region"};
    return tables;
}

QString TCentreBooks::ServiceInfo(int wst, const QDateTime& now)
{
    // A six-digit zero-padded number, an underscore, then fourteen digits of the moment:
    // workstation 42 gives 000042_ followed by yyyyMMddhhmmss.
    return QString("%1_%2").arg(wst, 6, 10, QChar('0')).arg(now.toString("yyyyMMddhhmmss"));
}

int TCentreBooks::LoadFromWorkstation(TPgConnection& db, const QString& veltaDb)
{
    // A path that is not an existing file is refused before any connection to it is opened.
    if (!QFileInfo(veltaDb).isFile())
        throw EFileError(QString("Файл базы данных рабочего места \"%1\" не найден").arg(veltaDb));
    int total = 0;
    TScopedConnection c("velta_centre_books", veltaDb, TDatabase::ReadOnly);
    for (const QString& name : Tables()) {
        const TTableDef* t = TSchema::Table(name);
        QStringList cols;
        for (const TColumnDef& col : t->columns)
            cols << QLatin1String(col.name);
        QSqlQuery q(c.Db());
        q.setForwardOnly(true);
        TDatabase::Exec(q, QString("select %1 from %2").arg(cols.join(", "), name));
        // Only rows with RgnWst = 0 are deleted, inside the caller's transaction; rows kept for
        // other workstations stay.
        db.Exec(QString("delete from %1 where RgnWst = 0").arg(name));
        db.CopyBegin(name, QStringList{"RgnWst"} + cols);
        while (q.next()) {
            // Each row starts with RgnWst = 0, matching the column list given to CopyBegin.
            QVariantList row{0};
            for (int i = 0; i < cols.size(); ++i) {
                const QVariant v = q.value(i);
                // An empty or null value in a column that is not Text is sent as null, so an empty
                // date or number string never reaches COPY; Text columns keep their empty strings.
                row << (v.toString().isEmpty() && t->columns[size_t(i)].type != TColumnType::Text ? QVariant() : v);
            }
            db.CopyRow(row);
        }
        total += int(db.CopyEnd());
    }
    return total;
}

QString TCentreBooks::WriteArchive(TPgConnection& db, int wst, const QString& folderArg, const QDateTime& now)
{
    const QString folder = QDir(folderArg).absolutePath();
    if (!QDir().mkpath(folder))
        throw EFileError(QString("Не удаётся создать папку \"%1\"").arg(folder));
    const QString service = ServiceInfo(wst, now);
    const QString name = service + QString::fromUtf8("_справочники.s2w");
    // The hidden scratch folder is named after the service information, and any leftover of that
    // name is removed first so that stale files cannot enter the archive.
    const QString work = folder + "/." + service + "_books";
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work))
        throw EFileError(QString("Не удаётся создать папку \"%1\"").arg(work));
    try {
        QStringList log{QString::fromUtf8("Справочники региона для рабочего места %1").arg(wst),
                        QString::fromUtf8("Сформированы: %1").arg(now.toString("dd.MM.yyyy hh:mm:ss"))};
        for (const QString& table : Tables()) {
            const TTableDef* t = TSchema::Table(table);
            QStringList cols;
            for (const TColumnDef& c : t->columns)
                cols << StoredForm(c);
            const TPgResult rows =
                db.Exec(QString("select %1 from %2 where RgnWst = 0 order by 1").arg(cols.join(", "), table));
            int i = 0;
            // TTableFile::Write pulls rows through the callback until it returns false; i walks
            // the result rows, and the count it returns goes into the log.
            const int written = TTableFile::Write(
                work + "/" + table + ".db", *t,
                [&](QVariantList& values) {
                    if (i >= rows.Rows())
                        return false;
                    values.clear();
                    for (int c = 0; c < rows.Columns(); ++c) {
                        const QVariant v = rows.Value(i, c);
                        values << (v.isNull() ? QVariant() : v);
                    }
                    ++i;
                    return true;
                },
                false);
            log << QString::fromUtf8("%1: %2 записей").arg(table).arg(written);
        }
        QFile f(work + "/log.txt");
        if (!f.open(QIODevice::WriteOnly) || f.write((log.join('\n') + '\n').toUtf8()) < 0)
            throw EFileError(QString("Не удаётся записать файл \"%1\"").arg(f.fileName()));
        f.close();
        TExchangeFormat::Write(work);
        if (TArchiver::Archive(work, service + QString::fromUtf8(" справочники региона"), name) != TArchiver::Ok)
            throw EFileError(QString("Не удаётся записать архив \"%1\"").arg(folder + "/" + name));
    } catch (...) {
        QDir(work).removeRecursively();
        throw;
    }
    QDir(work).removeRecursively();
    return folder + "/" + name;
}
