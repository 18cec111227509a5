/*
 * Holds the time intervals of one day, lets callers add, change, remove and select them, and
 * paints them against an hour scale. The interval list owns the intervals, while the selection,
 * drag, merge and hover members are plain pointers to them that must be cleared when an interval
 * goes. Times from callers pass through buildInterval() and a conflict check before they are kept,
 * and m_scale turns them into the rectangles to redraw. Colours are kept as given and translated
 * at each paint. saveState() and restoreState() carry size, flags and four colours, but not the
 * intervals.
 */
#include "controls/spanbar/Spanbar.h"

#include "controls/spanbar/CSpanbarTipWnd.h"
#include "controls/spanbar/SpanbarAboutBox.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

Spanbar::Spanbar(QWidget* parent)
    : Spanbar(QDate::currentDate(), SpanbarTimeStyle::fromLocale(QLocale()), parent)
{}

Spanbar::Spanbar(QDate day, const SpanbarTimeStyle& style, QWidget* parent)
    : QWidget(parent), m_scale(day), m_scaleFormat(style.scaleFormat()),
      m_boxFormat(style.boxFormat()), m_tipFormat(style.tipFormat()),
      m_intervalFont(SpanbarPainter::intervalFont()), m_scaleFont(SpanbarPainter::scaleFont())
{
    // The paint pass covers every pixel; erasing first would only flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_tip = new CSpanbarTipWnd(this, true);
    // Both timers are only set up here; the constructor starts neither.
    m_mergeTimer = new QTimer(this);
    m_mergeTimer->setInterval(MergeDelay);
    connect(m_mergeTimer, &QTimer::timeout, this, &Spanbar::OnMergeTimer);
    m_hoverTimer = new QTimer(this);
    m_hoverTimer->setInterval(HoverDelay);
    connect(m_hoverTimer, &QTimer::timeout, this, &Spanbar::OnHoverTimer);
    if (!m_multiplySelection)
        addDefaultInterval();
    // Needs m_scaleFont and m_scaleFormat, which the initialiser list has set, and gives the scale
    // a layout before the first resize event.
    RecalcLayout(width(), height());
}

Spanbar::~Spanbar() = default;

void Spanbar::setMergingIsAllowed(bool allowed)
{
    m_mergingIsAllowed = allowed;
}

void Spanbar::setMultiplySelection(bool multiple)
{
    m_multiplySelection = multiple;
    // A single interval already there is kept with its times; none or several give way to the
    // default one.
    if (!multiple && m_intervals.count() != 1) {
        ResetIntervals();
        addDefaultInterval();
        update();
    }
}

void Spanbar::changeColour(uint& property, uint colour)
{
    property = colour;
    update();
}

void Spanbar::setIntervalColor(uint colour)
{
    changeColour(m_intervalColor, colour);
}

void Spanbar::setIntervalTextColor(uint colour)
{
    changeColour(m_intervalTextColor, colour);
}

void Spanbar::setBackgroundColor(uint colour)
{
    changeColour(m_backgroundColor, colour);
}

void Spanbar::setForegroundColor(uint colour)
{
    changeColour(m_foregroundColor, colour);
}

short Spanbar::GetIntervalsCount() const
{
    return short(m_intervals.count());
}

bool Spanbar::RemoveInterval(short index)
{
    CSpanbarInterval* interval = m_intervals.at(index);
    // Without multiple selection the bar keeps its one interval, so removal is refused, as is an
    // index that finds nothing.
    if (!m_multiplySelection || !interval)
        return false;
    DeleteInterval(interval);
    return true;
}

void Spanbar::RemoveAllIntervals()
{
    if (!m_multiplySelection)
        return;
    ResetIntervals();
    update();
}

short Spanbar::GetCurSel() const
{
    return short(m_intervals.indexOf(m_selected));
}

bool Spanbar::SetCurSel(short index)
{
    CSpanbarInterval* interval = m_intervals.at(index);
    if (!interval)
        return false;
    SelectInterval(interval);
    return true;
}

// Moves the caller's times onto the bar's day: the start keeps only its hour and minute, and the
// end follows from the length. From 09:00:30 to 10:00:00 is 3570 seconds, so it becomes 09:00:00
// to 09:59:30. An empty interval passes, a negative one does not, and "built" is untouched on
// refusal.
bool Spanbar::buildInterval(const QDateTime& from, const QDateTime& to, short status,
                            CSpanbarInterval& built) const
{
    const qint64 length = from.secsTo(to);
    if (!m_multiplySelection || !from.isValid() || !to.isValid() || length < 0)
        return false;
    built.start = m_scale.at(from.time().hour() * 60 + from.time().minute());
    built.end = built.start.addSecs(length);
    built.status = qint16(status);
    return true;
}

bool Spanbar::AddInterval(const QDateTime& from, const QDateTime& to, short status)
{
    auto interval = std::make_unique<CSpanbarInterval>();
    if (!buildInterval(from, to, status, *interval) ||
        m_intervals.FindConflict(*interval).kind != SpanbarIntervalList::NoConflict)
        return false;
    // Worked out before the move below, which leaves the local pointer null.
    const QRect area = m_scale.GetIntervalRect(*interval);
    m_intervals.InsertSorted(std::move(interval));
    redraw(area);
    return true;
}

bool Spanbar::ChangeInterval(short index, const QDateTime& from, const QDateTime& to, short status)
{
    CSpanbarInterval* interval = m_intervals.at(index);
    if (!interval)
        return false;
    // The interval is overwritten in place before the conflict check, so this copy restores it on
    // refusal. On success it also gives the old area to redraw.
    const CSpanbarInterval before = *interval;
    if (!buildInterval(from, to, status, *interval) ||
        m_intervals.FindConflict(*interval).kind != SpanbarIntervalList::NoConflict) {
        *interval = before;
        return false;
    }
    m_intervals.Resort(interval);
    redraw(m_scale.GetIntervalRect(before));
    redraw(m_scale.GetIntervalRect(*interval));
    return true;
}

bool Spanbar::GetInterval(short index, QDateTime* from, QDateTime* to, short* status) const
{
    const CSpanbarInterval* interval = m_intervals.at(index);
    if (!interval)
        return false;
    // Callers may pass null for values they do not want; when the index finds nothing, none is
    // written.
    if (from)
        *from = interval->start;
    if (to)
        *to = interval->end;
    if (status)
        *status = interval->status;
    return true;
}

bool Spanbar::SetIntervalStatus(short index, short status)
{
    CSpanbarInterval* interval = m_intervals.at(index);
    if (!interval)
        return false;
    interval->status = qint16(status);
    return true;
}

void Spanbar::AboutBox()
{
    SpanbarAboutBox box(this);
    box.exec();
}

QSize Spanbar::extentOf(QSize pixels) const
{
    // Extents are in hundredths of a millimetre, 2540 to the inch: at 96 dpi, 200 pixels become
    // 5292, and pixelsOf() turns that back into 200.
    return QSize(qRound(pixels.width() * 2540.0 / logicalDpiX()),
                 qRound(pixels.height() * 2540.0 / logicalDpiY()));
}

QSize Spanbar::pixelsOf(QSize extent) const
{
    return QSize(qRound(extent.width() * logicalDpiX() / 2540.0),
                 qRound(extent.height() * logicalDpiY() / 2540.0));
}

QByteArray Spanbar::saveState() const
{
    // A stored extent is written back as it was, so saving after a restore adds no rounding.
    const QSize extent = m_extent.isValid() ? m_extent : extentOf(size());
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The order and widths of these fields are the stored format, and restoreState() must read
    // them alike. The zero fills the stock mask, which is read there and not used.
    out << quint32(StateVersion) << qint32(extent.width()) << qint32(extent.height()) << quint32(0)
        << quint8(m_mergingIsAllowed ? 1 : 0) << quint8(m_multiplySelection ? 1 : 0)
        << quint32(m_intervalColor) << quint32(m_intervalTextColor) << quint32(m_backgroundColor)
        << quint32(m_foregroundColor);
    return state;
}

bool Spanbar::restoreState(const QByteArray& state)
{
    QDataStream in(state);
    in.setByteOrder(QDataStream::LittleEndian);
    quint32 version = 0, stockMask = 0, intervalColour = 0, textColour = 0, background = 0,
            foreground = 0;
    qint32 width = 0, height = 0;
    quint8 merging = 0, multiple = 0;
    in >> version >> width >> height >> stockMask >> merging >> multiple >> intervalColour >>
        textColour >> background >> foreground;
    // Everything is read and checked before the first setting changes, so a short or foreign state
    // leaves the bar as it was.
    if (in.status() != QDataStream::Ok || version != StateVersion || width < 0 || height < 0)
        return false;
    // Set before resize(), because resizeEvent() compares the new size with it. At 96 dpi an
    // extent of 5300 gives 200 pixels, which measured afresh would come back as 5292.
    m_extent = QSize(width, height);
    resize(pixelsOf(m_extent));
    setMergingIsAllowed(merging != 0);
    setMultiplySelection(multiple != 0);
    setIntervalColor(intervalColour);
    setIntervalTextColor(textColour);
    setBackgroundColor(background);
    setForegroundColor(foreground);
    return true;
}

void Spanbar::SetStatusColor(short status, uint colour)
{
    m_statusColours.insert(qint16(status), colour);
}

// Puts in 08:00 to 17:00, given as minutes 480 and 1020 of the day. No conflict check is made, so
// the list should be empty beforehand.
void Spanbar::addDefaultInterval()
{
    auto interval = std::make_unique<CSpanbarInterval>();
    interval->start = m_scale.at(8 * 60);
    interval->end = m_scale.at(17 * 60);
    m_intervals.InsertSorted(std::move(interval));
}

void Spanbar::RecalcLayout(int width, int height)
{
    const QFontMetrics metrics(m_scaleFont);
    int widest = 0;
    // Hour 24 is measured too, as the scale's closing label; the widest of them sets the room the
    // scale gets.
    for (int hour = 0; hour <= 24; ++hour)
        widest = std::max(widest, metrics.horizontalAdvance(m_scaleFormat.format(hour * 60)));
    m_scale.RecalcLayout(width, height, widest + 5, SpanbarPainter::ScaleFontHeight);
}

void Spanbar::resizeEvent(QResizeEvent* event)
{
    RecalcLayout(event->size().width(), event->size().height());
    // A stored extent stays as it was stored unless the bar really changed size.
    if (event->size() != pixelsOf(m_extent))
        m_extent = extentOf(event->size());
    QWidget::resizeEvent(event);
}

void Spanbar::redraw(const QRect& rect)
{
    // repaint() paints before it returns, so callers must have the new state in place first.
    if (isVisible())
        repaint(rect);
}

void Spanbar::SelectInterval(CSpanbarInterval* interval)
{
    if (!m_multiplySelection || interval == m_selected)
        return;
    // The old area is taken while m_selected still names the old interval; the pointer then
    // changes before either redraw, so both paint the new selection. The signal comes last, when
    // the bar already shows it.
    const QRect old = m_selected ? m_scale.GetIntervalRect(*m_selected) : QRect();
    m_selected = interval;
    redraw(old);
    if (interval)
        redraw(m_scale.GetIntervalRect(*interval));
    emit OnSelectionChanged(short(m_intervals.indexOf(interval)));
}

void Spanbar::DeleteInterval(CSpanbarInterval* interval)
{
    // Deselecting comes first, while the interval is still in the list, because SelectInterval()
    // reads its rectangle and tells listeners.
    if (interval == m_selected)
        SelectInterval(nullptr);
    // Whoever else pointed at it must not use it afterwards.
    for (CSpanbarInterval** reference : {&m_dragged, &m_mergeFirst, &m_mergeSecond, &m_hover}) {
        if (*reference == interval)
            *reference = nullptr;
    }
    // Needs the interval alive, so it comes before take(); the redraw comes after, so that the
    // interval is no longer painted.
    const QRect area = m_scale.GetIntervalRect(*interval);
    m_intervals.take(interval);
    redraw(area);
}

void Spanbar::ResetIntervals()
{
    // Clears the pointers together with the list, since they would otherwise point at intervals
    // that are gone. It neither repaints nor signals a selection change; RemoveAllIntervals() and
    // setMultiplySelection() call update() afterwards.
    m_intervals.clear();
    m_new.reset();
    m_dragged = m_mergeFirst = m_mergeSecond = m_hover = m_selected = nullptr;
}

SpanbarPainter::Look Spanbar::look() const
{
    // Built afresh for each paint, so a changed palette or status colour shows at the next one.
    SpanbarPainter::Look look;
    look.palette = palette();
    look.background = SpanbarColor::translate(m_backgroundColor, palette());
    look.foreground = SpanbarColor::translate(m_foregroundColor, palette());
    look.intervalText = SpanbarColor::translate(m_intervalTextColor, palette());
    look.intervalFill = SpanbarColor::translate(m_intervalColor, palette());
    for (auto it = m_statusColours.begin(); it != m_statusColours.end(); ++it)
        look.statusFills.insert(it.key(), SpanbarColor::translate(it.value(), palette()));
    look.intervalFont = m_intervalFont;
    look.scaleFont = m_scaleFont;
    look.scaleFormat = m_scaleFormat;
    look.boxFormat = m_boxFormat;
    return look;
}

void Spanbar::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const SpanbarPainter::Look colours = look();
    // The interval in m_new is not part of the list, so it is handed over separately and may be
    // null.
    SpanbarPainter(colours, m_scale)
        .paint(p, rect(), event->region(), hasFocus(), m_intervals, m_selected, m_new.get());
}
