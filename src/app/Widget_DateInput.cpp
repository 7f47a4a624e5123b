#include "app/Widget_DateInput.h"
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// Remembers the section a digit went into; a separator typed when the picker has moved on
// since is swallowed.
class TDateTyping : public QObject {
public:
    explicit TDateTyping(QDateEdit* edit)
        : QObject(edit), m_edit(edit), m_field(edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
    {
    }
    QLineEdit* Field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The picker has the focus; its text field inside gets the mouse.
        if (watched != m_edit && watched != m_field)
            return false;
        // Clicked into from elsewhere: the day is selected, as after Tab, so the whole date
        // can be typed from its start.
        if (event->type() == QEvent::FocusIn)
            m_clickedIn = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        if (event->type() == QEvent::MouseButtonRelease && m_clickedIn) {
            m_clickedIn = false;
            m_edit->setSelectedSection(QDateTimeEdit::DaySection);
        }
        if (event->type() != QEvent::KeyPress || watched != m_edit)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const QChar ch = text.size() == 1 ? text[0] : QChar();
        if (ch.isDigit()) {
            m_digitSection = m_edit->currentSectionIndex();
            return false;
        }
        const bool movedOn = m_digitSection >= 0 && m_edit->currentSectionIndex() != m_digitSection;
        m_digitSection = -1;
        return movedOn && QStringLiteral(".,/-").contains(ch) && !ch.isNull();
    }

private:
    QDateEdit* m_edit;
    QLineEdit* m_field;
    int m_digitSection = -1;
    bool m_clickedIn = false;
};
}

void SetTypedDateInput(QDateEdit* edit)
{
    edit->setDisplayFormat(QString::fromLatin1(kTypedDateFormat));
    edit->setCalendarPopup(true);
    auto* typing = new TDateTyping(edit);
    edit->installEventFilter(typing);
    if (typing->Field())
        typing->Field()->installEventFilter(typing);
}
