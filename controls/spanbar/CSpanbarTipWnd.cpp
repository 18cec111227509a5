/*
 * Sizes, places and paints a small borderless window of text lines, and builds the text that
 * describes an interval. ShowAt() passes new text to setText(), which stores the lines and fits
 * the window to them, then moves the window onto the screen and shows it. paintEvent() walks the
 * same stored lines and has to strip the same marks and advance by the same heights as setText()
 * reserved, or the text would not fit the box. The picture margin and minimum line height are read
 * while measuring, so they should be set before the text.
 */
#include "controls/spanbar/CSpanbarTipWnd.h"

#include "controls/spanbar/SpanbarPainter.h"
#include "controls/spanbar/SpanbarScale.h"
#include "controls/spanbar/SpanbarTimeFormat.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace {

constexpr QChar PictureMark(7);
constexpr QChar SeparatorMark(13);
constexpr int SeparatorHeight = 5;
constexpr int Border = 1;

// The picture number a line that starts with the character 7 carries in its next two digits.
int pictureOf(const QString& line)
{
    // "\a02Text" gives 2; digits that do not parse give 0, which is the first picture.
    return line.mid(1, 2).toInt();
}

} // namespace

CSpanbarTipWnd::CSpanbarTipWnd(QWidget* owner, bool shadow)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_shadow(shadow)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CSpanbarTipWnd::setText(const QString& text)
{
    m_lines.clear();
    const QFontMetrics metrics(font());
    m_lineHeight = std::max(m_minimumLineHeight, metrics.height() + metrics.leading());
    // Room for the separators is added apart from the lines: three lines of 16 pixels with one
    // separator need 6 + 48 + 5 = 59 pixels, or 64 with the shadow.
    const int separatorPixels = int(text.count(SeparatorMark)) * SeparatorHeight;

    int widest = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            line = QStringLiteral(" ");
        QString measured = line;
        // The marks take no width. The separator mark is taken off before the picture mark, as in
        // paintEvent(), so a line may carry both in that order.
        if (measured.startsWith(SeparatorMark))
            measured.remove(0, 1);
        if (measured.startsWith(PictureMark))
            measured.remove(0, 3);
        widest = std::max(widest, metrics.horizontalAdvance(measured));
        m_lines << line;
    }
    m_centred = !text.contains(QLatin1Char('\n'));

    int width = 6 * Border + m_pictureMargin + widest + 10;
    int height = 6 * Border + int(m_lines.size()) * m_lineHeight + separatorPixels;
    if (m_shadow) {
        width += ShadowSize;
        height += ShadowSize;
    }
    setGeometry(QRect(pos(), QSize(width, height)));
}

void CSpanbarTipWnd::ShowAt(int x, int y, const QString& text)
{
    if (isVisible() && text == m_text && x == m_lastX && y == m_lastY)
        return;
    setText(text);
    QPoint at(x, y);
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect full = screen->geometry();
        // QRect::right() is the last pixel inside, hence the + 1. On a screen 1920 wide starting
        // at 0, a tip 121 wide asked for at 1850 moves to 1799.
        if (at.x() + width() > full.right() + 1)
            at.setX(full.right() + 1 - width());
        // The lowest 20 pixels of the screen are kept free as well.
        if (at.y() + height() > full.bottom() + 1 - 20)
            at.setY(full.bottom() + 1 - 20 - height());
    }
    move(at);
    show();
    repaint();
    // The point is remembered as it was asked for, not as moved onto the screen, so that a
    // repeated call compares equal and returns early.
    m_text = text;
    m_lastX = x;
    m_lastY = y;
}

void CSpanbarTipWnd::Hide()
{
    hide();
    m_text.clear();
}

QString CSpanbarTipWnd::BuildTipText(const CSpanbarInterval& interval, bool withTimes,
                                     const SpanbarTimeFormat& tipFormat, const SpanbarScale& scale)
{
    QString text;
    if (withTimes) {
        text = QStringLiteral("%1 - %2\n")
                   .arg(tipFormat.format(scale.minuteOf(interval.start)),
                        tipFormat.format(scale.minuteOf(interval.end)));
    }
    qint64 seconds = interval.start.secsTo(interval.end);
    // Rounds to whole minutes, with exactly 30 seconds going down: 1 h 29 min 45 s is 5385
    // seconds, becomes 5445 and reads "1 h 30 m".
    if (seconds % 60 > 30)
        seconds += 60;
    int hours = int(seconds / 3600 % 24);
    const int minutes = int(seconds / 60 % 60);
    // A full day wraps to 0 hours and 0 minutes above; this tells it from an empty interval, which
    // gets no length text.
    if (hours == 0 && minutes == 0 && seconds / 60 == 24 * 60)
        hours = 24;
    if (hours > 0)
        text += QStringLiteral("%1 h").arg(hours);
    if (minutes > 0)
        text += QStringLiteral(" %1 m").arg(minutes);
    return text;
}

void CSpanbarTipWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect box = rect();
    if (m_shadow)
        box.adjust(0, 0, -ShadowSize, -ShadowSize);
    p.fillRect(box, palette().color(QPalette::ToolTipBase));
    SpanbarPainter::draw3dRect(p, box, palette().color(QPalette::Dark),
                               palette().color(QPalette::Shadow));

    const QFontMetrics metrics(font());
    const int textHeight = metrics.height() + metrics.leading();
    p.setPen(palette().color(QPalette::ToolTipText));
    int y = 3 * Border;
    for (QString line : m_lines) {
        const int x = m_pictureMargin + 5;
        if (line.startsWith(SeparatorMark)) {
            p.setPen(Qt::white);
            p.drawLine(x, y, box.right() + 1 - x, y);
            p.setPen(Qt::black);
            p.drawLine(x, y + 1, box.right() + 1 - 5, y + 1);
            p.setPen(palette().color(QPalette::ToolTipText));
            line.remove(0, 1);
            y += SeparatorHeight;
        }
        if (line.startsWith(PictureMark)) {
            const int picture = pictureOf(line);
            // A number beyond the image list draws nothing, but its three characters are still
            // removed from the text.
            if (picture >= 0 && picture < m_images.size())
                p.drawPixmap(3, y, m_images.at(picture));
            line.remove(0, 3);
        }
        const QRect lineRect(QPoint(x, y), QPoint(box.right(), y + textHeight - 1));
        p.drawText(lineRect,
                   Qt::TextSingleLine | Qt::AlignVCenter |
                       (m_centred ? Qt::AlignHCenter : Qt::AlignLeft),
                   line);
        y += m_lineHeight;
    }

    if (m_shadow) {
        // Every other pixel of the strips darkened, so what lies beneath shows through.
        const QBrush pattern(Qt::black, Qt::Dense4Pattern);
        p.setBrushOrigin(0, 0);
        // The bottom strip takes the corner and the right strip stops above it, so no pixel is
        // patterned twice.
        p.fillRect(QRect(ShadowSize, box.bottom() + 1, width() - ShadowSize, ShadowSize), pattern);
        p.fillRect(QRect(box.right() + 1, ShadowSize, ShadowSize, box.bottom() + 1 - ShadowSize),
                   pattern);
    }
}
