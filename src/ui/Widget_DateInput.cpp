#include "ui/Widget_DateInput.h"
#include "base/Unit_Clock.h"
#include <QBoxLayout>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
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
        : QObject(edit),
          m_edit(edit),
          m_field(edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
    {}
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
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // The picker walks on to the neighbouring section unless the current one is the
            // last (forward) or the first (backward); standing there, it hands the focus on.
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            m_edit->setCurrentSectionIndex(forward ? m_edit->sectionCount() - 1 : 0);
            m_digitSection = -1;
            return false;
        }
        const QString text = key->text();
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
} // namespace

void SetTypedDateInput(QDateEdit* edit)
{
    edit->setDisplayFormat(QString::fromLatin1(kTypedDateFormat));
    edit->setCalendarPopup(true);
    auto* typing = new TDateTyping(edit);
    edit->installEventFilter(typing);
    if (typing->Field())
        typing->Field()->installEventFilter(typing);
}

namespace {
// The rule and the note of one picker, kept as the picker's child.
class TNotToday : public QObject {
public:
    TNotToday(QDateEdit* edit, QLabel* note, std::function<bool()> isNew)
        : QObject(edit),
          Note(note),
          IsNew(std::move(isNew))
    {}
    QPointer<QLabel> Note;
    std::function<bool()> IsNew;
};

// Puts the note right of the picker: the next column of its grid cell, or after it in a row.
void PlaceBeside(QDateEdit* edit, QLabel* note)
{
    QWidget* parent = edit->parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    const auto holds = [edit](QLayout* l) { return l && l->indexOf(edit) >= 0; };
    if (layout && !holds(layout)) {
        // The picker may sit in a nested layout of its parent.
        QLayout* found = nullptr;
        for (QLayout* l : layout->findChildren<QLayout*>())
            if (holds(l)) {
                found = l;
                break;
            }
        layout = found;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(edit), &row, &column, &rowSpan, &columnSpan);
        grid->addWidget(note, row, column + columnSpan, Qt::AlignLeft);
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        box->insertWidget(box->indexOf(edit) + 1, note);
    }
}
} // namespace

QLabel* WatchNotToday(QDateEdit* edit, std::function<bool()> isNew)
{
    auto* note = new QLabel(edit->parentWidget());
    note->setObjectName(edit->objectName() + QStringLiteral("NotToday"));
    note->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    note->setVisible(false);
    PlaceBeside(edit, note);
    new TNotToday(edit, note, std::move(isNew));
    QObject::connect(edit, &QDateEdit::dateChanged, edit, [edit] { UpdateNotToday(edit); });
    UpdateNotToday(edit);
    return note;
}

void UpdateNotToday(QDateEdit* edit)
{
    const TNotToday* rule = nullptr;
    for (QObject* child : edit->children()) // the rule has no meta-object of its own
        if ((rule = dynamic_cast<const TNotToday*>(child)))
            break;
    if (!rule || !rule->Note)
        return;
    const QDate today = TClock::Today();
    const bool plain = rule->IsNew && rule->IsNew() && edit->date() != today;
    rule->Note->setText(
        QStringLiteral("не сегодня (сегодня %1)").arg(today.toString(QString::fromLatin1(kTypedDateFormat))));
    rule->Note->setVisible(plain);
    edit->setStyleSheet(plain ? QStringLiteral("QDateEdit { color: #c00000; font-weight: bold; }") : QString());
    edit->setToolTip(plain ? rule->Note->text() : QString());
}
