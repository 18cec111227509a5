// The attended days of a contract's covered members that the coverage editor marks on its
// calendar and lists when no contract covers them.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class CoverageSchedule;

namespace CoverageAttendance {

// Attended days before first or after last that the stored coverage of no contract of the
// requirement covers, oldest first, once per attendance.
QList<QDate> uncoveredBeyond(const CoverageSchedule& schedule, const QDate& first,
                             const QDate& last);

struct AttendedDay
{
    QDate day;
    // Another live contract of the requirement covers the member on the day, as stored.
    bool coveredElsewhere = false;
};
// Every live attendance of the covered members while the requirement applies, oldest first.
QList<AttendedDay> attendedDays(const CoverageSchedule& schedule);

// "?,?,?" for an SQL in-list of the keys, their values appended to params; one empty key when
// there are none, which matches nothing.
QString boundInList(const QStringList& keys, QVariantList& params);

} // namespace CoverageAttendance
