// The one clock of the program: every "now" and "today", and the SQL functions Now() and Date(),
// read it, so that tests can fix the time.
#pragma once

#include <QDate>
#include <QDateTime>

namespace Clock {

// Local date and time, whole seconds (as the database stores it).
QDateTime now();
QDate today();

// Tests: freeze the clock at a moment, or move it. clearFixed() returns to the system clock.
void setFixed(const QDateTime& moment);
void advance(qint64 seconds);
void clearFixed();
bool isFixed();

} // namespace Clock
