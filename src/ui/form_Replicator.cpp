/*
 * A modal progress window for a replication operation: a log, a gauge, and one button whose
 * meaning the running code sets through SetButton. While m_buttonResult is NoResult, the button
 * asks m_operation to terminate; once a result is set, the button or Esc closes the window with
 * that result. Any close, whether from the frame, the button or Esc, is refused until
 * m_closeAllowed is set, and that flag is never set by these methods. The window also opens the
 * dialogs that ask for the export parameters and the import file.
 */
#include "ui/form_Replicator.h"
#include "ui/MinModal.h"
#include "ui/Unit_Dialogs.h"
#include "ui/form_Common.h"
#include "ui/FormExportParams.h"
#include "ui_form_Replicator.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

TReplicator::TReplicator(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Replicator>())
{
    ui->setupUi(this);
    // The frame keeps minimize and maximize but loses its close button; closeEvent still guards
    // other ways of closing.
    setWindowFlags((windowFlags() | Qt::WindowMinMaxButtonsHint) & ~Qt::WindowCloseButtonHint
                   & ~Qt::WindowContextHelpButtonHint);
    QPalette p = ui->MsgMemo->palette();
    // The log is painted in the button colour, so it reads as part of the window rather than as an
    // input field.
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    ui->MsgMemo->setPalette(p);
    QPalette g = ui->Gauge->palette();
    g.setColor(QPalette::Highlight, palette().color(QPalette::Highlight));
    ui->Gauge->setPalette(g);
    // Long lines (a folder, the name of a database copy) wrap inside the log rather than run
    // out of sight; a path without blanks breaks anywhere.
    ui->MsgMemo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_minModal = new TMinModal(this);
    connect(ui->Button, &QPushButton::clicked, this, &TReplicator::ButtonClick);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        // Never larger than the screen leaves room for.
        const QRect available = screen->availableGeometry();
        // Example: with 1366x728 available, the window is capped at 1350x680, and it is never made
        // smaller than minimumSize.
        resize(size().boundedTo(available.size() - QSize(16, 48)).expandedTo(minimumSize()));
        // Centred in that screen's available area.
        move(available.center() - rect().center());
    }
}

TReplicator::~TReplicator()
{
    DetachWindowHandlers(this);
}

QString TReplicator::LogText() const
{
    return ui->MsgMemo->toPlainText();
}

void TReplicator::SetTitle(const QString& title)
{
    setWindowTitle(title);
}
void TReplicator::ClearLog()
{
    ui->MsgMemo->clear();
}
void TReplicator::AddLogLine(const QString& line)
{
    ui->MsgMemo->appendPlainText(line);
}
void TReplicator::SetGauge(int percent)
{
    ui->Gauge->setValue(percent);
}

void TReplicator::SetButton(int result, const QString& caption)
{
    m_buttonResult = result;
    ui->Button->setText(caption);
}

QString TReplicator::ChooseImportFile(const QString& caption, const QString& filter, const QString& start)
{
    return TDialogs::OpenFile(caption, filter, start);
}

bool TReplicator::AskExportStart(bool& customDate, QDateTime& moment)
{
    TfmExportParams dialog(this);
    // Kept on top so the parameters dialog is not hidden behind other windows.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The out parameters are written only when the dialog was accepted.
    customDate = dialog.CustomDateChosen();
    moment = dialog.CustomDateTime();
    return true;
}

void TReplicator::ButtonClick()
{
    if (m_buttonResult == NoResult) {
        // While the operation runs the button asks it to stop; the window stays.
        if (m_operation)
            m_operation->Terminate();
        return;
    }
    // With a result set but closing not yet allowed, a click does nothing.
    if (m_closeAllowed)
        done(m_buttonResult);
}

void TReplicator::closeEvent(QCloseEvent* event)
{
    if (!m_closeAllowed) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TReplicator::reject()
{
    if (m_closeAllowed)
        done(m_buttonResult == NoResult ? int(ResultCancel) : m_buttonResult);
}
