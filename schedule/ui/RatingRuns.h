// The rating runs as the windows start them: with the progress window, and with the open member
// lists told the rung reached.
#pragma once

#include <QString>

namespace Schedule {

// After an attendance is recorded, a member saved, or a member queued with an art.
void updateMemberRatings(const QString& art, const QString& member, bool notify);
// Every member of an art, or of every displayed art ("all": the daily run).
void updateArtRatings(const QString& art, bool stepProgress);

} // namespace Schedule
