/*
 * Collects what the centre knows of each workstation from CentreWorkstation and CentreArchive into
 * one status per WstGID, and turns the list into the operator's plain-text report. Read keeps the
 * statuses in a std::map keyed by WstGID, so the list comes out ordered by workstation number. A
 * workstation seen only in archives still gets an entry, just without name or polyclinic. Archives
 * are walked per workstation in period order, which both the gap detection and the choice of last
 * export rely on. Text prints each entry, with every moment going through ShownMoment.
 */
#include "centre/Unit_CentreStatus.h"
#include "centre/Unit_PgConnection.h"
#include "exchange/RplThreads.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

namespace {
// Parses the to_char form the archive query asks for; a null value gives an invalid QDateTime,
// which ShownMoment prints as a dash.
QDateTime Moment(const QVariant& v)
{
    return QDateTime::fromString(v.toString(), "yyyy-MM-dd hh:mm:ss");
}
QString Shown(const QDateTime& m)
{
    return TCentreStatus::ShownMoment(m);
}
} // namespace

QString TCentreStatus::ShownMoment(const QDateTime& m)
{
    if (!m.isValid())
        return QString("—");
    if (m == ZeroMoment())
        return QString::fromUtf8("начала учёта");
    return m.toString("dd.MM.yyyy hh:mm:ss");
}

QList<TWorkstationStatus> TCentreStatus::Read(TPgConnection& db)
{
    std::map<int, TWorkstationStatus> byWst;
    const TPgResult w = db.Exec("select c.WstGID, c.WstName, h.MU, c.Commissioned is not null from CentreWorkstation c "
                                "left join Hospital h on h.RgnWst = 0 and h.HspGID = c.HspGID order by c.WstGID");
    for (int i = 0; i < w.Rows(); ++i) {
        // operator[] creates the entry on first sight, so each WstGID has exactly one status.
        TWorkstationStatus& s = byWst[w.Value(i, 0).toInt()];
        s.WstGID = w.Value(i, 0).toInt();
        s.Name = w.Value(i, 1).toString();
        s.Hospital = w.Value(i, 2).toString();
        // The server sends booleans as the text "t" or "f".
        s.Commissioned = w.Value(i, 3).toString() == "t";
    }
    // Gaps: periods in their order; a period starting after everything received before it ends.
    const TPgResult a = db.Exec(
        "select WstGID, to_char(PeriodStart, 'YYYY-MM-DD HH24:MI:SS'), to_char(PeriodEnd, 'YYYY-MM-DD HH24:MI:SS'), "
        "to_char(ReceivedAt, 'YYYY-MM-DD HH24:MI:SS'), RowCounts, ArcID, Sealed from CentreArchive "
        "order by WstGID, PeriodStart, PeriodEnd");
    // covered holds, per workstation, the latest period end among the archives read so far.
    std::map<int, QDateTime> covered;
    std::map<int, int> lastArc;
    for (int i = 0; i < a.Rows(); ++i) {
        const int wst = a.Value(i, 0).toInt();
        TWorkstationStatus& s = byWst[wst];
        s.WstGID = wst;
        ++s.Archives;
        const bool sealed = a.Value(i, 6).toString() == "t";
        if (!sealed)
            ++s.Unsealed;
        const QDateTime start = Moment(a.Value(i, 1)), end = Moment(a.Value(i, 2));
        auto c = covered.find(wst);
        // Because rows come sorted by start, a start later than everything covered so far means
        // nothing received covers the interval. For example, coverage to 10.01 followed by a
        // period starting 12.01 records the gap 10.01–12.01. Overlapping or adjoining periods add
        // no gap.
        if (c != covered.end() && start > c->second)
            s.Gaps.append({c->second, start});
        if (c == covered.end() || end > c->second)
            covered[wst] = end;
        // The last export: the one with the latest period end, as received.
        const int arc = a.Value(i, 5).toInt();
        // With >=, among archives with equal ends the one later in the order, i.e. with the later
        // start, becomes the last export.
        if (!s.LastEnd.isValid() || end >= s.LastEnd) {
            s.LastStart = start;
            s.LastEnd = end;
            s.LastReceived = Moment(a.Value(i, 3));
            s.LastSealed = sealed;
            QStringList rows;
            // RowCounts is a JSON object of table name to count. Tables with zero rows are left
            // out. Text that is not a JSON object gives an empty object, and so "нет строк".
            const QJsonObject o = QJsonDocument::fromJson(a.Value(i, 4).toString().toUtf8()).object();
            for (auto it = o.begin(); it != o.end(); ++it)
                if (it.value().toInt() > 0)
                    rows << QString("%1 %2").arg(it.key()).arg(it.value().toInt());
            s.LastRows = rows.isEmpty() ? QString::fromUtf8("нет строк") : rows.join(", ");
            lastArc[wst] = arc;
        }
    }
    QList<TWorkstationStatus> list;
    for (auto& [wst, s] : byWst)
        list << s;
    return list;
}

QString TCentreStatus::Text(const QList<TWorkstationStatus>& list)
{
    if (list.isEmpty())
        return QString::fromUtf8("Рабочих мест нет: ни одно не введено в эксплуатацию, выгрузок не получено.\n");
    QString t;
    for (const TWorkstationStatus& s : list) {
        t += QString::fromUtf8("Рабочее место %1 «%2», ЛПУ: %3%4\n")
                 .arg(s.WstGID)
                 .arg(s.Name.isEmpty() ? QString::fromUtf8("без имени") : s.Name,
                      s.Hospital.isEmpty() ? QString::fromUtf8("неизвестно") : s.Hospital,
                      s.Commissioned ? QString() : QString::fromUtf8(" (не вводилось в эксплуатацию центром)"));
        // A workstation without archives gets only its heading line and this note.
        if (s.Archives == 0) {
            t += QString::fromUtf8("  выгрузок не получено\n");
            continue;
        }
        t += QString::fromUtf8("  последняя выгрузка: период с %1 по %2, получена %3; выгрузок всего %4\n")
                 .arg(Shown(s.LastStart), Shown(s.LastEnd), Shown(s.LastReceived))
                 .arg(s.Archives);
        t += QString::fromUtf8("  строк: %1\n").arg(s.LastRows);
        // Exports that travelled readable by anyone.
        t += s.LastSealed ? QString::fromUtf8("  последняя выгрузка зашифрована для центра\n")
                          : QString::fromUtf8("  НЕ ЗАШИФРОВАНА: последняя выгрузка пришла незашифрованной\n");
        if (s.Unsealed > 0)
            t += QString::fromUtf8("  незашифрованных выгрузок: %1 из %2\n").arg(s.Unsealed).arg(s.Archives);
        // Gaps are listed one per line; "пропусков нет" appears only when there are none.
        if (s.Gaps.isEmpty())
            t += QString::fromUtf8("  пропусков нет\n");
        for (const auto& [from, to] : s.Gaps)
            t += QString::fromUtf8("  ПРОПУСК: нет выгрузки за период с %1 по %2\n").arg(Shown(from), Shown(to));
    }
    return t;
}
