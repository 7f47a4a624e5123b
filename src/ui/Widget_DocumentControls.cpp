/*
 * Holds the shared input helpers of the document windows. TFieldCommits runs a handler registered
 * per control when that control loses or gains the focus, and it can run a leave handler on
 * demand. TOneOfGroup makes check boxes act as one exclusive choice, each box carrying a number.
 * The tri-state helpers map a box's state to 0, 1 or 2, and TMedicineBlock keeps 1-based rows of
 * medicine fields filled from the data module or the reference picker. TDocumentPages refuses a
 * page switch when its leave check fails, and it gives each page back the control that last had
 * the focus there.
 */
#include "ui/Widget_DocumentControls.h"
#include "ui/Unit_Dialogs.h"
#include "ui/Widget_Application.h"
#include "data/Unit_DataModule.h"
#include "ui/form_reference.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

// ---- TFieldCommits ------------------------------------------------------------------------

TFieldCommits::TFieldCommits(QObject* parent) : QObject(parent) {}

// Each control gets the filter and the cleanup connection once, however many handlers are set for
// it. The destroyed() hook drops both handlers, so a deleted control's entries never stay in the
// maps.
void TFieldCommits::Watch(QWidget* control)
{
    if (m_leave.contains(control) || m_enter.contains(control))
        return;
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, [this](QObject* o) {
        m_leave.remove(o);
        m_enter.remove(o);
    });
}

void TFieldCommits::OnLeave(QWidget* control, std::function<void()> commit)
{
    // A second OnLeave for the same control replaces the earlier commit rather than adding to it.
    Watch(control);
    m_leave.insert(control, std::move(commit));
}

void TFieldCommits::OnEnter(QWidget* control, std::function<void()> action)
{
    Watch(control);
    m_enter.insert(control, std::move(action));
}

bool TFieldCommits::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus events are of interest; every event still reaches the control, because the filter
    // always returns false.
    if (event->type() != QEvent::FocusOut && event->type() != QEvent::FocusIn)
        return false;
    // Losing the focus to another window (a box, the picker) or to a popup is no leaving:
    // the operator comes back to the same field, and an error box would otherwise report
    // its own commit again and again.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    // FocusOut runs the leave handler and FocusIn runs the enter handler; a control with neither
    // handler is simply ignored.
    auto& handlers = event->type() == QEvent::FocusOut ? m_leave : m_enter;
    const auto it = handlers.constFind(watched);
    if (it != handlers.constEnd()) {
        // The handler is copied out of the map before the call. A handler that calls OnLeave or
        // OnEnter again replaces the stored value, and the running function must not be destroyed
        // under itself.
        const std::function<void()> handler = it.value(); // may re-register while running
        handler();
    }
    return false;
}

// Runs a control's leave commit directly, for example before a save. It returns true when there is
// nothing to commit (no control, or no commit registered) and also when the commit succeeds.
bool TFieldCommits::CommitNow(QWidget* control)
{
    const auto it = m_leave.constFind(control);
    if (!control || it == m_leave.constEnd())
        return true;
    try {
        const std::function<void()> commit = it.value();
        commit();
    } catch (const std::exception& e) {
        // The error is shown here and false tells the caller to stop; only std::exception and its
        // subclasses are caught.
        ShowApplicationException(e);
        return false;
    }
    return true;
}

// ---- TOneOfGroup --------------------------------------------------------------------------

TOneOfGroup::TOneOfGroup(QObject* parent) : QObject(parent) {}

// m_boxes and m_values are parallel lists, so index i of one belongs to index i of the other.
void TOneOfGroup::Add(QCheckBox* box, double value)
{
    m_boxes.append(box);
    m_values.append(value);
    // clicked() comes only from the operator (or click()), never from setChecked.
    connect(box, &QCheckBox::clicked, this, [this, box] { BoxClicked(box); });
}

bool TOneOfGroup::Contains(const QObject* box) const
{
    for (QCheckBox* b : m_boxes)
        if (b == box)
            return true;
    return false;
}

// A box that is not in the group gives 0, which cannot be told apart from a box whose value really
// is 0; ValueOfTicked makes that difference.
double TOneOfGroup::ValueOf(const QCheckBox* box) const
{
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i] == box)
            return m_values[i];
    return 0;
}

std::optional<double> TOneOfGroup::ValueOfTicked(const QCheckBox* box) const
{
    if (!box->isChecked() || !Contains(box))
        return std::nullopt;
    return ValueOf(box);
}

// Gives the value of the first ticked box in the order the boxes were added, or nothing when no
// box is ticked.
std::optional<double> TOneOfGroup::Value() const
{
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->isChecked())
            return m_values[i];
    return std::nullopt;
}

void TOneOfGroup::Select(QCheckBox* box)
{
    // m_guard stops re-entry while the boxes are being changed, for example a toggled() handler
    // that calls SetValue.
    if (m_guard)
        return;
    m_guard = true;
    // The ticked box last, so that a toggled() handler sees the final state.
    for (QCheckBox* b : m_boxes)
        if (b != box)
            b->setChecked(false);
    box->setChecked(true);
    m_guard = false;
}

// Values are compared exactly, and the first box holding the value wins. When no box holds it, the
// boxes keep their current state.
void TOneOfGroup::SetValue(double value)
{
    for (int i = 0; i < m_boxes.size(); ++i)
        if (m_values[i] == value) {
            Select(m_boxes[i]);
            return;
        }
}

void TOneOfGroup::BoxClicked(QCheckBox* box)
{
    if (m_guard)
        return;
    // A click on a box that is already ticked unticks it first, and Select ticks it again. The
    // group therefore always ends with exactly that one box ticked, and the operator cannot clear
    // the choice.
    Select(box);
    emit Selected(box, ValueOf(box));
}

// ---- three-state boxes ---------------------------------------------------------------------

QStringList ScreeningTriStateCaptions()
{
    // The captions are listed in TriStateOf order: 0 is "нет", 1 is "да" and 2 is "не знаю".
    return {QStringLiteral("нет"), QStringLiteral("да"), QStringLiteral("не знаю")};
}

void MakeTriState(QCheckBox* box, const QStringList& captions)
{
    box->setTristate(true);
    // Without exactly three captions the box only becomes tri-state, and its text is never
    // changed.
    if (captions.size() != 3)
        return;
    // The captions are captured by value, so the list passed in need not outlive the box. The
    // caption is also set once at once, so the text matches the current state before any change.
    const auto caption = [box, captions] { box->setText(captions[TriStateOf(box)]); };
    QObject::connect(box, &QCheckBox::stateChanged, box, caption);
    caption();
}

void SetTriState(QCheckBox* box, int value)
{
    switch (value) {
    case 0:
        box->setCheckState(Qt::Unchecked);
        break;
    case 1:
        box->setCheckState(Qt::Checked);
        break;
    // Any value other than 0 or 1, for example -1 or 5, shows as the third, partial state.
    default:
        box->setCheckState(Qt::PartiallyChecked);
        break;
    }
}

int TriStateOf(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    default:
        return 2;
    }
}

// Three disabled boxes that take no focus, fixed in the three states, serve as a key that shows
// what each state looks like.
void SetTriStateLegend(QCheckBox* yes, QCheckBox* no, QCheckBox* unknown)
{
    for (QCheckBox* b : {yes, no, unknown}) {
        b->setTristate(true);
        b->setEnabled(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    yes->setCheckState(Qt::Checked);
    no->setCheckState(Qt::Unchecked);
    unknown->setCheckState(Qt::PartiallyChecked);
}

// ---- TMedicineBlock -----------------------------------------------------------------------

TMedicineBlock::TMedicineBlock(QObject* parent) : QObject(parent) {}

void TMedicineBlock::AddRow(QLineEdit* name, QLineEdit* dose, QLineEdit* count, QLineEdit* dayBack)
{
    // Rows are numbered from 1, so the row just added is RowCount(). The name is filled only by
    // ShowMedicine or PickMedicine, never typed.
    m_rows.append({name, dose, count, dayBack});
    name->setReadOnly(true);
    for (QLineEdit* e : Edits(RowCount()))
        e->installEventFilter(this);
}

bool TMedicineBlock::eventFilter(QObject* watched, QEvent* event)
{
    // RowOf gives 0 for a widget outside every row, and then m_current keeps its last row.
    if (event->type() == QEvent::FocusIn)
        if (const int row = RowOf(watched))
            m_current = row;
    return false;
}

const TMedicineBlock::TRow* TMedicineBlock::Row(int row) const
{
    return row >= 1 && row <= RowCount() ? &m_rows[row - 1] : nullptr;
}

int TMedicineBlock::RowOf(const QObject* widget) const
{
    for (int i = 1; i <= RowCount(); ++i)
        for (QLineEdit* e : Edits(i))
            if (e == widget)
                return i;
    return 0;
}

QLineEdit* TMedicineBlock::Name(int row) const
{
    return Row(row) ? Row(row)->Name : nullptr;
}
QLineEdit* TMedicineBlock::Dose(int row) const
{
    return Row(row) ? Row(row)->Dose : nullptr;
}
QLineEdit* TMedicineBlock::Count(int row) const
{
    return Row(row) ? Row(row)->Count : nullptr;
}
QLineEdit* TMedicineBlock::DayBack(int row) const
{
    return Row(row) ? Row(row)->DayBack : nullptr;
}

QList<QLineEdit*> TMedicineBlock::Edits(int row) const
{
    const TRow* r = Row(row);
    if (!r)
        return {};
    QList<QLineEdit*> edits{r->Name, r->Dose, r->Count};
    // DayBack may be null: a row can have three fields instead of four.
    if (r->DayBack)
        edits.append(r->DayBack);
    return edits;
}

void TMedicineBlock::ShowMedicine(int row, const QVariant& mprGID)
{
    QLineEdit* name = Name(row);
    if (!name)
        return;
    QString text;
    // The text stays empty when the id is null or not positive, when there is no data module, or
    // when the lookup finds no row. Otherwise the first row's MprName1 is shown.
    if (!mprGID.isNull() && mprGID.toInt() > 0 && DM()) {
        DM()->LookupMedicine(mprGID);
        if (DM()->SQL().next())
            text = DM()->SQL().value("MprName1").toString();
    }
    name->setText(text);
}

void TMedicineBlock::ClearRow(int row)
{
    for (QLineEdit* e : Edits(row))
        e->clear();
}

void TMedicineBlock::ClearAll()
{
    for (int i = 1; i <= RowCount(); ++i)
        ClearRow(i);
}

std::optional<int> TMedicineBlock::PickMedicine(int row, QWidget* dialogParent, const QString& text)
{
    // For a row that does not exist, no picker is opened.
    if (!Row(row))
        return std::nullopt;
    TReferenceForm picker(dialogParent);
    const TReferenceChoice choice = picker.PickReference(TReferenceKind::Medicine, text);
    // When the operator cancels the picker, the row is left as it was and nothing is returned.
    if (!choice)
        return std::nullopt;
    Name(row)->setText(choice.Row.value("mprName1").toString());
    const QVariant dose = choice.Row.value("MprDose");
    const QVariant perDay = choice.Row.value("MprDoseDay");
    // The dose goes through DecimalText, so that GetFloatValue can read it back. A null dose or
    // daily count clears the field, and the id of the chosen medicine is returned.
    Dose(row)->setText(dose.isNull() ? QString() : DecimalText(dose.toDouble()));
    Count(row)->setText(perDay.isNull() ? QString() : QString::number(perDay.toInt()));
    return choice.Id.toInt();
}

// ---- TDocumentPages -----------------------------------------------------------------------

TDocumentPages::TDocumentPages(QTabWidget* pages) : QObject(pages), m_pages(pages)
{
    pages->tabBar()->installEventFilter(this);
}

void TDocumentPages::RememberFocus()
{
    QWidget* page = m_pages->currentWidget();
    QWidget* focus = m_pages->window()->focusWidget();
    // The focus is remembered only when it lies inside the current page; focus in a box or another
    // window is not recorded.
    if (page && focus && page->isAncestorOf(focus))
        m_focus[m_pages->currentIndex()] = focus;
}

bool TDocumentPages::MayLeave(int index) const
{
    // Staying on the same page is always allowed, and with no leave check set every switch is
    // allowed.
    return index == m_pages->currentIndex() || !m_leaveCheck || m_leaveCheck();
}

bool TDocumentPages::eventFilter(QObject* watched, QEvent* event)
{
    // A tab pressed with the mouse switches pages without the focus leaving the field first.
    if (watched == m_pages->tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int index = m_pages->tabBar()->tabAt(mouse->position().toPoint());
        // Returning true swallows the press, so the tab bar never changes pages when the leave
        // check fails.
        if (mouse->button() == Qt::LeftButton && index >= 0 && !MayLeave(index))
            return true;
        // The focus is recorded before the tab bar switches, while the old page is still current.
        if (index >= 0 && index != m_pages->currentIndex())
            RememberFocus();
    }
    return false;
}

bool TDocumentPages::SwitchTo(int index)
{
    // An index outside the pages is not a refusal: it returns true and leaves the page unchanged.
    if (index < 0 || index >= m_pages->count())
        return true;
    if (!MayLeave(index))
        return false;
    RememberFocus();
    m_pages->setCurrentIndex(index);
    // The control remembered for the target page gets the focus back only if it is still visible
    // and enabled.
    if (QWidget* w = m_focus.value(index))
        if (w->isVisible() && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
    return true;
}

int TDocumentPages::PageOfKey(const QKeyEvent* event)
{
    const int key = event->key();
    // F1 to F8 pick pages 0 to 7, for example F3 gives 2; every other key gives -1.
    return key >= Qt::Key_F1 && key <= Qt::Key_F8 ? key - Qt::Key_F1 : -1;
}

// ---- texts and questions ------------------------------------------------------------------

QString NormalizeEditText(QLineEdit* edit)
{
    QString text = edit->text();
    // Control characters and DEL become spaces first, so that simplified() trims them and merges
    // them with neighbouring spaces. For example, "  a\tb  " becomes "a b".
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    text = text.simplified();
    // The field is rewritten only when its text actually changed.
    if (text != edit->text())
        edit->setText(text);
    return text;
}

QString DecimalText(double value)
{
    QLocale locale;
    // The text is read back by GetFloatValue, which takes no group separators.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest text that reads back as the same number is used, with the default locale's
    // decimal separator; 1234.5 gives no group separator between the thousands.
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

bool AskSave(const QString& question)
{
    // Only «Да» counts as yes, so «Нет», «Отмена» and Esc all give false and the caller cannot
    // tell them apart.
    return TDialogs::Message(TBoxType::Confirmation, question, TButton::Yes | TButton::No | TButton::Cancel)
           == TButton::Yes;
}

bool AskClose(const QString& question)
{
    return TDialogs::ConfirmDestructive(question);
}
