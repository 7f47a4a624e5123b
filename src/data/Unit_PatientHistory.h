#pragma once
// One patient's measurements across his documents, oldest first: what the history panel
// lists and charts, what the patient's summary prints, and what a new card takes over from
// the day's sheet. A sheet gives its pressure, height and weight; a card its mean pressure of
// the two measurements (the first when the mean is not there), height and weight.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <optional>

struct THistoryEntry {
    int DocLID = 0;
    int DtpGID = 0; // 1 sheet, 2 card
    QDate Date;
    int Systolic = 0, Diastolic = 0; // 0: not measured
    double Height = 0, Weight = 0;   // 0: not measured
    double Waist = 0;
};

class TPatientHistory {
public:
    static QList<THistoryEntry> Read(QSqlDatabase& db, const QVariant& prnLID);
    // The patient's latest sheet of that day, if any.
    static std::optional<THistoryEntry> SheetOfDay(QSqlDatabase& db, const QVariant& prnLID, const QDate& day);
    // The names of the document's diagnoses of that type (0 computer, 1 expert), in the
    // order of the diagnosis book.
    static QStringList Diagnoses(QSqlDatabase& db, const THistoryEntry& entry, int diagType);
};
