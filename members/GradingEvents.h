// The grading events a member can be entered in: the year the events list opens on, the live
// events of a year, and an event's time.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Db {
class Connection;
}

namespace GradingEvents {

// The year of the calendar the list opens on: this year when the calendar has it, else the
// nearest later year, else the newest; 0 when the calendar is empty. years: newest first.
int firstYear(const QList<int>& years, int thisYear);

struct Event
{
    QString k;
    QString label; // the text the list shows
};
// The events of the year that are not cancelled, in date order.
QList<Event> ofYear(Db::Connection& conn, int year);

// The event's time (invalid when it has none); none when no event has the key.
std::optional<QDateTime> timeOf(Db::Connection& conn, const QString& eventKey);

} // namespace GradingEvents
