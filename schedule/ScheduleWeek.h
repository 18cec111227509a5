// What the schedule window's timetable shows of one Sunday-to-Saturday week: the class times of
// the shown instructors and locations on the dates they have lessons, the week's grading events,
// and the holidays around the month being looked at. Reads the database; places nothing.
#pragma once

#include "schedule/SchedItem.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <optional>

namespace ScheduleWeek {

// The class times of the instructors' locations and of the locations that may have a lesson in
// the week from `sunday`: started by its Saturday, not deleted, and without a last date before
// its Sunday. Each class time once, whichever filters name it.
QList<SchedItem> classTimes(const QStringList& instructors, const QStringList& locations,
                            const QDate& sunday);

// The live class time of the key as the timetable shows it; none when it is gone.
std::optional<SchedItem> classTime(const QString& key);

// The date in the week from `sunday` on which the class time has its lesson; null when it has
// none that week. A monthly class time by date is looked for on its day of the month; a day the
// month does not have rolls into the next month and so finds no lesson.
QDate lessonDate(const SchedItem& classTime, const QDate& sunday);

// The timetable opens half an hour before its earliest item: the earlier of `current` and
// `start` less 30 minutes (not below the start itself when that is within the first half hour).
int earlierStart(int current, int start);

// The grading events of the week from `sunday` that are not cancelled, as grading event items.
QList<SchedItem> gradingEvents(const QDate& sunday);

struct HolidayRow
{
    SchedItem item;   // a holiday
    QString typeName; // of its tag type
    qint32 colour = 0;
};
// The live holidays with a tag type from the 20th of the month before `month` to the 9th of the
// month after it.
QList<HolidayRow> holidays(const QDate& month);

} // namespace ScheduleWeek
