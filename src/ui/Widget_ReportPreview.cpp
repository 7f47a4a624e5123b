/*
 * Shows a report's layout in a print preview on an A4 high-resolution printer, and adds a toolbar
 * action that saves the same layout to PDF. Report runs go through one shared hook table, so the
 * wait window and the preview can be swapped out. RunReport builds the report, closes the wait
 * window whether building succeeds or throws, warns about an empty area list or missing data, and
 * passes the layout to the Preview hook. InstallReportHooks wires in the real windows; until it is
 * called, a run builds the report and shows no preview.
 */
#include "ui/Widget_ReportPreview.h"
#include "ui/Widget_FocusReturn.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "ui/Widget_Application.h"
#include "reports/Unit_ReportBase.h"
#include "ui/FormWait.h"
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

const char* const kSavePdfText = "Сохранить в PDF";

void ShowReportPreview(const TReportLayout& layout)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(layout.PageOrientation() == TReportLayout::Portrait ? QPageLayout::Portrait
                                                                                   : QPageLayout::Landscape);
    // The layout keeps its own margins, measured from the sheet's edge.
    printer.setFullPage(true);
    // Zero margins together with full-page mode leave the layout's own margins as the only ones.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setDocName(layout.Title());

    QPrintPreviewDialog dialog(&printer, TFocusReturn::WorkingWindow());
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(layout.Title());
    // The preview repaints on every re-render, such as a zoom or page-setup change or printing.
    // The captured layout reference stays valid because the dialog is executed and destroyed
    // within this call.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&layout](QPrinter* p) {
        QPainter painter(p);
        layout.Paint(painter, *p);
    });
    auto save = new QAction(QString::fromUtf8(kSavePdfText), &dialog);
    save->setObjectName(QStringLiteral("actSavePdf"));
    QObject::connect(save, &QAction::triggered, &dialog, [&layout] {
        QString file = TDialogs::SaveFile(QString::fromUtf8(kSavePdfText), QStringLiteral("PDF (*.pdf)"));
        if (file.isEmpty())
            return;
        // A name without the extension gets one, so "report" becomes "report.pdf", while "a.PDF"
        // is kept as typed.
        if (!file.endsWith(".pdf", Qt::CaseInsensitive))
            file += ".pdf";
        try {
            layout.SaveToPdf(file);
        } catch (const std::exception& e) {
            ShowApplicationException(e);
        }
    });
    // If the dialog has no toolbar, the action still belongs to the dialog, where it can be found
    // by its text.
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(save);
    } else {
        dialog.addAction(save);
    }
    // The pages as large as the screen allows: the preview takes the screen's free area
    // (a window manager maximises it; without one it is given that area).
    const QScreen* screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        // For example, an available area of 1920x1040 gives a 1904x992 dialog placed at the area's
        // top-left corner.
        dialog.resize(available.size() - QSize(16, 48));
        dialog.move(available.topLeft());
    }
    // The maximised state is requested after the explicit size, so the size only matters where
    // maximising is not honoured.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

TReportHooks& ReportHooks()
{
    // Created on first use and shared by every caller; tests replace its members.
    static TReportHooks hooks;
    return hooks;
}

void RunReport(TReport& report)
{
    // Either hook may be empty, so each one is checked before it is called.
    auto closeWait = [] {
        if (ReportHooks().CloseWait)
            ReportHooks().CloseWait();
    };
    try {
        report.Build();
    } catch (...) {
        closeWait();
        // The wait window is closed before the exception propagates, so it never stays open over
        // an error.
        throw;
    }
    closeWait();
    // This warning does not stop the run; only missing data returns before the preview.
    if (report.Areas().Empty())
        TDialogs::Warning(QString::fromUtf8(kEmptyAreaListText));
    if (report.NoData()) {
        TDialogs::Warning(QString::fromUtf8(kNoDataText));
        return;
    }
    if (ReportHooks().Preview)
        ReportHooks().Preview(report.Layout());
}

void InstallReportHooks()
{
    ReportHooks().Preview = [](const TReportLayout& layout) { ShowReportPreview(layout); };
    ReportHooks().CloseWait = [] { ShowWait(false); };
}
