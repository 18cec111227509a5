// How far the attendance of a class time, or the graded members of a grading event, reach: the
// editors of class times and events use it to limit changes once lessons have been attended.
// Unlike the calendar rules beside it, this reads the database.
#pragma once

#include <QDate>
#include <QString>

namespace Scheduling {

// A class time (isEvent false): count := its attendances, first and last := their earliest and
// latest dates; without attendance count 0 and both today.
// A grading event (isEvent true): count := its graded members (stamped rows left out), and when
// there are any, first and last := today, since the event's own date is not read here; without
// any, first and last stay as the caller had them.
// Database errors reach the caller.
void attendanceSpan(bool isEvent, const QString& key, int& count, QDate& first, QDate& last);

} // namespace Scheduling
