#pragma once
// velta-centre report DB CHOICE [--hospital HSPGID | --wst N] [the options of velta-admin
// report] --pdf FILE [--csv FILE]: a report of the wizard (CHOICE 1 to 9) over the regional
// database for the whole region, one polyclinic or one workstation, or the region's
// comparison of its polyclinics (CHOICE "region"). Pages as the workstation prints them.
// Runs its own application object (offscreen), so call it from main() before any other.
int RunCentreReportCommand(int argc, char** argv);

extern const char* const kCentreReportUsage;
