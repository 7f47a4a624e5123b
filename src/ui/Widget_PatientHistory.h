#pragma once
// The history page of the main window: the current patient's documents with their blood
// pressure, weight and height, oldest first, and beside them a chart of systolic and
// diastolic pressure (left scale) and weight (right scale) across the documents' dates.
#include <QList>
#include <QSqlDatabase>
#include <QVariant>
#include <QTableWidget>
#include <QWidget>
#include "data/Unit_PatientHistory.h"

class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

class TPatientHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit TPatientHistoryView(QWidget* parent = nullptr);
    // Reads the patient's documents again; a null identifier empties the page.
    void ShowPatient(QSqlDatabase& db, const QVariant& prnLID);
    const QList<THistoryEntry>& Entries() const { return m_entries; }
    QTableWidget* Grid() const { return m_grid; }
    QChartView* Chart() const { return m_chart; }
    QPushButton* SummaryButton() const { return m_summary; }

private:
    void FillGrid();
    void FillChart();

    QList<THistoryEntry> m_entries;
    QTableWidget* m_grid;
    QChartView* m_chart;
    QLabel* m_empty;
    QPushButton* m_summary;
};
