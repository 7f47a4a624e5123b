#pragma once
// The workstations a report at the centre covers: the whole region, one polyclinic's (the
// workstations the centre lists with that HspGID) or one workstation's; and the caption the
// report's header block prints for them.
#include <QList>
#include <QString>
#include <QStringList>

class TPgConnection;

struct TCentreReportScope {
    QList<int> workstations; // empty: the whole region
    QString caption;

    static TCentreReportScope Region();
    // Throws AppException for a polyclinic without workstations, an unknown workstation.
    static TCentreReportScope Hospital(TPgConnection& db, int hspGID);
    static TCentreReportScope Workstation(TPgConnection& db, int wstGID);

    // The city named (letter case aside) as the first workstation of the scope that has it
    // spells it, with an identifier: the report's city items. Throws AppException when no
    // workstation of the scope has such a city.
    QStringList FindCity(TPgConnection& db, const QString& name) const;
};

// The polyclinic's name from the region's books, or "ЛПУ N" when the books lack it.
QString HospitalName(TPgConnection& db, int hspGID);
