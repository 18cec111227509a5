// One entry of the week timetable: a span of minutes on one day, its texts, colours and
// picture, a whole number for the caller, and how it is drawn.
#pragma once

#include <QColor>
#include <QDate>
#include <QFlags>
#include <QString>

// A mark drawn over a lesson; a lesson on a holiday its class observes carries OnHoliday.
enum class ItemMark
{
    None,
    OnHoliday,
};

enum class ItemDisplay
{
    SecondText = 0x1, // the second text is drawn under the text
    EventLook = 0x2,  // drawn as an event, unlike a lesson: framed, on a pale ground
    NoTimes = 0x4,    // the start and end times are not drawn
};
Q_DECLARE_FLAGS(ItemDisplayFlags, ItemDisplay)
Q_DECLARE_OPERATORS_FOR_FLAGS(ItemDisplayFlags)

struct TimetableItem
{
    int startMinute = 0; // minutes after midnight
    int endMinute = 0;
    QDate date;
    QString text; // may hold line breaks (CR LF or LF)
    QString secondText;
    QColor firstColour;  // the fill; invalid: the default
    QColor secondColour; // the stripe at the left edge; invalid: none
    int picture = 0;     // 1.. into the timetable's pictures; 0: none
    qint64 data = 0;
    ItemMark mark = ItemMark::None;
    bool wholeDay = false; // spans the day, shown in the band under the day's name
    ItemDisplayFlags display;
};
