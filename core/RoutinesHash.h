// The shared digest object. It holds nothing, so sharing one costs nothing; new code calls
// Sha256::digest directly.
#pragma once

#include "core/cmd5.h"

namespace Routines {

const cmd5& gHash();

} // namespace Routines
