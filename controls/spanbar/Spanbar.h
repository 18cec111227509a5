// The time bar: one day as a vertical scale from 00:00 to 24:00 with intervals drawn on it as
// boxes, which the host reads and sets, and the user draws, moves, resizes and removes.
#pragma once

#include "controls/spanbar/CSpanbarInterval.h"
#include "controls/spanbar/SpanbarColor.h"
#include "controls/spanbar/SpanbarExport.h"
#include "controls/spanbar/SpanbarIntervalList.h"
#include "controls/spanbar/SpanbarPainter.h"
#include "controls/spanbar/SpanbarScale.h"
#include "controls/spanbar/SpanbarTimeStyle.h"

#include <QDate>
#include <QWidget>
#include <memory>

class CSpanbarTipWnd;

class SPANBAR_EXPORT Spanbar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool MergingIsAllowed READ MergingIsAllowed WRITE setMergingIsAllowed)
    Q_PROPERTY(bool MultiplySelection READ MultiplySelection WRITE setMultiplySelection)
    Q_PROPERTY(uint IntervalColor READ IntervalColor WRITE setIntervalColor)
    Q_PROPERTY(uint IntervalTextColor READ IntervalTextColor WRITE setIntervalTextColor)
    Q_PROPERTY(uint BackgroundColor READ BackgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(uint ForegroundColor READ ForegroundColor WRITE setForegroundColor)

public:
    static constexpr quint32 DefaultIntervalColor = 0x0080FFFF;

    // The bar shows today, with the times written as the default locale writes them.
    explicit Spanbar(QWidget* parent = nullptr);
    Spanbar(QDate day, const SpanbarTimeStyle& style, QWidget* parent = nullptr);
    ~Spanbar() override;

    bool MergingIsAllowed() const { return m_mergingIsAllowed; }
    void setMergingIsAllowed(bool allowed);
    // Whether the bar holds several intervals. Turned off, it keeps one interval: the one it
    // holds, or else the default 08:00 to 17:00.
    bool MultiplySelection() const { return m_multiplySelection; }
    void setMultiplySelection(bool multiple);
    // Colours as 0x00BBGGRR, or a system colour (SpanbarColor).
    uint IntervalColor() const { return m_intervalColor; }
    void setIntervalColor(uint colour);
    uint IntervalTextColor() const { return m_intervalTextColor; }
    void setIntervalTextColor(uint colour);
    uint BackgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(uint colour);
    uint ForegroundColor() const { return m_foregroundColor; }
    void setForegroundColor(uint colour);

    // Intervals of this status are painted in the colour from the next paint on.
    Q_INVOKABLE void SetStatusColor(short status, uint colour);

    QDate day() const { return m_scale.day(); }
    QSize sizeHint() const override { return QSize(120, 400); }

signals:
    void OnSelectionChanged(short index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class SpanbarTestAccess;

    void RecalcLayout(int width, int height);
    void SelectInterval(CSpanbarInterval* interval);
    void DeleteInterval(CSpanbarInterval* interval);
    void ResetIntervals();
    void addDefaultInterval();
    void redraw(const QRect& rect);
    void changeColour(uint& property, uint colour);
    SpanbarPainter::Look look() const;

    bool m_mergingIsAllowed = true;
    bool m_multiplySelection = false;
    uint m_intervalColor = DefaultIntervalColor;
    uint m_intervalTextColor = SpanbarColor::ButtonText;
    uint m_backgroundColor = SpanbarColor::ButtonFace;
    uint m_foregroundColor = SpanbarColor::ButtonText;
    QHash<qint16, uint> m_statusColours;

    SpanbarIntervalList m_intervals;
    SpanbarScale m_scale;
    SpanbarTimeStyle m_style;
    SpanbarTimeFormat m_scaleFormat;
    SpanbarTimeFormat m_boxFormat;
    SpanbarTimeFormat m_tipFormat;
    QFont m_intervalFont;
    QFont m_scaleFont;
    CSpanbarTipWnd* m_tip = nullptr;

    CSpanbarInterval* m_selected = nullptr;
    // An interval being drawn with the mouse, not in the list until the button is released.
    std::unique_ptr<CSpanbarInterval> m_new;
    CSpanbarInterval* m_dragged = nullptr;
    CSpanbarInterval* m_mergeFirst = nullptr;
    CSpanbarInterval* m_mergeSecond = nullptr;
    CSpanbarInterval* m_hover = nullptr;
    QRect m_hoverRect;
};
