// The bar's mouse, keys, timers and focus: drawing, moving, resizing, merging, selecting and
// removing intervals. Part of Spanbar.
#include "controls/spanbar/CSpanbarTipWnd.h"
#include "controls/spanbar/Spanbar.h"
#include "controls/spanbar/SpanbarCursors.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdlib>

namespace {

// In seconds. It is the shortest interval a drag or a key may leave, and also the step of the Up
// and Down keys.
constexpr qint64 MinimumLength = 15 * 60;
constexpr int CursorHalf = 16;

// Looks at x alone: with a width of 120, 0 to 119 lie on the bar, and a point above or below it is
// not beside it.
bool beside(const QWidget& widget, QPoint point)
{
    return point.x() < 0 || point.x() >= widget.width();
}

} // namespace

// Tests the intervals in list order and the first match wins. The edges come before the inside and
// reach a little past the box: with a top of 100 and a height of 50, y from 99 to 101 is the start
// edge, 148 to 150 the end edge, and 102 to 147 the inside. Beside is reported only with
// MultiplySelection, as only then can an interval be dragged off the bar.
std::pair<Spanbar::HitCode, CSpanbarInterval*> Spanbar::HitTest(QPoint point) const
{
    if (m_multiplySelection && beside(*this, point))
        return {Beside, nullptr};
    const int y = point.y();
    for (int i = 0; i < m_intervals.count(); ++i) {
        CSpanbarInterval* interval = m_intervals.at(i);
        const QRect r = m_scale.GetIntervalRect(*interval);
        const int bottom = r.top() + r.height();
        if (std::abs(r.top() - y) < 2)
            return {StartEdge, interval};
        if (std::abs(bottom - y - 1) < 2)
            return {EndEdge, interval};
        if (r.top() <= y && y <= bottom)
            return {Inside, interval};
    }
    return {Nothing, nullptr};
}

void Spanbar::showCursorFor(HitCode code)
{
    switch (code) {
    case StartEdge:
        setCursor(SpanbarCursors::startEdge());
        break;
    case EndEdge:
        setCursor(SpanbarCursors::endEdge());
        break;
    case Beside:
        setCursor(SpanbarCursors::removal());
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void Spanbar::hideHoverTip()
{
    m_tip->Hide();
    // Without an empty rectangle here, trackHover would take the pointer as still resting on the
    // same interval and not start the wait again.
    m_hoverRect = QRect();
    m_hoverTimer->stop();
}

void Spanbar::showDragTip()
{
    const CSpanbarInterval* interval = m_new ? m_new.get() : m_dragged;
    if (!interval)
        return;
    // The tip keeps one place, 5 pixels right of the bar at half its height, instead of following
    // the pointer.
    const QPoint at = mapToGlobal(QPoint(width() + 5, height() / 2));
    m_tip->ShowAt(at.x(), at.y(),
                  CSpanbarTipWnd::BuildTipText(*interval, true, m_tipFormat, m_scale));
}

void Spanbar::mousePressEvent(QMouseEvent* event)
{
    hideHoverTip();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    m_pressY = point.y();
    if (const std::optional<QDateTime> t = m_scale.PointToTime(point, true)) {
        const auto [code, hit] = HitTest(point);
        // HitCode and DragMode share their numbers: StartEdge, EndEdge, Inside and Nothing become
        // DragStart, DragEnd, DragWhole and DragNone. Changing one enum means changing the other.
        m_dragMode = DragMode(code);
        m_dragged = hit;
        if (hit || !m_multiplySelection) {
            SelectInterval(hit);
        } else {
            m_new = std::make_unique<CSpanbarInterval>();
            // The new interval starts with no length at the pressed time. Which end follows the
            // pointer is settled by the first vertical move.
            m_new->start = m_new->end = *t;
            m_dragged = m_new.get();
            m_firstMove = true;
        }
        m_lastTime = *t;
    } else {
        SelectInterval(nullptr);
    }
    if (m_dragged) {
        // Kept for a click, which puts these times back, for CancelDrag, and for the test whether
        // a release changed anything.
        m_saved = *m_dragged;
        showDragTip();
    }
}

void Spanbar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const auto [code, hit] = HitTest(point);
    if (!m_dragged) {
        showCursorFor(code);
        trackHover(point);
        return;
    }
    // Off the side, a whole interval stays where it was last drawn while the pointer announces its
    // removal. Coming back goes on with the move, as m_lastTime is untouched.
    if (m_dragMode == DragWhole && code == Beside) {
        m_tip->Hide();
        showCursorFor(Beside);
        return;
    }
    if (m_new && m_firstMove) {
        if (point.y() == m_pressY)
            return;
        // Moving down from the press draws the end, moving up draws the start; the pressed time
        // stays as the other end.
        m_dragMode = m_pressY < point.y() ? DragEnd : DragStart;
        m_firstMove = false;
    }
    CSpanbarInterval& dragged = *m_dragged;
    const CSpanbarInterval before = dragged;
    const qint64 duration = dragged.start.secsTo(dragged.end);
    const QRect oldRect = m_scale.GetIntervalRect(dragged);
    const QDateTime t = *m_scale.PointToTime(point, false);
    showCursorFor(m_dragMode == DragWhole ? Inside : HitCode(m_dragMode));
    if (m_dragMode == DragNone)
        return;

    // The new times are tried on the interval itself, then checked against the others, and taken
    // back from the copy if they don't fit.
    applyDrag(dragged, t, duration);
    const SpanbarIntervalList::Conflict conflict = m_intervals.FindConflict(dragged);
    bool armed = false;
    if (conflict.kind != SpanbarIntervalList::NoConflict) {
        if (conflict.kind != SpanbarIntervalList::Overlaps)
            clampToConflict(dragged, conflict, duration);
        // Held against one neighbour, a moved interval may still reach into the next one.
        if (conflict.kind == SpanbarIntervalList::Overlaps ||
            m_intervals.FindConflict(dragged).kind != SpanbarIntervalList::NoConflict) {
            // m_lastTime is not advanced either, so the next step of a whole move is measured from
            // the last accepted position.
            dragged = before;
            redraw(oldRect);
            return;
        }
        armed = armMerge(dragged, conflict);
    }
    const QRect newRect = m_scale.GetIntervalRect(dragged);
    if (newRect != oldRect) {
        redraw(oldRect);
        redraw(newRect);
        showDragTip();
        // The box has moved without running into a neighbour, so a merge still waiting from an
        // earlier move is called off.
        if (!armed) {
            m_mergeTimer->stop();
            m_mergeFirst = m_mergeSecond = nullptr;
        }
    }
    m_lastTime = t;
}

// Changes the times without looking at the other intervals; the caller does that afterwards. The
// duration is the one before the move, so a whole interval pushed against an end of the day keeps
// its length.
void Spanbar::applyDrag(CSpanbarInterval& dragged, const QDateTime& t, qint64 duration)
{
    switch (m_dragMode) {
    case DragStart:
        dragged.start = t;
        if (dragged.start.secsTo(dragged.end) < MinimumLength)
            dragged.start = dragged.end.addSecs(-MinimumLength);
        break;
    case DragEnd:
        dragged.end = t;
        if (dragged.start.secsTo(dragged.end) < MinimumLength)
            dragged.end = dragged.start.addSecs(MinimumLength);
        break;
    case DragWhole: {
        const qint64 step = m_lastTime.secsTo(t);
        dragged.start = dragged.start.addSecs(step);
        dragged.end = dragged.end.addSecs(step);
        if (!m_scale.isOnDay(dragged.end)) {
            // An interval of 22:30 to 23:30 moved down by an hour would end at 00:30, so it is
            // placed at 23:00 to 24:00.
            dragged.end = m_scale.at(24 * 60);
            dragged.start = dragged.end.addSecs(-duration);
        }
        if (!m_scale.isOnDay(dragged.start)) {
            dragged.start = m_scale.at(0);
            dragged.end = dragged.start.addSecs(duration);
        }
        break;
    }
    case DragNone:
        break;
    }
}

// The edge that ran into the neighbour is set exactly on the neighbour's edge. A whole move then
// derives the other edge from the duration: a two-hour interval whose end meets a start of 10:30
// becomes 08:30 to 10:30. When just an edge is dragged, the other one stays.
void Spanbar::clampToConflict(CSpanbarInterval& dragged,
                              const SpanbarIntervalList::Conflict& conflict, qint64 duration)
{
    if (conflict.kind == SpanbarIntervalList::EndRunsInto) {
        dragged.end = conflict.other->start;
        if (m_dragMode == DragWhole)
            dragged.start = dragged.end.addSecs(-duration);
    } else {
        dragged.start = conflict.other->end;
        if (m_dragMode == DragWhole)
            dragged.end = dragged.start.addSecs(duration);
    }
}

bool Spanbar::armMerge(CSpanbarInterval& dragged, const SpanbarIntervalList::Conflict& conflict)
{
    // An interval still being drawn is not in the list yet, while OnMergeTimer re-sorts and
    // deletes list members.
    if (!m_mergingIsAllowed || m_new)
        return false;
    // start() on a running timer begins the wait anew, so each further move against the neighbour
    // puts the merge off.
    m_mergeTimer->start();
    const bool endFirst = conflict.kind == SpanbarIntervalList::EndRunsInto;
    // The earlier interval has to be first, whichever of the two is dragged, because OnMergeTimer
    // extends the first to the end of the second.
    m_mergeFirst = endFirst ? &dragged : conflict.other;
    m_mergeSecond = endFirst ? conflict.other : &dragged;
    return true;
}

void Spanbar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    m_tip->Hide();
    setCursor(Qt::ArrowCursor);
    if (m_mergingIsAllowed) {
        m_mergeTimer->stop();
        m_mergeFirst = m_mergeSecond = nullptr;
    }
    // finishRelease still needs m_new, m_dragged and m_dragMode to tell what the press began, so
    // they are cleared after it.
    finishRelease(event->position().toPoint());
    m_new.reset();
    m_dragged = nullptr;
    m_dragMode = DragNone;
}

// Tells the endings of a press apart, in this order: a click, a removal beside the bar, a newly
// drawn interval, and a move or resize. The click comes first so that a shift of less than 2
// pixels is never reported as a change.
void Spanbar::finishRelease(QPoint point)
{
    if (m_dragged && !m_new && rect().contains(point) && std::abs(point.y() - m_pressY) < 2) {
        // A click: whatever the pointer's jitter did is put back.
        *m_dragged = m_saved;
        redraw(m_scale.GetIntervalRect(*m_dragged));
        return;
    }
    if (m_dragged && !m_new && m_dragMode == DragWhole && beside(*this, point) &&
        m_multiplySelection) {
        // The times are copied before the interval is deleted, as the signal goes out only
        // afterwards.
        const CSpanbarInterval removed = *m_dragged;
        DeleteInterval(m_dragged);
        m_dragged = nullptr;
        emit OnRemoveInterval(removed.start, removed.end);
        return;
    }
    if (m_new) {
        if (m_new->end > m_new->start) {
            const CSpanbarInterval added = *m_new;
            // The plain pointer is taken before the move leaves m_new empty; SelectInterval needs
            // it.
            CSpanbarInterval* interval = m_new.get();
            const int index = m_intervals.InsertSorted(std::move(m_new));
            m_dragged = nullptr;
            SelectInterval(interval);
            emit OnAddInterval(short(index), added.start, added.end);
        } else {
            // Start and end are still equal when the pointer never moved vertically or no move was
            // accepted, so there is nothing to add.
            redraw(m_scale.GetIntervalRect(*m_new).adjusted(0, -10, 0, 10));
            SelectInterval(nullptr);
        }
        return;
    }
    if (m_dragged) {
        // Mouse moves change the times but not the place in the list; the order is restored here,
        // and the signal carries the new index.
        const int index = m_intervals.Resort(m_dragged);
        const CSpanbarInterval changed = *m_dragged;
        if (!(changed == m_saved))
            emit OnChangeInterval(short(index), changed.start, changed.end);
    }
}

// Lets the first interval take over the second: 08:00 to 10:00 and 10:00 to 12:00 become 08:00 to
// 12:00. The host hears of the second's removal, then of the first's change.
void Spanbar::OnMergeTimer()
{
    m_mergeTimer->stop();
    CSpanbarInterval* first = m_mergeFirst;
    CSpanbarInterval* second = m_mergeSecond;
    m_mergeFirst = m_mergeSecond = nullptr;
    if (!first || !second)
        return;
    first->end = second->end;
    // The drag goes on with the surviving interval; otherwise m_dragged would point to the one
    // deleted next.
    if (second == m_dragged)
        m_dragged = first;
    const CSpanbarInterval absorbed = *second;
    DeleteInterval(second);
    // A host told of the selection change above may have removed the first one too.
    const int index = m_intervals.Resort(first);
    if (index < 0)
        return;
    // The host hears of the merge now; a release or a cancel later starts from here.
    if (m_dragged == first)
        m_saved = *first;
    // The signals and the redraw work from copies, because a handler may remove the interval in
    // between.
    const CSpanbarInterval merged = *first;
    const QRect area = m_scale.GetIntervalRect(merged);
    emit OnRemoveInterval(absorbed.start, absorbed.end);
    emit OnChangeInterval(short(index), merged.start, merged.end);
    redraw(area);
}

void Spanbar::trackHover(QPoint point)
{
    // Moves within the same box neither restart the wait nor hide a tip already shown.
    if (m_hoverRect.contains(point))
        return;
    const auto [code, hit] = HitTest(point);
    const QRect area = hit ? m_scale.GetIntervalRect(*hit) : QRect();
    // A hit is not enough: one pixel above the box still counts as its start edge but lies outside
    // its rectangle.
    if (hit && area.contains(point)) {
        m_hoverTimer->start();
    } else {
        m_tip->Hide();
        m_hoverTimer->stop();
    }
    m_hoverRect = area;
    m_hover = hit;
}

void Spanbar::OnHoverTimer()
{
    m_hoverTimer->stop();
    if (!m_hover) {
        m_tip->Hide();
        m_hoverRect = QRect();
        return;
    }
    // On a box lower than the threshold, the tip gives the times as well.
    const bool withTimes = m_hoverRect.height() < m_scale.tipThreshold();
    const QPoint at = QCursor::pos() + QPoint(CursorHalf, CursorHalf);
    m_tip->ShowAt(at.x(), at.y(),
                  CSpanbarTipWnd::BuildTipText(*m_hover, withTimes, m_tipFormat, m_scale));
}

void Spanbar::leaveEvent(QEvent* event)
{
    // Leaving the bar is leaving the interval under the pointer.
    if (!m_dragged) {
        // During a drag the same tip window shows the dragged times, so leaving the bar must not
        // hide it.
        hideHoverTip();
        m_hover = nullptr;
    }
    QWidget::leaveEvent(event);
}

bool Spanbar::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // These keys are the bar's own while it has the focus: no shortcut, no focus move.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Delete:
            // Accepting this event makes Qt deliver the key as an ordinary key press, so this list
            // has to match the keys handled in keyPressEvent.
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void Spanbar::keyPressEvent(QKeyEvent* event)
{
    hideHoverTip();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Escape:
        CancelDrag();
        break;
    case Qt::Key_Home:
        KeyMove(KeyAction::Home, shift);
        break;
    case Qt::Key_End:
        KeyMove(KeyAction::End, shift);
        break;
    case Qt::Key_Up:
        KeyMove(KeyAction::Up, shift);
        break;
    case Qt::Key_Down:
        KeyMove(KeyAction::Down, shift);
        break;
    case Qt::Key_Delete:
        DeleteCurrent();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Spanbar::keyReleaseEvent(QKeyEvent* event)
{
    hideHoverTip();
    QWidget::keyReleaseEvent(event);
}

// The interval the keys act on: the selected one, if there is one, or with MultiplySelection off
// the first in the list, selected or not.
CSpanbarInterval* Spanbar::currentInterval() const
{
    return m_multiplySelection ? m_selected : m_intervals.at(0);
}

// Home and End move the interval to an end of the day, or with Shift stretch it there: 09:00 to
// 11:00 becomes 00:00 to 02:00, or 00:00 to 11:00. Up and Down move it by 15 minutes, or with
// Shift move its end alone. A result that doesn't fit is dropped whole, not clamped as in a drag.
void Spanbar::KeyMove(KeyAction action, bool shift)
{
    CSpanbarInterval* interval = currentInterval();
    if (!interval)
        return;
    const CSpanbarInterval before = *interval;
    const qint64 duration = before.start.secsTo(before.end);
    const QRect oldRect = m_scale.GetIntervalRect(before);
    switch (action) {
    case KeyAction::Home:
        interval->start = m_scale.at(0);
        if (!shift)
            interval->end = interval->start.addSecs(duration);
        break;
    case KeyAction::End:
        interval->end = m_scale.at(24 * 60);
        if (!shift)
            interval->start = interval->end.addSecs(-duration);
        break;
    case KeyAction::Up:
    case KeyAction::Down: {
        const qint64 step = action == KeyAction::Up ? -MinimumLength : MinimumLength;
        interval->end = interval->end.addSecs(step);
        if (!shift)
            interval->start = interval->start.addSecs(step);
        break;
    }
    }
    // An end of 24:00 is the next day's 00:00 and needs its own test. An interval ending at 23:50
    // can't go down, since it would end at 00:05.
    const bool accepted =
        interval->start.secsTo(interval->end) >= MinimumLength &&
        m_scale.isOnDay(interval->start) &&
        (m_scale.isOnDay(interval->end) || interval->end == m_scale.at(24 * 60)) &&
        m_intervals.FindConflict(*interval).kind == SpanbarIntervalList::NoConflict;
    if (!accepted) {
        *interval = before;
        return;
    }
    const QRect newRect = m_scale.GetIntervalRect(*interval);
    if (newRect != oldRect) {
        redraw(oldRect);
        redraw(newRect);
    }
    const int index = m_intervals.Resort(interval);
    const CSpanbarInterval changed = *interval;
    // Home on an interval already at 00:00 is accepted but changes nothing, so no signal is sent.
    if (!(changed == before))
        emit OnChangeInterval(short(index), changed.start, changed.end);
}

void Spanbar::DeleteCurrent()
{
    CSpanbarInterval* interval = currentInterval();
    if (!interval)
        return;
    const CSpanbarInterval removed = *interval;
    DeleteInterval(interval);
    emit OnRemoveInterval(removed.start, removed.end);
}

// Also runs when no drag is under way, from Escape or a loss of focus, and then just resets the
// pointer, tip and timers. It sends no signal.
void Spanbar::CancelDrag()
{
    hideHoverTip();
    if (m_new) {
        m_new.reset();
        update();
    } else if (m_dragged) {
        // The host still holds the times of the press; the bar shows them again.
        const QRect moved = m_scale.GetIntervalRect(*m_dragged);
        *m_dragged = m_saved;
        redraw(moved);
        redraw(m_scale.GetIntervalRect(*m_dragged));
    }
    // With nothing dragged any more, the release that follows finds nothing to finish, and moves
    // before it count as hovering.
    m_dragged = nullptr;
    if (m_mergingIsAllowed) {
        m_mergeTimer->stop();
        m_mergeFirst = m_mergeSecond = nullptr;
    }
    m_dragMode = DragNone;
    setCursor(Qt::ArrowCursor);
}

// Repaints four strips, 2 pixels wide, along the edges, so a change of focus doesn't ask for the
// whole bar.
void Spanbar::redrawFocusFrame()
{
    for (const QRect& strip : {QRect(0, 0, width(), 2), QRect(0, height() - 2, width(), 2),
                               QRect(0, 0, 2, height()), QRect(width() - 2, 0, 2, height())})
        redraw(strip);
}

void Spanbar::focusInEvent(QFocusEvent* event)
{
    redrawFocusFrame();
    QWidget::focusInEvent(event);
}

void Spanbar::focusOutEvent(QFocusEvent* event)
{
    // A drag doesn't outlive the focus: a half-drawn interval is dropped and a moved one gets its
    // saved times back.
    CancelDrag();
    redrawFocusFrame();
    QWidget::focusOutEvent(event);
}
