// Recomputing a member's rating belongs to attendance, which sits above the member lists: the
// attendance library installs its recompute here at start-up, and the member-change broadcast
// calls it through this hook. Until something is installed, nothing is recomputed.
#pragma once

#include <QString>
#include <functional>

namespace RatingHook {

// art: an art key, or "all" for every art; notify: tell the open member browsers afterwards.
using Recompute = std::function<void(const QString& art, const QString& memberKey, bool notify)>;

// Replaces what was installed before; an empty function uninstalls.
void install(Recompute recompute);
bool installed();

// The installed recompute; nothing when none is installed. Its errors pass on.
void updateMemberRatings(const QString& art, const QString& memberKey, bool notify);

} // namespace RatingHook
