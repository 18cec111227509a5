/*
 * Starts the rating runs with a progress window that lives on the stack for one call, so it is
 * gone when the run returns or throws.
 */
#include "schedule/ui/RatingRuns.h"

#include "core/ui/RoutinesBroadcasts.h"
#include "schedule/Ratings.h"
#include "schedule/ui/RatingProgressWindow.h"

namespace Schedule {

void updateMemberRatings(const QString& art, const QString& member, bool notify)
{
    Attendance::RatingProgressWindow progress;
    Attendance::updateMemberRatings(art, member, notify, &progress, &Routines::updateratingsall);
}

void updateArtRatings(const QString& art, bool stepProgress)
{
    Attendance::RatingProgressWindow progress;
    Attendance::updateArtRatings(art, stepProgress, &progress);
}

} // namespace Schedule
