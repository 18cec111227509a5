// The saved parameter queries of the grading events window: the entrants of an event with
// their grades, results, fees and ticks, and the requirement columns of the event.
#pragma once

#include <QString>

namespace Grading {

// Parameters thedate (the event's date) and thegrading (the event's key). One record per
// entrant and per tick of that entrant, an entrant's records together; removed entries too
// (their Del is set), so callers narrow by Del and artk.
inline const QString detailsQuery = QStringLiteral("Grading details");
// Parameter thegrading: the event's live requirements in their order.
inline const QString requirementsQuery = QStringLiteral("Grading - requirements select");

void registerQueries();

} // namespace Grading
