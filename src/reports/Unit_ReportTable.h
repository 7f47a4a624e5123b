#pragma once
// The one table of reports: the wizard's nine choices and the region's comparison page, each
// declared once with its key, title, where it is offered, its own parameters and how it is
// made. The wizard, velta-admin report, velta-centre report and every later caller read it;
// adding a report is a row here and the report's own unit.
#include "reports/Unit_ReportBase.h"
#include <QDate>
#include <functional>
#include <memory>
#include <vector>

// What every report is asked with, typed: the wizard's fields and the command lines' options.
struct TReportRequest {
    QString cityName;      // as the city book spells it; empty: every city
    QString cityLID = "0"; // the city's identifier (unused for every city)
    QString areas = "1-100";
    QDate from, to;
    QString ageMin = "10", ageMax = "70"; // as typed: a report refuses what is not a whole number
    int sex = 2;                          // 0 women, 1 men, 2 all
    int source = 1;                       // reports 5-9: 1 the sheets, 2 the screening cards
};

struct TReportKind {
    QString key;              // "1".."9", "region"
    int choice = 0;           // the wizard's number, 0 for a report it does not offer
    QString title;            // as the wizard lists it
    bool workstation = true;  // false: only over a regional database (velta-centre)
    bool takesSource = false; // counts sheets or cards as asked (reports 5-9)
    // The report's own parameter items after the common eight.
    std::function<QStringList(int source)> ownItems;
    std::function<std::unique_ptr<TReport>(std::shared_ptr<TReportDb> db, const QStringList& params, int decimals,
                                           TProgressCallback progress)>
        make;
};

const std::vector<TReportKind>& ReportKinds();
// The kind of a key ("1".."9", "region"); AppException naming the keys for another.
const TReportKind& ReportKind(const QString& key);
// The wizard's choice 1..9; nullptr for another number.
const TReportKind* ReportKindOfChoice(int choice);

// The parameter list a report reads: city, its identifier, areas, period, ages, sex, then the
// kind's own items.
QStringList ReportItems(const TReportKind& kind, const TReportRequest& request);
// The report of a kind over a request. The period is checked here, once for every caller:
// AppException when it ends before it begins.
std::unique_ptr<TReport> CreateReport(const TReportKind& kind, std::shared_ptr<TReportDb> db,
                                      const TReportRequest& request, int decimals,
                                      TProgressCallback progress = nullptr);

// The same by the wizard's choice over a parameter list already built (tests, benchmarks).
QStringList ChoiceItems(int choice, int source);
std::unique_ptr<TReport> CreateReport(int choice, QSqlDatabase db, const QStringList& params, int decimals,
                                      TProgressCallback progress = nullptr);
std::unique_ptr<TReport> CreateReport(int choice, std::shared_ptr<TReportDb> db, const QStringList& params,
                                      int decimals, TProgressCallback progress = nullptr);
