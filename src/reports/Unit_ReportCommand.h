#pragma once
// The report commands without a screen: velta-admin report FOLDER CHOICE and (over the
// region's database) velta-centre report. Both take the wizard's parameters as the options
// below and write the report's PDF, its CSV, or both.
#include <QCommandLineOption>
#include <QDate>
#include <QList>
#include <QStringList>
#include "reports/Unit_ReportTable.h"

class TCommandCall;
class TReport;

// The report's options as both command lines take them: the request (the wizard's
// parameters and the data source; the city by name, found in the book by the caller) and
// the files.
struct TReportOptions {
    TReportRequest request;
    QString pdf, csv;

    // The options' declarations, for a command's entry.
    static QList<QCommandLineOption> Declared();
    // Reads them from a call; throws AppException for a bad value, a period that ends
    // before it begins, or neither file asked for.
    static TReportOptions FromCall(const TCommandCall& call);
};

// Builds the report and writes the files asked for: 0, or 3 when a list found nobody (said
// on stderr, no file written). Throws on failure, leaving no file behind.
int WriteReportFiles(TReport& report, const TReportOptions& options);

// velta-admin report FOLDER CHOICE [options].
int RunAdminReport(const TCommandCall& call);
