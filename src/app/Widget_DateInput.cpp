#include "app/Widget_DateInput.h"
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>

namespace {
// Remembers the section a digit went into; a separator typed when the picker has moved on
// since is swallowed.
class TDateTyping : public QObject {
public:
    explicit TDateTyping(QDateEdit* edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress)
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
    int m_digitSection = -1;
};
}

void SetTypedDateInput(QDateEdit* edit)
{
    edit->setDisplayFormat(QString::fromLatin1(kTypedDateFormat));
    edit->setCalendarPopup(true);
    edit->installEventFilter(new TDateTyping(edit));
}
