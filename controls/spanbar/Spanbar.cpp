#include "controls/spanbar/Spanbar.h"

#include "controls/spanbar/CSpanbarTipWnd.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

Spanbar::Spanbar(QWidget* parent)
    : Spanbar(QDate::currentDate(), SpanbarTimeStyle::fromLocale(QLocale()), parent)
{}

Spanbar::Spanbar(QDate day, const SpanbarTimeStyle& style, QWidget* parent)
    : QWidget(parent), m_scale(day), m_style(style), m_scaleFormat(style.scaleFormat()),
      m_boxFormat(style.boxFormat()), m_tipFormat(style.tipFormat()),
      m_intervalFont(SpanbarPainter::intervalFont()), m_scaleFont(SpanbarPainter::scaleFont())
{
    // The paint pass covers every pixel; erasing first would only flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_tip = new CSpanbarTipWnd(this, true);
    if (!m_multiplySelection)
        addDefaultInterval();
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

void Spanbar::SetStatusColor(short status, uint colour)
{
    m_statusColours.insert(qint16(status), colour);
}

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
    for (int hour = 0; hour <= 24; ++hour)
        widest = std::max(widest, metrics.horizontalAdvance(m_scaleFormat.format(hour * 60)));
    m_scale.RecalcLayout(width, height, widest + 5, SpanbarPainter::ScaleFontHeight);
}

void Spanbar::resizeEvent(QResizeEvent* event)
{
    RecalcLayout(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void Spanbar::redraw(const QRect& rect)
{
    if (isVisible())
        repaint(rect);
}

void Spanbar::SelectInterval(CSpanbarInterval* interval)
{
    if (!m_multiplySelection || interval == m_selected)
        return;
    const QRect old = m_selected ? m_scale.GetIntervalRect(*m_selected) : QRect();
    m_selected = interval;
    redraw(old);
    if (interval)
        redraw(m_scale.GetIntervalRect(*interval));
    emit OnSelectionChanged(short(m_intervals.indexOf(interval)));
}

void Spanbar::DeleteInterval(CSpanbarInterval* interval)
{
    if (interval == m_selected)
        SelectInterval(nullptr);
    // Whoever else pointed at it must not use it afterwards.
    for (CSpanbarInterval** reference : {&m_dragged, &m_mergeFirst, &m_mergeSecond, &m_hover}) {
        if (*reference == interval)
            *reference = nullptr;
    }
    const QRect area = m_scale.GetIntervalRect(*interval);
    m_intervals.take(interval);
    redraw(area);
}

void Spanbar::ResetIntervals()
{
    m_intervals.clear();
    m_new.reset();
    m_dragged = m_mergeFirst = m_mergeSecond = m_hover = m_selected = nullptr;
}

SpanbarPainter::Look Spanbar::look() const
{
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
    SpanbarPainter(colours, m_scale)
        .paint(p, rect(), event->region(), hasFocus(), m_intervals, m_selected, m_new.get());
}
