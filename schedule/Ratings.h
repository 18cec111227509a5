// Members' ratings: each art's ladder climbed by the points of the member's attendances at the
// art's classes within the art's rating days, stored per member and art in [student art].
// Ratings are worked out afresh on every call, so they fall again as attendances grow old.
//
// In a ladder whose first rung needs no points, every member with a [student art] row in the
// art holds at least that rung, whichever of the two runs wrote it last.
#pragma once

#include <QString>
#include <functional>

namespace Attendance {

class RatingProgress;

// Tells the open member lists a member's rung: its name and colour, or "" and 0 for none.
using RatingShown = std::function<void(const QString& member, const QString& rung, qint32 font)>;

// The member's rating in the art, or in every art not deleted when art is "all" (the progress
// window, when one is given, names each art in turn). Each art is one transaction: on a database
// error that art is rolled back and the error passes on. With notify, `shown` hears the rung
// reached in each art.
void updateMemberRatings(const QString& art, const QString& member, bool notify,
                         RatingProgress* progress = nullptr, const RatingShown& shown = {});

// Every member's rating in the art, in one transaction, from one query of all members' points;
// with stepProgress the progress bar advances by one per rung. Errors pass on, the art rolled
// back. With art "all", every displayed art in turn under a progress window; an art that fails is
// rolled back and logged, the others are done, and the day is kept as "Last Ratings".
void updateArtRatings(const QString& art, bool stepProgress, RatingProgress* progress = nullptr);

} // namespace Attendance
