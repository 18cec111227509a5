// One paint pass of the bar: the framed background, the hour scale, the groove and the
// intervals as raised boxes with their times.
#pragma once

#include "controls/spanbar/CSpanbarInterval.h"
#include "controls/spanbar/SpanbarExport.h"
#include "controls/spanbar/SpanbarTimeFormat.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QRegion>

class QPainter;
class SpanbarIntervalList;
class SpanbarScale;

class SPANBAR_EXPORT SpanbarPainter
{
public:
    // The nominal pixel heights of the two fonts, which the layout and the boxes are worked
    // out from.
    static constexpr int IntervalFontHeight = 12;
    static constexpr int ScaleFontHeight = 13;

    struct Look
    {
        QPalette palette;
        QColor background;
        QColor foreground;
        QColor intervalText;
        QColor intervalFill;
        QHash<qint16, QColor> statusFills;
        QFont intervalFont;
        QFont scaleFont;
        SpanbarTimeFormat scaleFormat;
        SpanbarTimeFormat boxFormat;
    };

    SpanbarPainter(const Look& look, const SpanbarScale& scale);

    // A one-pixel frame: top and left in one colour, bottom and right in the other.
    static void draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft,
                           const QColor& bottomRight);

    static QFont intervalFont();
    static QFont scaleFont();

    // exposed: the part being painted; intervals outside it are skipped. drawn: an interval
    // being drawn with the mouse, not in the list yet, painted last.
    void paint(QPainter& p, const QRect& bounds, const QRegion& exposed, bool focused,
               const SpanbarIntervalList& intervals, const CSpanbarInterval* selected,
               const CSpanbarInterval* drawn) const;
    void DrawInterval(QPainter& p, const QRect& rect, const QString& startText,
                      const QString& endText, bool selected, const QColor& fill) const;

private:
    void paintScale(QPainter& p, const QRect& work) const;
    void paintGroove(QPainter& p, const QRect& work) const;
    void paintBox(QPainter& p, const QRect& box, bool selected, const QColor& fill) const;
    QColor role(QPalette::ColorRole r) const { return m_look.palette.color(QPalette::Active, r); }

    const Look& m_look;
    const SpanbarScale& m_scale;
};
