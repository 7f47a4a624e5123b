#pragma once
// The print preview of a report: the pages of its layout with zoom, page setup and printing,
// and "Сохранить в PDF", which writes the same pages to a file. Returns when it is closed.
#include "reports/Unit_ReportLayout.h"
#include <functional>

class TReport;

void ShowReportPreview(const TReportLayout& layout);

// What a report run shows: the wait window closed once the report has collected its data,
// and the preview. InstallReportHooks puts the real windows in; tests put in their own.
struct TReportHooks {
    std::function<void()> CloseWait;
    std::function<void(const TReportLayout& layout)> Preview; // returns when the preview is closed
};
TReportHooks& ReportHooks();
void InstallReportHooks();

// Collects the report, closes the wait window (also when collecting fails) and shows the
// preview, or the warning of an empty list. An area list without codes is said first.
void RunReport(TReport& report);

// The save action's text; tests find the action by it.
extern const char* const kSavePdfText;
