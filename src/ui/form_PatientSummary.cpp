/*
 * Builds the window where the doctor types advice for one patient's summary and then previews it
 * or saves it as a PDF. Each preview or save rebuilds the report from the database through
 * BuildPatientSummary, with the advice as it stands, the polyclinic name and today's date, so
 * nothing is kept between calls. An error while building or writing is shown in the application's
 * exception box and goes no further. F6 and F9 do the same as the buttons, and Enter and the
 * arrows stay inside the advice text.
 */
#include "ui/form_PatientSummary.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_Dialogs.h"
#include "ui/Widget_Application.h"
#include "reports/Unit_PatientSummary.h"
#include "ui/Widget_ReportPreview.h"
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPatientSummaryForm::TPatientSummaryForm(QSqlDatabase db, const QVariant& prnLID, const QString& polyclinic,
                                         QWidget* parent)
    : TCommonForm(parent),
      m_db(db),
      m_prnLID(prnLID),
      m_polyclinic(polyclinic)
{
    setObjectName(QStringLiteral("PatientSummaryForm"));
    setWindowTitle(QStringLiteral("Памятка для пациента"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Рекомендации врача (печатаются в памятке, в базе не хранятся):"), this));
    edAdvice = new QPlainTextEdit(this);
    edAdvice->setObjectName(QStringLiteral("edAdvice"));
    edAdvice->setTabChangesFocus(true);
    edAdvice->setMinimumSize(520, 180);
    layout->addWidget(edAdvice, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnPreview = new QPushButton(QStringLiteral("[F6] - ПРОСМОТР И ПЕЧАТЬ"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPdf = new QPushButton(QStringLiteral("[F9] - СОХРАНИТЬ В PDF"), this);
    btnPdf->setObjectName(QStringLiteral("btnPdf"));
    btnClose = new QPushButton(QStringLiteral("ESC - ЗАКРЫТЬ"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The buttons take no focus, so the keyboard stays in the advice text; they are reached with
    // the mouse or with the F6 and F9 keys handled in FormKeyDown.
    for (QPushButton* b : {btnPreview, btnPdf, btnClose}) {
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btnPreview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(btnPdf, &QPushButton::clicked, this, [this] { SaveAsPdf(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    edAdvice->setFocus();
}

TPatientSummaryForm::~TPatientSummaryForm()
{
    DetachWindowHandlers(this);
}

TReportLayout TPatientSummaryForm::Layout()
{
    TPatientSummaryInput in;
    in.PrnLID = m_prnLID;
    in.Advice = edAdvice->toPlainText();
    in.Polyclinic = m_polyclinic;
    // The date is read on each call, so a preview and a PDF made on either side of midnight carry
    // different dates.
    in.Printed = TClock::Today();
    return BuildPatientSummary(m_db, in);
}

void TPatientSummaryForm::Preview()
{
    try {
        ShowReportPreview(Layout());
    } catch (const std::exception& e) {
        ShowApplicationException(e);
    }
}

bool TPatientSummaryForm::SaveAsPdf()
{
    const QString file =
        TDialogs::SaveFile(QStringLiteral("Сохранить памятку"), QStringLiteral("PDF (*.pdf)"), QDir::homePath());
    // An empty name writes nothing and returns false.
    if (file.isEmpty())
        return false;
    try {
        // The extension is added only when it is missing, and letter case is ignored: "pamyatka"
        // becomes "pamyatka.pdf", while "PAMYATKA.PDF" is kept as typed.
        Layout().SaveToPdf(file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? file
                                                                                     : file + QStringLiteral(".pdf"));
    } catch (const std::exception& e) {
        ShowApplicationException(e);
        return false;
    }
    return true;
}

bool TPatientSummaryForm::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F6:
        Preview();
        return true;
    case Qt::Key_F9:
        // The key is taken whether or not the file was written.
        SaveAsPdf();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The advice is a text of lines: Enter and the arrows are the text's own.
        if (focusWidget() == edAdvice)
            return false;
        // When the focus is elsewhere, these keys go on to the common form's handling.
        break;
    default:
        break;
    }
    return TCommonForm::FormKeyDown(event);
}
