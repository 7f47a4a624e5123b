#pragma once
// velta-admin report FOLDER CHOICE [options] --pdf FILE [--csv FILE]: a report of the
// wizard without a screen. Runs its own application object (offscreen), so call it from
// main() before any other is made.
int RunAdminReportCommand(int argc, char** argv);

#include <QDate>
#include <QStringList>
#include <functional>

class TReport;

// The report's options as both command lines take them (velta-admin report and
// velta-centre report): the parameters of the wizard, the data source and the files.
struct TReportOptions {
    QDate from, to;
    QString city; // empty for every city
    QString areas = "1-100";
    QString ageMin = "10", ageMax = "70";
    QString sex = "2";
    int source = 1;
    QString pdf, csv;

    // Reads args from index first on; an option the report does not know goes to extra,
    // which returns false for one it does not know either. Throws AppException.
    static TReportOptions Parse(const QStringList& args, int first,
                                const std::function<bool(const QString& option, const QString& value)>& extra = {});
    // The wizard's parameter list: city (its name as the book spells it and its identifier,
    // or none), areas, period, ages, sex, then the choice's own items.
    QStringList Items(const QStringList& city, int choice) const;
};

// Builds the report and writes its PDF and CSV: 0, or 3 when a list found nobody (said on
// stderr, no file written). Throws on failure, leaving no PDF behind.
int WriteReportFiles(TReport& report, const TReportOptions& options);

// Runs a command line with the application object the report pages need (fonts and the PDF
// writer, never a screen) and the locale's dates in Russian when the system names none.
int RunWithReportApplication(int argc, char** argv, const std::function<int(const QStringList& args)>& run);

// The usage lines of the command.
extern const char* const kReportCommandUsage;
