/*
 * Keeps one table of steps, made on first use.
 */
#include "core/ui/StartupHooks.h"

namespace StartupHooks {

Hooks& hooks()
{
    static Hooks h;
    return h;
}

void reset()
{
    // Assigned in place: references already taken stay valid.
    hooks() = Hooks{};
}

} // namespace StartupHooks
