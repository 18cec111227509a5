// The one digest object the whole program shares.
#pragma once

#include "core/cmd5.h"

namespace Routines {

// Created on first use and kept until the program ends.
cmd5& gHash();

} // namespace Routines
