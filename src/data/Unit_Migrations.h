#pragma once
// The versions of the workstation database. The file carries its version in SQLite's
// user_version; the one ordered list below says what each version adds. Opening a
// workstation database for writing brings it to the program's version: a dated copy of the
// file first, then every missing step in one transaction, and the new version with them. A
// file of a newer program is refused before anything is written to it.
//
// Adding a change to the file: append a step with the next number and a short name; never
// change or reorder a step that has shipped.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct TMigration {
    int Version;      // the version the file has after this step
    const char* Name; // short, for the log and the copy's name
    std::function<void(QSqlDatabase&)> Apply;
};

class TWorkstationMigrations {
public:
    static const std::vector<TMigration>& List();
    static int CurrentVersion();
    static int Version(QSqlDatabase& db);
    // True when the file is a workstation database (its register and documents), not an
    // exchange table file, which holds one table.
    static bool IsWorkstationDatabase(QSqlDatabase& db);
    // Throws EDatabaseNewer (an EDatabaseError) when the file is of a newer program.
    static void RefuseNewer(QSqlDatabase& db, const QString& file);
    // Brings the database to CurrentVersion; returns the names of the steps run. file: the
    // database's path, for the dated copy made before the first step ("velta.db.v0-before-
    // yyyyMMdd-hhmmss" beside it); empty makes none. A failing step takes every step back.
    static QStringList Run(QSqlDatabase& db, const QString& file);
    // The copy's name for a file at a version, at a moment.
    static QString BackupName(const QString& file, int version, const QDateTime& moment);
};
