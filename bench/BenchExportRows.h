/*
 * Builds the fixture the export benchmarks share. The constructor makes the folders, writes the
 * settings file, creates the workstation database and column-only DBF files, points a TAppInfo at
 * them, and only then calls FillExportRows, which needs the main database path already set. The
 * window is handed to the replicator so that an export runs without asking for a date. The members
 * are destroyed in reverse order, so info goes before dir removes the folder it points into.
 */
#pragma once
// A temporary workstation for the export benchmarks: its folders, a settings file that
// exports Person and Address, an empty registry, and patients with one address each, all
// changed after the last export (workstation 1). The export window seam starts every export
// from the last one.
#include "base/Unit_AppInfo.h"
#include "base/Unit_IniFile.h"
#include "data/Unit_Database.h"
#include "data/Unit_DbfWriter.h"
#include "data/Unit_Schema.h"
#include "exchange/RplThreads.h"
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

class TLastExportWindow : public TRplWindow {
public:
    // Answers the start question with no dialog: customDate false with a true result lets the
    // export go on, and the date argument is left as it came.
    bool AskExportStart(bool& customDate, QDateTime&) override
    {
        customDate = false;
        return true;
    }
};

// Runs once per fixture, since it inserts workstation 1 and numbers rows from 1. Patient i gets
// PrnLID i and AdrLID i, and so does its address. For example, i = 7 gives surname ФАМИЛИЯ7 and
// paspor 100007. Every row's LastUpdate is later than its CrDate.
inline void FillExportRows(const TAppInfo& info, int patients)
{
    TScopedConnection c("bench_fill", info.MainDatabaseFile());
    QSqlDatabase& db = c.Db();
    // One transaction around all inserts, committed at the end, instead of one commit per row.
    TDatabase::Transaction(db);
    TDatabase::Exec(db, "insert into Workstation(WstGID, WstName) values(1, 'Кабинет 1')");
    QSqlQuery p(db), a(db);
    TDatabase::Prepare(p,
                       "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, PrnSex, PrnDate, AdrLID, paspor, "
                       "CrDate, LastUpdate, WstGID, UserGID) values(?, ?, 'ИВАН', 'ПЕТРОВИЧ', 1, '1950-01-01', ?, ?, "
                       "'2026-01-01 10:00:00', '2026-06-01 10:00:00', 1, 1)");
    TDatabase::Prepare(
        a, "insert into Address(AdrLID, AdrHousNum, AdrRoomNum, CityLID, StrLID, CrDate, LastUpdate, "
           "WstGID, UserGID) values(?, '12', '34', 1, 1, '2026-01-01 10:00:00', '2026-06-01 10:00:00', 1, 1)");
    // With patients at zero or below, only the workstation row is written.
    for (int i = 1; i <= patients; ++i) {
        p.bindValue(0, i);
        p.bindValue(1, QString("ФАМИЛИЯ%1").arg(i));
        p.bindValue(2, i);
        p.bindValue(3, QString::number(100000 + i));
        TDatabase::Exec(p);
        a.bindValue(0, i);
        TDatabase::Exec(a);
    }
    TDatabase::Commit(db);
}

struct TBenchExportWorkstation {
    QTemporaryDir dir;
    std::unique_ptr<TAppInfo> info;
    TLastExportWindow window;

    // extraFolders: further folders of the benchmark's own beside the workstation's.
    TBenchExportWorkstation(int patients, std::initializer_list<const char*> extraFolders)
    {
        const QString root = dir.path() + "/";
        for (const char* sub : {"main", "poly", "import", "export"})
            QDir(root).mkpath(sub);
        for (const char* sub : extraFolders)
            QDir(root).mkpath(sub);
        {
            TIniFile ini(root + "velta.ini");
            // The empty value is enough: the key's presence under this section lists the table.
            ini.WriteString("Workstation-To-Server Replicated Tables", "Person", QString());
            ini.WriteString("Workstation-To-Server Replicated Tables", "Address", QString());
        }
        TSchema::CreateWorkstationDatabase(root + "main");
        // Each file gets a single 10-character KOD_PROF column and no records.
        for (const char* name : {"PASPOR.DBF", "S_TOWN.DBF", "S_STREET.DBF", "S_PROF.DBF", "ARH_WORK.DBF"}) {
            TDbfWriter w(root + "poly/" + name, {TDbfWriter::Field{"KOD_PROF", TDbfWriter::Character, 10}});
            w.Close();
        }
        info = std::make_unique<TAppInfo>(root + "velta.ini");
        info->SetMainDBPath(root + "main/");
        info->SetPolyDBPath(root + "poly/");
        info->SetImportDBPath(root + "import/");
        info->SetExportDBPath(root + "export/");
        // Matches the Workstation row and the WstGID of every row that FillExportRows inserts.
        info->WstGID = 1;
        FillExportRows(*info, patients);
    }
};
