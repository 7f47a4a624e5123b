#pragma once
// Hands the keyboard back when a modal window or a message box closes. Under a window
// manager the activation is not the program's to give instantly: after a box or a dialog
// goes, the window beneath may stay without the keyboard until the mouse clicks it. So the
// program itself, once for every modal window: when one appears, it notes the window beneath
// and the control that had the focus there; when it goes, that window is raised and
// activated and, if its focus was lost, the control gets it back. Code that moves the focus
// deliberately after the close (a list focused after a save) keeps its choice.
//
// The application object installs it once (InstallFocusReturn); windows do nothing for it.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class TFocusReturn : public QObject {
    Q_OBJECT
public:
    explicit TFocusReturn(QObject* parent = nullptr);

    // The window that is, or is about to be, the one the operator works in: the topmost
    // open modal window, else the active window, else the last window handed back to.
    // Boxes take it as their parent, so they stay above it and hand the keyboard back to it.
    static QWidget* WorkingWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry {
        QPointer<QWidget> Modal, Beneath, Focus;
    };
    void Opened(QWidget* modal);
    void Closed(QWidget* modal);
    static void HandBack(QWidget* window, QWidget* focus);

    QList<TEntry> m_open;
};

void InstallFocusReturn();
