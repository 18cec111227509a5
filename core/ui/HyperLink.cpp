// The hyperlink label.
#include "core/ui/HyperLink.h"

#include "core/ProgramAssociation.h"
#include "core/ui/EventGuard.h"

#include <QCursor>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

HyperLink::HyperLink(QObject* parent) : QObject(parent) {}

// May be called again: the old label and timer are unhooked first, so they no longer drive this
// object. Either pointer may be null.
void HyperLink::init(QLabel* label, QTimer* timer, const QString& address)
{
    if (m_label)
        m_label->removeEventFilter(this);
    if (m_timer)
        disconnect(m_timer, nullptr, this, nullptr);
    m_label = label;
    m_timer = timer;
    m_address = address;
    m_pressedOnLabel = false;
    if (m_label) {
        m_label->setMouseTracking(true); // moves arrive without a button held, as the link needs
        m_label->installEventFilter(this);
        setColor(black());
    }
    if (m_timer) {
        m_timer->stop();
        connect(m_timer, &QTimer::timeout, this, EventGuard::guarded(this, &HyperLink::Timer));
    }
}

bool HyperLink::Jump() const
{
    // An address that yields no valid URL makes Jump return false without calling the desktop.
    const QUrl url = GetProgramAssociation::webUrl(m_address);
    return url.isValid() && QDesktopServices::openUrl(url);
}

void HyperLink::MouseDown(int)
{
    // The label's colour is the state: black idle, blue hovered, red pressed. A press counts only
    // from blue, and the button is ignored.
    if (color() == blue())
        setColor(red());
}

void HyperLink::MouseUp(int)
{
    if (color() == red())
        setColor(blue());
}

void HyperLink::MouseMove(int)
{
    // Further moves while blue or red end here, so the timer is started once per visit.
    if (color() != black())
        return;
    setColor(blue());
    setUnderline(true);
    if (m_timer) {
        m_timer->setInterval(100);
        m_timer->start();
    }
}

void HyperLink::Timer()
{
    if (!m_label)
        return;
    const QWidget* parent = m_label->parentWidget();
    // geometry() is in the parent's coordinates, so the pointer is mapped there too; a label
    // without a parent adds its own position instead.
    const QPoint at = parent ? parent->mapFromGlobal(QCursor::pos())
                             : m_label->mapFromGlobal(QCursor::pos()) + m_label->pos();
    const QRect r = m_label->geometry();
    // The far edges count as inside: with left 10 and width 50, x = 60 is inside and 61 is
    // outside.
    const bool outside = at.x() < r.left() || at.x() > r.left() + r.width() || at.y() < r.top() ||
                         at.y() > r.top() + r.height();
    if (!outside)
        return;
    // Applies from red as well, so a button released after leaving finds black and MouseUp does
    // nothing.
    setColor(black());
    setUnderline(false);
    if (m_timer)
        m_timer->stop();
}

bool HyperLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_label)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressedOnLabel = true;
        MouseDown(static_cast<QMouseEvent*>(event)->button());
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        MouseUp(mouse->button());
        // Dragging off before release opens nothing. A double click jumps once, since its second
        // press arrives as a different event type and leaves the flag unset.
        const bool click = m_pressedOnLabel && mouse->button() == Qt::LeftButton &&
                           m_label->rect().contains(mouse->position().toPoint());
        m_pressedOnLabel = false;
        if (click)
            Jump();
        break;
    }
    case QEvent::MouseMove:
        MouseMove(static_cast<QMouseEvent*>(event)->buttons().toInt());
        break;
    default:
        break;
    }
    // The label still handles its own mouse events.
    return false;
}

QColor HyperLink::color() const
{
    // Without a label the colour is invalid and equals none of the three states, so the mouse
    // handlers do nothing.
    return m_label ? m_label->palette().color(QPalette::WindowText) : QColor();
}

void HyperLink::setColor(const QColor& color)
{
    if (!m_label)
        return;
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, color);
    m_label->setPalette(palette);
    m_label->update();
}

void HyperLink::setUnderline(bool on)
{
    if (!m_label)
        return;
    QFont font = m_label->font();
    font.setUnderline(on);
    m_label->setFont(font);
}
