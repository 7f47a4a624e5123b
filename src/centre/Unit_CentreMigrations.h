#pragma once
// The versions of the regional database. The table CentreMigration lists every step applied
// (version, name, when); the one ordered list below says what each step does. Every command on
// an existing regional database brings it to this program's version first: the missing steps
// in one transaction under an advisory lock, so that two velta-centre processes starting at
// once never run a step twice (the second waits, then finds nothing to do). A database of a
// newer program is refused with nothing changed.
//
// Adding a change: append a step with the next number; never change a step that has shipped.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TPgConnection;

struct TCentreMigration {
    int Version;
    const char* Name;
    std::function<void(TPgConnection&)> Apply;
};

class TCentreMigrations {
public:
    // The advisory lock's key (pg_advisory_xact_lock): "VELTA" in ASCII.
    static constexpr long long kLockKey = 0x56454C5441;
    static const std::vector<TCentreMigration>& List();
    static int CurrentVersion();
    // The highest step applied; 0 for a database made before the steps were counted.
    static int Version(TPgConnection& db);
    // The names of the steps run (none when the database is current). Throws AppException
    // for a database of a newer program.
    static QStringList Run(TPgConnection& db);
    // A new regional database, inside the caller's transaction: every step counted as done.
    static void MarkAllApplied(TPgConnection& db);
    static QString CreateStatement();
};
