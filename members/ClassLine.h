// The one line that describes a class time on a day, as the member window's introductory-class
// slots show it: "5/03/2026 6:45pm : Karate Juniors @ Glenelg Main Hall".
#pragma once

#include <QDate>
#include <QString>

namespace ClassLine {

// Shown when the class time, or its class, venue, art or room, is gone.
inline const QString kMissing = QStringLiteral("(class no longer on the timetable)");

// The day in the short date format, the start time, art, class, venue and room; the day and
// kMissing when the class time has no complete row.
QString describe(const QString& classTimeKey, const QDate& day);

// A start in minutes after midnight as "6:45pm".
QString startTime(qint64 minutes);

} // namespace ClassLine
