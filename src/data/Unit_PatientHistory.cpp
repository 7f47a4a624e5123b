/*
 * Reads one patient's measurements from two document kinds: primary inspection sheets (DtpGID 1)
 * and screening cards (DtpGID 2). Read runs a union that gives both kinds the same columns, and
 * EntryOf turns each row into a THistoryEntry. SheetOfDay uses the sheet half alone, limited to
 * one day. Diagnoses reads an entry's diagnoses from the link table of its kind.
 */
#include "data/Unit_PatientHistory.h"
#include "data/Unit_Database.h"
#include <QSqlQuery>

namespace {
// Both kinds in one shape: kind, number, date, systolic, diastolic, height, weight, waist.
const char* const kHistory =
    "select d.DocLID, d.DtpGID, d.DocDate, p.ObjCAD, p.ObjDAD, p.ObjGrowth, p.ObjMass, p.ObjCircWst "
    "from Document d join PrimaryInspection p on p.DocLID = d.DocLID where d.PrnLID = :prn and d.DtpGID = 1 "
    "union all "
    "select d.DocLID, d.DtpGID, d.DocDate, "
    "case when coalesce(c.ADSredHi, 0) > 0 then c.ADSredHi else c.AD1Hi end, "
    "case when coalesce(c.ADSredHi, 0) > 0 then c.ADSredLow else c.AD1Low end, "
    "c.Rost, c.Massa, c.SizeTalia "
    "from Document d join ScriningCard c on c.DocLID = d.DocLID where d.PrnLID = :prn and d.DtpGID = 2 "
    "order by 3, 1";

// Columns are read by position, in the union's order. NULL pressures and sizes become 0, the
// not-measured value. Only the first ten characters of DocDate are parsed, so a stored date with a
// time part still gives its day.
THistoryEntry EntryOf(const QSqlQuery& q)
{
    THistoryEntry e;
    e.DocLID = q.value(0).toInt();
    e.DtpGID = q.value(1).toInt();
    e.Date = QDate::fromString(q.value(2).toString().left(10), Qt::ISODate);
    e.Systolic = q.value(3).toInt();
    e.Diastolic = q.value(4).toInt();
    e.Height = q.value(5).toDouble();
    e.Weight = q.value(6).toDouble();
    e.Waist = q.value(7).toDouble();
    return e;
}
} // namespace

QList<THistoryEntry> TPatientHistory::Read(QSqlDatabase& db, const QVariant& prnLID)
{
    QList<THistoryEntry> entries;
    // A null patient id returns an empty list without running a query.
    if (prnLID.isNull())
        return entries;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Both halves of the union bind :prn. Ordering by the third column and then the first lists
    // documents by date and, within one date, by id.
    TDatabase::Prepare(q, QString::fromLatin1(kHistory));
    q.bindValue(QStringLiteral(":prn"), prnLID);
    TDatabase::Exec(q);
    while (q.next())
        entries.append(EntryOf(q));
    return entries;
}

std::optional<THistoryEntry> TPatientHistory::SheetOfDay(QSqlDatabase& db, const QVariant& prnLID, const QDate& day)
{
    if (prnLID.isNull() || !day.isValid())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Only the day part of DocDate is compared, so a sheet from any time of that day matches. The
    // most recently updated sheet wins, and the higher id breaks ties.
    TDatabase::Prepare(q,
                       "select d.DocLID, d.DtpGID, d.DocDate, p.ObjCAD, p.ObjDAD, p.ObjGrowth, p.ObjMass, p.ObjCircWst "
                       "from Document d join PrimaryInspection p on p.DocLID = d.DocLID "
                       "where d.PrnLID = :prn and d.DtpGID = 1 and substr(d.DocDate, 1, 10) = :day "
                       "order by d.LastUpdate desc, d.DocLID desc limit 1");
    q.bindValue(QStringLiteral(":prn"), prnLID);
    q.bindValue(QStringLiteral(":day"), day.toString(Qt::ISODate));
    TDatabase::Exec(q);
    if (!q.next())
        return std::nullopt;
    return EntryOf(q);
}

QStringList TPatientHistory::Diagnoses(QSqlDatabase& db, const THistoryEntry& entry, int diagType)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The link table follows the entry's kind: MapDiag for a card, PrimDiag otherwise. Ordering by
    // the diagnosis rowid gives the book's order.
    TDatabase::Prepare(q, QStringLiteral("select g.DiagName from %1 r join Diagnosis g on g.DiagGID = r.DiagGID "
                                         "where r.DocLID = :doc and r.DiagType = :type order by g.rowid")
                              .arg(entry.DtpGID == 2 ? QLatin1String("MapDiag") : QLatin1String("PrimDiag")));
    q.bindValue(QStringLiteral(":doc"), entry.DocLID);
    q.bindValue(QStringLiteral(":type"), diagType);
    TDatabase::Exec(q);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}
