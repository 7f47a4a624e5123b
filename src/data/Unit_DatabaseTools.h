#pragma once
// The administrator's tools on a workstation database (velta-admin check and backup), and
// the pruning of the dated copies that the import of server data leaves beside velta.db.
#include <QString>
#include <QStringList>

class TDatabaseTools {
public:
    // The engine's own check of the file (PRAGMA integrity_check) and the register's rules:
    // every patient has his address, every document its sheet or card row, every diagnosis
    // row a known Diagnosis code, no identifier counter of SysTable is behind its table, no
    // registry key (Person.paspor) is held by two patients. One Russian sentence per finding;
    // none for a sound database. Reads only: safe while the workstation runs.
    static QStringList Check(const QString& databaseFile);

    // A consistent copy of the database into destFile through SQLite's online backup: the
    // copy is one moment of the database even while another program writes to it. Written
    // to a temporary file beside destFile, checked, then put in place; throws EFileError or
    // EDatabaseError, leaving destFile as it was.
    static void Backup(const QString& databaseFile, const QString& destFile);

    // The dated copies "velta_yyyyMMdd_hhmmss.db" in folder, newest first.
    static QStringList DatedCopies(const QString& folder);
    // Deletes the oldest dated copies so that keep of them remain (at least one); justMade is
    // never deleted. Returns the paths deleted; a copy that cannot be deleted is left.
    static QStringList PruneDatedCopies(const QString& folder, int keep, const QString& justMade);
    // The settings key (section "Settings") of the number of copies kept, and its default.
    static constexpr const char* CopiesKeptKey = "DatabaseCopiesKept";
    static constexpr int DefaultCopiesKept = 5;
};
