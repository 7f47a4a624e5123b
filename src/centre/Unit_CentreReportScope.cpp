/*
 * Builds report scopes from the centre's tables and finds a city within one. Region needs no
 * query. Hospital lists the workstations CentreWorkstation records under one polyclinic code.
 * Workstation checks that one workstation is known. Each scope's caption uses names read through
 * HospitalName. FindCity searches the City rows of the scope's workstations, comparing names
 * through the same case folding the report database uses.
 */
#include "centre/Unit_CentreReportScope.h"
#include "base/Unit_Exceptions.h"
#include "centre/Unit_CentreReportDb.h"
#include "centre/Unit_PgConnection.h"

QString HospitalName(TPgConnection& db, int hspGID)
{
    // RgnWst = 0 picks the region's own reference row, not a workstation's copy; a missing row or
    // null MU gives an empty text, hence the "ЛПУ N" fallback.
    const QString name =
        db.Exec("select MU from Hospital where RgnWst = 0 and HspGID = $1", {hspGID}).Scalar().toString().trimmed();
    return name.isEmpty() ? QString("ЛПУ %1").arg(hspGID) : name;
}

TCentreReportScope TCentreReportScope::Region()
{
    return {{}, QStringLiteral("Регион")};
}

TCentreReportScope TCentreReportScope::Hospital(TPgConnection& db, int hspGID)
{
    // Ordered by WstGID so the same polyclinic always yields the same workstation list.
    const TPgResult r = db.Exec("select WstGID from CentreWorkstation where HspGID = $1 order by WstGID", {hspGID});
    if (r.Rows() == 0)
        throw AppException(QString("У поликлиники с кодом %1 нет рабочих мест в центре.").arg(hspGID));
    TCentreReportScope s;
    for (int i = 0; i < r.Rows(); ++i)
        s.workstations << r.Value(i, 0).toInt();
    s.caption = QString("поликлиника %1 (код %2)").arg(HospitalName(db, hspGID)).arg(hspGID);
    return s;
}

TCentreReportScope TCentreReportScope::Workstation(TPgConnection& db, int wstGID)
{
    const TPgResult r = db.Exec("select WstName, HspGID from CentreWorkstation where WstGID = $1", {wstGID});
    if (r.Rows() == 0)
        throw AppException(QString("Рабочее место %1 центру не известно.").arg(wstGID));
    TCentreReportScope s;
    s.workstations << wstGID;
    const QString name = r.Value(0, 0).toString().trimmed();
    // For example, workstation 7 named "Рег" gives "рабочее место 7 «Рег»", while a blank name
    // gives just "рабочее место 7".
    s.caption = QString("рабочее место %1%2").arg(wstGID).arg(name.isEmpty() ? QString() : " «" + name + "»");
    // A workstation without a polyclinic code leaves the polyclinic out of the caption.
    if (!r.Value(0, 1).isNull())
        s.caption += ", " + HospitalName(db, r.Value(0, 1).toInt());
    return s;
}

QStringList TCentreReportScope::FindCity(TPgConnection& db, const QString& name) const
{
    QStringList list;
    for (int w : workstations)
        list << QString::number(w);
    // The scope travels as one array literal, e.g. "{3,5}". An empty array (region scope) makes
    // the cardinality test true, so every workstation's cities qualify. RgnWst <> 0 skips the
    // region's own books. Ordering by RgnWst, CityLID with limit 1 picks the lowest-numbered
    // workstation's spelling.
    const QString sql = QString("select CityName, CityLID from City where RgnWst <> 0"
                                " and (cardinality(cast($2 as integer[])) = 0 or RgnWst = any(cast($2 as integer[])))"
                                " and %1 = %2 order by RgnWst, CityLID limit 1")
                            .arg(TCentreReportDb::Fold("CityName"), TCentreReportDb::Fold("$1"));
    const TPgResult r = db.Exec(sql, {name, "{" + list.join(',') + "}"});
    if (r.Rows() == 0)
        throw AppException(QString("Населённый пункт \"%1\" не найден в справочнике городов.").arg(name));
    return {r.Value(0, 0).toString(), r.Value(0, 1).toString()};
}
