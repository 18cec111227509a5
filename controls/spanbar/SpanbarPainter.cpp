/*
 * Draws the whole bar in one pass, from back to front: background and frames, hour lines with
 * labels, groove, then the intervals. Pixel positions come from the scale object, so lines and
 * boxes agree as long as both use its layout; colours, fonts and time formats come from the look.
 * Both are held by reference and must outlive the painter. An interval tall enough is drawn as a
 * start box and an end box joined by a stem, a shorter one as a single box without times.
 */
#include "controls/spanbar/SpanbarPainter.h"

#include "controls/spanbar/SpanbarIntervalList.h"
#include "controls/spanbar/SpanbarScale.h"

#include <QPainter>

namespace {

// The size is set in pixels, not points, so that it does not vary with the screen's resolution;
// the style hint steers Qt to a sans serif face when the family is missing.
QFont sansFont(int pixelHeight)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace

void SpanbarPainter::draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft,
                                const QColor& bottomRight)
{
    // The top and left strips stop one pixel short, which leaves the top right and bottom left
    // corners to the second colour.
    p.fillRect(r.left(), r.top(), r.width() - 1, 1, topLeft);
    p.fillRect(r.left(), r.top(), 1, r.height() - 1, topLeft);
    p.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
}

SpanbarPainter::SpanbarPainter(const Look& look, const SpanbarScale& scale)
    : m_look(look), m_scale(scale)
{}

QFont SpanbarPainter::intervalFont()
{
    return sansFont(IntervalFontHeight);
}

QFont SpanbarPainter::scaleFont()
{
    return sansFont(ScaleFontHeight);
}

void SpanbarPainter::paint(QPainter& p, const QRect& bounds, const QRegion& exposed, bool focused,
                           const SpanbarIntervalList& intervals, const CSpanbarInterval* selected,
                           const CSpanbarInterval* drawn) const
{
    p.save();
    p.fillRect(bounds, m_look.background);
    QRect frame = bounds;
    // The focus frame takes the outermost pixel. Without focus that pixel keeps the background, so
    // the frames inside do not shift.
    if (focused)
        draw3dRect(p, frame, role(QPalette::Dark), role(QPalette::Shadow));
    frame.adjust(1, 1, -1, -1);
    draw3dRect(p, frame, role(QPalette::Midlight), role(QPalette::Shadow));
    frame.adjust(1, 1, -1, -1);
    draw3dRect(p, frame, role(QPalette::Light), role(QPalette::Dark));

    const QRect work = m_scale.workingRect();
    paintScale(p, work);
    paintGroove(p, work);

    p.setFont(m_look.intervalFont);
    const auto drawOne = [&](const CSpanbarInterval& interval, bool isSelected) {
        const QRect rect = m_scale.GetIntervalRect(interval);
        if (!exposed.intersects(rect))
            return;
        // A status without an entry in statusFills falls back to the general interval fill.
        DrawInterval(p, rect, m_look.boxFormat.format(m_scale.minuteOf(interval.start)),
                     m_look.boxFormat.format(m_scale.minuteOf(interval.end)), isSelected,
                     m_look.statusFills.value(interval.status, m_look.intervalFill));
    };
    for (int i = 0; i < intervals.count(); ++i)
        drawOne(*intervals.at(i), intervals.at(i) == selected);
    // Comes after the list so that it lies on top, and has the look of a selected interval.
    if (drawn)
        drawOne(*drawn, true);
    p.restore();
}

void SpanbarPainter::paintScale(QPainter& p, const QRect& work) const
{
    const int hourHeight = m_scale.hourHeight();
    const int step = m_scale.labelStep();
    const int lineLeft = work.left() + m_scale.labelWidth();
    p.setFont(m_look.scaleFont);
    // Runs to 24 inclusive, which gives 25 lines. The half hour height added to y matches TimeToY,
    // so an interval starting on the hour begins on its line.
    for (int hour = 0; hour <= 24; ++hour) {
        const int y = work.top() + hour * hourHeight + hourHeight / 2;
        if (step > 0 && hour % step == 0) {
            // The label box is centred on the line and as tall as the hours it stands for: with 10
            // pixels an hour and a step of 3, half is 15 and the box runs from y - 15 to y + 14.
            // Its right edge leaves 5 pixels free before the line.
            const int half = hourHeight * step / 2;
            const QRect label(QPoint(work.left(), y - half),
                              QPoint(work.left() + m_scale.labelWidth() - 5 - 1, y + half - 1));
            p.setPen(m_look.foreground);
            p.drawText(label, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       m_look.scaleFormat.format(hour * 60));
        }
        p.fillRect(QRect(lineLeft, y, work.right() + 1 - lineLeft, 1), role(QPalette::Dark));
        p.fillRect(QRect(lineLeft, y + 1, work.right() + 1 - lineLeft, 1),
                   role(QPalette::Midlight));
    }
}

void SpanbarPainter::paintGroove(QPainter& p, const QRect& work) const
{
    QRect groove = work.adjusted(10 + m_scale.labelWidth(), 0, -10, 0);
    // The width takes the parity of the space so that the groove centres exactly: 101 pixels give
    // 3 with 49 on either side, 100 give 2 with 49.
    const int width = groove.width() % 2 ? 3 : 2;
    groove =
        QRect(groove.left() + (groove.width() - width) / 2, groove.top(), width, groove.height());
    p.fillRect(groove, role(QPalette::Button));
    draw3dRect(p, groove, role(QPalette::Dark), role(QPalette::Midlight));
    // The right edge is not pulled in, as that would leave a groove of 2 pixels no inner width;
    // the inner frame draws over the outer one's right column instead.
    draw3dRect(p, groove.adjusted(1, 1, 0, -1), role(QPalette::Shadow), role(QPalette::Light));
}

void SpanbarPainter::paintBox(QPainter& p, const QRect& box, bool selected,
                              const QColor& fill) const
{
    p.fillRect(box, fill);
    QRect frame = box;
    // The selection border uses the outer pixel and pushes the raised frame inwards, so selecting
    // does not change the box's size.
    if (selected) {
        draw3dRect(p, frame, role(QPalette::Shadow), role(QPalette::Shadow));
        frame.adjust(1, 1, -1, -1);
    }
    draw3dRect(p, frame, role(QPalette::Light), role(QPalette::Dark));
}

void SpanbarPainter::DrawInterval(QPainter& p, const QRect& rect, const QString& startText,
                                  const QString& endText, bool selected, const QColor& fill) const
{
    const int h = IntervalFontHeight;
    // Below 16 pixels there is no room for a line of text with its frame.
    if (rect.height() < h + 4) {
        paintBox(p, rect, selected, fill);
        return;
    }
    // QRect's bottom is inclusive, hence the + 1: a rect 40 high from 0 has bottom 39 and puts the
    // end box at 26 to 39.
    const QRect endBox(rect.left(), rect.bottom() + 1 - (h + 2), rect.width(), h + 2);
    const QRect startBox(rect.left(), rect.top(), rect.width(), h + 2);
    paintBox(p, endBox, selected, fill);
    // Painted second, so the start box stays whole where the two overlap, at heights under 28.
    paintBox(p, startBox, selected, fill);
    // The times go on last, so that the stem's join never covers them.
    const auto drawTimes = [&] {
        p.setPen(m_look.intervalText);
        p.drawText(endBox, Qt::AlignCenter | Qt::TextSingleLine, endText);
        p.drawText(startBox, Qt::AlignCenter | Qt::TextSingleLine, startText);
    };

    const int third = rect.width() / 3;
    // Shares one row with either box, so its height is the rect's less 26: 14 for a rect of 40,
    // and nothing worth drawing up to 27.
    QRect stem(QPoint(rect.left() + third, startBox.bottom()),
               QPoint(rect.right() - third, endBox.top()));
    if (stem.height() <= 1) {
        drawTimes();
        return;
    }
    // Reaching into the boxes joins them to the stem.
    p.fillRect(stem.adjusted(0, -3, 0, 3), fill);
    // The dark sides take the stem's outer columns, and the light and dark edges below move one
    // pixel inwards, as in the boxes.
    if (selected) {
        p.fillRect(QRect(stem.left(), stem.top(), 1, stem.height()), role(QPalette::Shadow));
        p.fillRect(QRect(stem.right(), stem.top(), 1, stem.height()), role(QPalette::Shadow));
        stem.adjust(1, 0, -1, 0);
    }
    p.fillRect(QRect(stem.left(), stem.top(), 1, stem.height()), role(QPalette::Light));
    p.fillRect(QRect(stem.right(), stem.top(), 1, stem.height()), role(QPalette::Dark));
    drawTimes();
}
