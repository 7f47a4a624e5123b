#pragma once
// The region's own reference books (RgnWst = 0): taken from a workstation database when the
// region starts, and sent to a workstation as an archive of table files (.s2w) that its
// server import reads.
#include <QDateTime>
#include <QString>
#include <QStringList>

class TPgConnection;

class TCentreBooks {
public:
    // The books the region keeps and sends, in the workstation's spelling.
    static const QStringList& Tables();
    // Replaces the region's books by those of the workstation database file (in the caller's
    // transaction). Returns the rows taken.
    static int LoadFromWorkstation(TPgConnection& db, const QString& veltaDb);
    // Writes the archive of the region's books for workstation wst into folder, named and
    // stamped for it: <wst %06d>_<now>_справочники.s2w. Returns the archive's path.
    static QString WriteArchive(TPgConnection& db, int wst, const QString& folder, const QDateTime& now);
    // The service information of a file for workstation wst: 000042_yyyymmddhhnnss.
    static QString ServiceInfo(int wst, const QDateTime& now);
};
