/*
 * Shows a tip window for a tool widget, as a plain box or as a balloon whose stem points at a
 * spot. The event filter watches the tool: each mouse move without a button restarts m_initial,
 * whose timeout calls popUp, and m_visible then ends the tip through popDown. popUp passes a
 * target point to placeAt, which fixes size, position and stem. outline draws on m_stemUp and
 * m_stemX from there, and serves both the window mask and the painting, so the two agree.
 */
#include "lists/ui/BalloonTip.h"

#include "core/ui/EventGuard.h"
#include "platform/base/ShownText.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
constexpr int kStemHeight = 10;
constexpr int kStemWidth = 14;
constexpr int kRadius = 7;
constexpr int kMargin = 8;
// How far below the pointer's hot spot the stem ends: clear of the arrow.
constexpr int kBelowPointer = 18;
} // namespace

BalloonTip::BalloonTip(QWidget* tool, bool balloon, bool centered)
    : QWidget(tool, Qt::ToolTip), m_tool(tool), m_balloon(balloon), m_centered(centered)
{
    setObjectName(QStringLiteral("BalloonTip"));
    // Showing the tip must not take the keyboard focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("icon"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("title"));
    // Plain text keeps a title such as "<b>" from being read as markup; the text label is set the
    // same way.
    m_titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("text"));
    m_textLabel->setTextFormat(Qt::PlainText);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(m_iconLabel);
    titleRow->addWidget(m_titleLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addLayout(titleRow);
    layout->addWidget(m_textLabel);
    m_iconLabel->hide();
    m_titleLabel->hide();

    m_initial.setSingleShot(true);
    m_visible.setSingleShot(true);
    connect(&m_initial, &QTimer::timeout, this, EventGuard::guarded(this, &BalloonTip::popUp));
    connect(&m_visible, &QTimer::timeout, this, EventGuard::guarded(this, &BalloonTip::popDown));
    setTimes(-1, 100);
    applyPalette();

    // In a scroll area the viewport receives the mouse events, so watching the area alone would
    // miss them. Without a tool nothing is watched and popUp returns early.
    if (tool) {
        tool->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(tool))
            area->viewport()->installEventFilter(this);
    }
}

// --- Content -------------------------------------------------------------------------------------

void BalloonTip::setTitle(const QString& title, int icon)
{
    m_icon = icon;
    m_title = title;
    // m_title keeps the whole title for title(), whatever part of it the label gets.
    m_titleLabel->setText(shownPart(title, m_titleLabel->font()));
    // SP_CustomBase serves here as the mark for no icon.
    QStyle::StandardPixmap standard = QStyle::SP_CustomBase;
    switch (icon) {
    case Information:
        standard = QStyle::SP_MessageBoxInformation;
        break;
    case Warning:
        standard = QStyle::SP_MessageBoxWarning;
        break;
    case Error:
        standard = QStyle::SP_MessageBoxCritical;
        break;
    default:
        break;
    }
    // As the system's balloons: the icon goes with a title only.
    if (standard != QStyle::SP_CustomBase && !title.isEmpty())
        m_iconLabel->setPixmap(style()->standardIcon(standard).pixmap(16, 16));
    else
        m_iconLabel->clear();
    m_titleLabel->setVisible(!title.isEmpty());
    // Must follow the pixmap change above, since the pixmap itself decides whether the label
    // shows.
    m_iconLabel->setVisible(!m_iconLabel->pixmap().isNull());
    // A hidden tip needs no resizing here, because placeAt measures it before it is shown.
    if (isVisible())
        adjustSize();
}

QString BalloonTip::title() const
{
    return m_title;
}

QString BalloonTip::shownPart(const QString& text, const QFont& font) const
{
    // The centre of the tool stands for the tip's place, as the final position is not known until
    // placeAt runs.
    const QPoint at = m_tool ? m_tool->mapToGlobal(m_tool->rect().center()) : QCursor::pos();
    return ShownText::tipAt(text, font, at);
}

void BalloonTip::setText(const QString& text)
{
    m_plainText = text;
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_textLabel->setText(shownPart(lines, m_textLabel->font()));
    if (isVisible()) {
        // An empty tip is not left on screen; popUp refuses an empty text for the same reason.
        if (text.isEmpty())
            popDown();
        else
            adjustSize();
    }
}

void BalloonTip::setColours(const QColor& textColour, const QColor& backColour)
{
    m_textColour = textColour;
    m_backColour = backColour;
    applyPalette();
    update();
}

QColor BalloonTip::textColour() const
{
    // An invalid colour means the system's tooltip colour, here and in backColour.
    return m_textColour.isValid() ? m_textColour : QToolTip::palette().color(QPalette::ToolTipText);
}

QColor BalloonTip::backColour() const
{
    return m_backColour.isValid() ? m_backColour : QToolTip::palette().color(QPalette::ToolTipBase);
}

void BalloonTip::applyPalette()
{
    QPalette palette = this->palette();
    // The labels inherit this palette, while paintEvent fills the shape itself with the same
    // colours.
    palette.setColor(QPalette::WindowText, textColour());
    palette.setColor(QPalette::Window, backColour());
    setPalette(palette);
}

// --- Timing --------------------------------------------------------------------------------------

int BalloonTip::defaultVisibleTime()
{
    // The desktop's tips stay up for ten double-click times.
    return 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void BalloonTip::setTimes(int visibleTime, int initialTime)
{
    // A negative time asks for the default: a double-click interval of 400 ms gives 4000 ms.
    m_visible.setInterval(visibleTime < 0 ? defaultVisibleTime() : visibleTime);
    m_initial.setInterval(std::max(0, initialTime));
}

void BalloonTip::restartDelay()
{
    // Starting a running timer begins its interval again, so the tip waits until the pointer
    // rests. A tip already shown is not restarted, and its visible time runs on.
    if (!isVisible())
        m_initial.start();
}

void BalloonTip::popUp()
{
    // A direct call may come while the delay is running; without the stop the timeout would pop
    // the tip up a second time.
    m_initial.stop();
    if (m_plainText.isEmpty() || !m_tool || !m_tool->isVisible())
        return;
    // A centred tip points at the middle of the tool's bottom edge, the others at a spot under the
    // pointer.
    if (m_centered)
        placeAt(m_tool->mapToGlobal(QPoint(m_tool->width() / 2, m_tool->height())));
    else
        placeAt(QCursor::pos() + QPoint(0, m_balloon ? kBelowPointer : kBelowPointer + 2));
    show();
    raise();
    m_visible.start();
}

void BalloonTip::popDown()
{
    // Ends a pending delay too, so that a press or a leave before the tip appears also cancels it.
    m_initial.stop();
    m_visible.stop();
    hide();
}

bool BalloonTip::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        // While a button is held the pointer is dragging, not resting.
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            restartDelay();
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Hide:
        popDown();
        break;
    default:
        break;
    }
    // Nothing is consumed: the tool still handles its own clicks and wheel turns.
    return false;
}

// --- Shape and place -----------------------------------------------------------------------------

void BalloonTip::placeAt(const QPoint& target)
{
    // The target is where the tip of the stem goes, and the extra margin keeps the labels out of
    // the stem's strip.
    const int stem = m_balloon ? kStemHeight : 0;
    QRect screen(QPoint(0, 0), QSize(1 << 16, 1 << 16));
    if (const QScreen* s = QGuiApplication::screenAt(target))
        screen = s->availableGeometry();
    else if (const QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->availableGeometry();

    // Below the point when there is room, else above it with the stem pointing down.
    m_stemUp = true;
    layout()->setContentsMargins(kMargin, kMargin + stem, kMargin, kMargin);
    QSize size = sizeHint();
    // With the target at y 1000, a height of 80 and a screen from 0 to 1039, 1080 is too low and
    // 920 fits, so the tip goes above. If neither side has room it stays below.
    if (target.y() + size.height() > screen.bottom() && target.y() - size.height() > screen.top()) {
        m_stemUp = false;
        layout()->setContentsMargins(kMargin, kMargin, kMargin, kMargin + stem);
        size = sizeHint();
    }
    resize(size);
    // The stem starts 14 pixels from the left edge, just clear of the rounded corner. For x 1900,
    // width 200 and a right edge of 1919, left moves from 1886 to 1719 and m_stemX becomes 181, so
    // the stem still meets the target.
    int left = target.x() - kRadius - kStemWidth / 2;
    left = std::clamp(left, screen.left(), std::max(screen.left(), screen.right() - width()));
    // The inner max keeps the upper bound from falling below the lower one on a very narrow tip,
    // which std::clamp does not allow.
    m_stemX = std::clamp(target.x() - left, kRadius + kStemWidth / 2,
                         std::max(kRadius + kStemWidth / 2, width() - kRadius - kStemWidth / 2));
    move(left, m_stemUp ? target.y() : target.y() - height());
    // resizeEvent cannot replace this: the stem may move or change sides while the size stays the
    // same.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

QPainterPath BalloonTip::outline() const
{
    QPainterPath path;
    if (!m_balloon) {
        path.addRect(QRectF(rect()));
        return path;
    }
    const QRectF body =
        QRectF(rect()).adjusted(0, m_stemUp ? kStemHeight : 0, 0, m_stemUp ? 0 : -kStemHeight);
    path.addRoundedRect(body, kRadius, kRadius);
    QPolygonF stem;
    const double half = kStemWidth / 2.0;
    // The base of the stem reaches one pixel into the body, so that united joins both into a
    // single outline with no line between them.
    if (m_stemUp)
        stem << QPointF(m_stemX - half, body.top() + 1) << QPointF(m_stemX, 0)
             << QPointF(m_stemX + half, body.top() + 1);
    else
        stem << QPointF(m_stemX - half, body.bottom() - 1) << QPointF(m_stemX, height())
             << QPointF(m_stemX + half, body.bottom() - 1);
    QPainterPath stemPath;
    stemPath.addPolygon(stem);
    stemPath.closeSubpath();
    return path.united(stemPath);
}

void BalloonTip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Covers size changes outside placeAt, such as adjustSize after new text; an old mask would
    // cut off the added part.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void BalloonTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(textColour(), 1));
    painter.setBrush(backColour());
    // The half-pixel shift puts the one-pixel pen on pixel centres, which keeps straight edges
    // sharp under antialiasing.
    painter.drawPath(outline().translated(0.5, 0.5));
}
