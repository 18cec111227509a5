/*
 * Hands out one digest object, built on the first call.
 */
#include "core/RoutinesHash.h"

namespace Routines {

const cmd5& gHash()
{
    static const cmd5 hash;
    return hash;
}

} // namespace Routines
