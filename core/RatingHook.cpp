#include "core/RatingHook.h"

namespace RatingHook {
namespace {
Recompute& installedRecompute()
{
    static Recompute recompute;
    return recompute;
}
} // namespace

void install(Recompute recompute)
{
    installedRecompute() = std::move(recompute);
}

bool installed()
{
    return bool(installedRecompute());
}

void updateMemberRatings(const QString& art, const QString& memberKey, bool notify)
{
    // A copy: the recompute may install another while it runs.
    const Recompute recompute = installedRecompute();
    if (recompute)
        recompute(art, memberKey, notify);
}

} // namespace RatingHook
