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
#include <QTimer>
#include <QWidget>
#include <memory>
#include <utility>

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
    static constexpr quint32 StateVersion = 0x00010000;
    // How long two intervals are held together before they merge, and how long the pointer
    // rests on an interval before its tip shows.
    static constexpr int MergeDelay = 500;
    static constexpr int HoverDelay = 1000;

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

    // Indexes are places in the list, which is kept in start order. Apart from the selection
    // changes SetCurSel and RemoveInterval make, none of these fires an event.
    Q_INVOKABLE short GetIntervalsCount() const;
    // Only with MultiplySelection; false when no interval has the index.
    Q_INVOKABLE bool RemoveInterval(short index);
    // Only with MultiplySelection; the selection is cleared without an event.
    Q_INVOKABLE void RemoveAllIntervals();
    Q_INVOKABLE short GetCurSel() const;
    Q_INVOKABLE bool SetCurSel(short index);
    // Only with MultiplySelection: an interval on the bar's day at from's hour and minute,
    // lasting to - from; refused when it overlaps another or ends before it starts.
    Q_INVOKABLE bool AddInterval(const QDateTime& from, const QDateTime& to, short status);
    // Replaces the interval's times and status as AddInterval would add them; on refusal the
    // interval stays as it was.
    Q_INVOKABLE bool ChangeInterval(short index, const QDateTime& from, const QDateTime& to,
                                    short status);
    // The stored times: an end at 24:00 is the next day's 00:00.
    Q_INVOKABLE bool GetInterval(short index, QDateTime* from, QDateTime* to, short* status) const;
    // Takes effect at the next paint.
    Q_INVOKABLE bool SetIntervalStatus(short index, short status);
    // Intervals of this status are painted in the colour from the next paint on.
    Q_INVOKABLE void SetStatusColor(short status, uint colour);
    Q_INVOKABLE void AboutBox();

    // The stored form of the properties: 34 bytes, little-endian (version, extent in 0.01 mm,
    // no stock properties, the two switches, the four colours).
    QByteArray saveState() const;
    // False, with nothing changed, when the bytes are not a stored form this bar knows.
    bool restoreState(const QByteArray& state);

    QDate day() const { return m_scale.day(); }
    QSize sizeHint() const override { return QSize(120, 400); }

signals:
    // Fired by the user's mouse and keys and by the merge of two intervals, before the bar
    // goes on: a handler sees the bar as the action left it.
    void OnAddInterval(short index, const QDateTime& FromTime, const QDateTime& ToTime);
    void OnRemoveInterval(const QDateTime& FromTime, const QDateTime& ToTime);
    void OnChangeInterval(short index, const QDateTime& FromTime, const QDateTime& ToTime);
    void OnSelectionChanged(short index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class SpanbarTestAccess;

    // What lies under a point, and the interval there.
    enum HitCode
    {
        StartEdge = 0,
        EndEdge = 1,
        Inside = 2,
        Beside = 3,
        Nothing = 4
    };
    // How the interval under the pointer is being dragged; DragNone while none is.
    enum DragMode
    {
        DragStart = 0,
        DragEnd = 1,
        DragWhole = 2,
        DragNone = 4
    };
    enum class KeyAction
    {
        Home,
        End,
        Up,
        Down
    };

    std::pair<HitCode, CSpanbarInterval*> HitTest(QPoint point) const;
    void showCursorFor(HitCode code);
    void hideHoverTip();
    void trackHover(QPoint point);
    void showDragTip();
    void applyDrag(CSpanbarInterval& dragged, const QDateTime& t, qint64 duration);
    // Holds a dragged interval against the one it ran into.
    void clampToConflict(CSpanbarInterval& dragged, const SpanbarIntervalList::Conflict& conflict,
                         qint64 duration);
    // Starts the merge wait when merging is allowed; true when it did.
    bool armMerge(CSpanbarInterval& dragged, const SpanbarIntervalList::Conflict& conflict);
    void finishRelease(QPoint point);
    void OnMergeTimer();
    void OnHoverTimer();
    CSpanbarInterval* currentInterval() const;
    void KeyMove(KeyAction action, bool shift);
    void DeleteCurrent();
    void CancelDrag();
    void redrawFocusFrame();
    bool buildInterval(const QDateTime& from, const QDateTime& to, short status,
                       CSpanbarInterval& built) const;

    void RecalcLayout(int width, int height);
    QSize extentOf(QSize pixels) const;
    QSize pixelsOf(QSize extent) const;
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

    DragMode m_dragMode = DragNone;
    // The dragged interval as it was at the press.
    CSpanbarInterval m_saved;
    QDateTime m_lastTime;
    // A new interval has not been given its direction yet.
    bool m_firstMove = false;
    int m_pressY = 0;
    QTimer* m_mergeTimer = nullptr;
    QTimer* m_hoverTimer = nullptr;
    // The extent last stored or sized to, in 0.01 mm.
    QSize m_extent;
};
