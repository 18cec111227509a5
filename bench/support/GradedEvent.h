// A grading event added to a large school: the school's own gradings belong to no event, so the
// grading events window has nothing to load without one.
#pragma once

#include "bench/support/LargeSchool.h"

#include <QDateTime>
#include <QString>

namespace GradedEvent {

inline constexpr int kEntrants = 300;
inline constexpr int kRequirements = 20;
inline const QDateTime kDay(QDate(2026, 6, 20), QTime(10, 0));

// Writes the event into the open school, with kEntrants entrants of the school's first art and
// kRequirements tick requirements, each entrant with a submission for every one; returns its key.
QString write(const LargeSchoolKeys& keys);

} // namespace GradedEvent
