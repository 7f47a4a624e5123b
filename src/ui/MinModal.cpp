/*
 * Implements TMinModal as an event filter on the watched window. When that window is minimised,
 * every other visible top-level window is minimised too and remembered. When it is activated or
 * leaves the minimised state, those windows are brought back. m_busy is set while the object
 * changes window states itself, so the state changes it causes are ignored.
 */
#include "ui/MinModal.h"
#include <QApplication>
#include <QEvent>

namespace {
// Walks up from o to the first widget and returns its top-level window. Returns null when neither
// o nor any parent is a widget.
QWidget* WindowAmong(QObject* o)
{
    for (; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget*>(o)->window();
    return nullptr;
}
} // namespace

TMinModal::TMinModal(QObject* owner) : QObject(owner), m_window(WindowAmong(owner))
{
    // The filter goes with the window: this object is its child or its child's child.
    if (m_window)
        m_window->installEventFilter(this);
}

bool TMinModal::eventFilter(QObject* watched, QEvent* event)
{
    // The filter never consumes an event; it only reacts alongside the window's normal handling.
    if (watched != m_window || m_busy)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (m_window->isMinimized())
            MinimizeApplication();
        else if (!m_minimized.isEmpty())
            RestoreApplication();
        break;
    case QEvent::WindowActivate:
        RestoreApplication();
        break;
    default:
        break;
    }
    return false;
}

void TMinModal::MinimizeApplication()
{
    m_busy = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Skips the watched window itself, hidden or already minimised windows, popups and
        // tooltips.
        if (w == m_window || !w->isVisible() || w->isMinimized() || w->windowType() == Qt::Popup
            || w->windowType() == Qt::ToolTip)
            continue;
        m_minimized.append(w);
        w->setWindowState((w->windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
    }
    m_busy = false;
}

void TMinModal::RestoreApplication()
{
    m_busy = true;
    // The list is copied and cleared before restoring. Windows deleted in the meantime have null
    // QPointers and are skipped.
    const auto windows = m_minimized;
    m_minimized.clear();
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    if (m_window && m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_busy = false;
}
