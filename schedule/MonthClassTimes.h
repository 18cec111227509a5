// The class times of one class as the month attendance window reads them: their recurrence, start
// time and colours, in the order the month's lesson columns take (weekday, start time, room,
// key).
#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

struct MonthClassTime
{
    QString key;
    QDate started;
    QDate endDate; // the last lesson's date, else the first day after the month
    bool hasEndDate = false;
    std::optional<int> recurType;
    std::optional<int> recurFreq;
    std::optional<int> day; // weekday, 0 Sunday
    QTime start;
    qint64 roomColour = 0; // stored colour numbers: red + 256 × green + 65536 × blue
    qint64 classColour = 0;

    // Whether the class time has a lesson on the date.
    bool occursOn(const QDate& date) const;
};

namespace Attendance {

// The live class times of the class that started by the first day after the month (those that
// ended earlier are kept: each lesson date is tested on its own). Errors reach the caller.
std::vector<MonthClassTime> monthClassTimes(const QString& classKey, const QDate& month);

} // namespace Attendance
