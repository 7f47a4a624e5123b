#pragma once
// The one-page summary a nurse prints for the patient: who he is, his last measured values
// with their dates, his pressure and weight over the last documents, the conclusion of his
// latest document (the doctor's, else the computer's) and the doctor's advice as typed for
// this print. The same layout goes to the preview, the printer and a PDF file.
#include "reports/Unit_ReportLayout.h"
#include <QDate>
#include <QSqlDatabase>
#include <QVariant>

struct TPatientSummaryInput {
    QVariant PrnLID;
    QString Advice;     // the doctor's words; "\n" separates paragraphs
    QString Polyclinic; // the polyclinic's name for the heading; may be empty
    QDate Printed;      // the date printed on the page (the clock's today)
};

// Throws EDatabaseError when the patient is not in the register.
TReportLayout BuildPatientSummary(QSqlDatabase& db, const TPatientSummaryInput& input);

// velta-admin patient-summary FOLDER PRNLID FILE.pdf [ADVICE_FILE]: args are those after the
// command. Returns the exit code; a failure throws with its message.
int RunPatientSummaryCommand(const QStringList& args);
