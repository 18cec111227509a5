// The shared digest object.
#include "core/RoutinesHash.h"

namespace Routines {

cmd5& gHash()
{
    static cmd5 hash;
    return hash;
}

} // namespace Routines
