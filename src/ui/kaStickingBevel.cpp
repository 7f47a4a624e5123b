/*
 * Paints a frame of nested one-pixel rectangles around a sibling control and keeps it there.
 * SetStickTo rejects misuse, moves the frame into the control's parent and installs it as the
 * control's event filter. From then on each Move or Resize of the control, and each weight or
 * spacing change, runs FollowControl to recompute the geometry. Detach, also run by the
 * destructor, drops the filter and the connections.
 */
#include "ui/kaStickingBevel.h"
#include <QEvent>
#include <QPainter>

namespace {
const char* const kFrameOnFrame =
    "Нельзя \"прилипать\" к подобному классу, так как это привидет к непредсказуемому поведению "
    "из-за невозможности отследить очередность для ссылок на WindowProc";
const char* const kTwoFrames =
    "Нельзя прилиплять несколько рамок на на один и тот же контрол, так как это привидет к "
    "непредсказуемому поведению из-за невозможности отследить очередность для ссылок на WindowProc";
} // namespace

TkaStickingBevel::TkaStickingBevel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

TkaStickingBevel::~TkaStickingBevel()
{
    Detach();
}

void TkaStickingBevel::SetStickTo(QWidget* control)
{
    // Repeating the current control, or passing nullptr while detached, changes nothing.
    if (control == m_control)
        return;
    // Checked before anything is undone, so a rejected call keeps the present attachment.
    if (qobject_cast<TkaStickingBevel*>(control))
        throw EStickingBevelError(QString::fromUtf8(kFrameOnFrame));
    if (!control) {
        Detach();
        return;
    }
    QWidget* parent = control->parentWidget();
    // A control without a parent is ignored, and the old attachment stays.
    if (!parent)
        return;
    for (TkaStickingBevel* other : parent->findChildren<TkaStickingBevel*>(Qt::FindDirectChildrenOnly))
        if (other != this && other->StickTo() == control)
            throw EStickingBevelError(QString::fromUtf8(kTwoFrames));

    Detach();
    m_control = control;
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, [this] {
        m_control = nullptr;
        hide(); // no frame around the empty place the control leaves
    });
    if (parentWidget() != parent) {
        // Reparenting hides a widget; the frame keeps whatever visibility it was given.
        const bool shown = !isHidden();
        setParent(parent);
        setVisible(shown);
    }
    FollowControl();
}

void TkaStickingBevel::Detach()
{
    if (!m_control)
        return;
    m_control->removeEventFilter(this);
    // Drops the destroyed handler too, so a later deletion of the old control does not hide this
    // frame.
    disconnect(m_control, nullptr, this, nullptr);
    m_control = nullptr;
    update();
}

void TkaStickingBevel::FollowControl()
{
    if (!m_control)
        return;
    // With weight 2 and spacing 3, a control at (10,10) of 100x20 gets a frame at (5,5) of 110x30.
    const int grow = m_weight + m_spacing;
    setGeometry(m_control->geometry().adjusted(-grow, -grow, grow, grow));
    // Beneath the control, as a frame painted on the parent would be.
    stackUnder(m_control);
    update();
}

void TkaStickingBevel::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

void TkaStickingBevel::SetWeightOfLine(int weight)
{
    m_weight = qMax(1, weight);
    FollowControl();
}

void TkaStickingBevel::SetSpacing(int spacing)
{
    m_spacing = qMax(0, spacing);
    FollowControl();
}

bool TkaStickingBevel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        FollowControl();
    // Never consumes the event, so the control still moves and resizes itself.
    return false;
}

void TkaStickingBevel::paintEvent(QPaintEvent*)
{
    if (!m_control)
        return;
    QPainter p(this);
    p.setPen(QPen(m_color, 1));
    p.setBrush(Qt::NoBrush);
    // The -1 keeps each one-pixel outline inside the widget: at 110x30, i=0 draws 109x29 from
    // (0,0) and i=1 draws 107x27 from (1,1).
    for (int i = 0; i < m_weight; ++i)
        p.drawRect(QRect(i, i, width() - 2 * i, height() - 2 * i).adjusted(0, 0, -1, -1));
}
