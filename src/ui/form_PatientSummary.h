#pragma once
// The patient's summary before it is printed: the doctor's advice typed for this print, then
// the preview (print from there) or a PDF file. Nothing typed here is stored.
#include "ui/form_Common.h"
#include <QSqlDatabase>
#include <QVariant>

class QPlainTextEdit;
class QPushButton;
class TReportLayout;

class TPatientSummaryForm : public TCommonForm {
    Q_OBJECT
public:
    TPatientSummaryForm(QSqlDatabase db, const QVariant& prnLID, const QString& polyclinic, QWidget* parent = nullptr);
    ~TPatientSummaryForm() override;
    QPlainTextEdit* Advice() const { return edAdvice; }
    TReportLayout Layout();
    void Preview();
    // Asks for the file; true when written.
    bool SaveAsPdf();
    bool FormKeyDown(QKeyEvent* event) override;

private:
    QSqlDatabase m_db;
    QVariant m_prnLID;
    QString m_polyclinic;
    QPlainTextEdit* edAdvice;
    QPushButton *btnPreview, *btnPdf, *btnClose;
};
