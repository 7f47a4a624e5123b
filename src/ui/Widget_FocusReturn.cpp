#include "ui/Widget_FocusReturn.h"
#include <QApplication>
#include <QEvent>

namespace {
QPointer<QWidget> g_lastHandedBack;

bool IsModalWindow(const QWidget* w)
{
    return w->isWindow() && w->isModal() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}
} // namespace

TFocusReturn::TFocusReturn(QObject* parent) : QObject(parent) {}

QWidget* TFocusReturn::WorkingWindow()
{
    // The toolkit may still name a window that has just been hidden as the active one, until
    // the window manager has moved the activation on.
    if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible())
        return w;
    if (QWidget* w = QApplication::activeWindow(); w && w->isVisible())
        return w;
    if (g_lastHandedBack && g_lastHandedBack->isVisible())
        return g_lastHandedBack;
    return nullptr;
}

bool TFocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()
        && !event->spontaneous()) {
        auto* w = static_cast<QWidget*>(watched);
        if (IsModalWindow(w)) {
            if (event->type() == QEvent::Show)
                Opened(w);
            else
                Closed(w);
        }
    }
    return false;
}

void TFocusReturn::Opened(QWidget* modal)
{
    for (const TEntry& e : m_open)
        if (e.Modal == modal)
            return;
    // The window beneath: the one the operator was in. While the window manager has not
    // yet activated it (a box right after another), the last modal window still open, or
    // the window the modal one belongs to.
    QWidget* beneath = QApplication::activeWindow();
    if (beneath == modal || !beneath || !beneath->isVisible()) {
        beneath = nullptr;
        for (qsizetype i = m_open.size() - 1; i >= 0 && !beneath; --i)
            if (m_open[i].Modal && m_open[i].Modal->isVisible())
                beneath = m_open[i].Modal;
        if (!beneath && modal->parentWidget())
            beneath = modal->parentWidget()->window();
        if (!beneath && g_lastHandedBack && g_lastHandedBack->isVisible())
            beneath = g_lastHandedBack;
    }
    m_open.append({modal, beneath, beneath ? beneath->focusWidget() : nullptr});
}

void TFocusReturn::Closed(QWidget* modal)
{
    for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
        if (m_open[i].Modal != modal)
            continue;
        const TEntry e = m_open.takeAt(i);
        HandBack(e.Beneath, e.Focus);
        return;
    }
}

void TFocusReturn::HandBack(QWidget* window, QWidget* focus)
{
    if (!window || !window->isVisible())
        return;
    g_lastHandedBack = window;
    window->raise();
    window->activateWindow();
    // The control keeps or regains the focus within its window; it receives the keys as
    // soon as the window manager has activated the window.
    QWidget* current = window->focusWidget();
    const bool lost = !current || !current->isVisible() || !current->isEnabled();
    if (lost && focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

void InstallFocusReturn()
{
    static TFocusReturn* installed = nullptr;
    if (installed)
        return;
    installed = new TFocusReturn(qApp);
    qApp->installEventFilter(installed);
}
