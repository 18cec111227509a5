// The program's own jobs of the day, each in slices: the ratings of every displayed art, the due
// contract charges (one transaction: all of a run's charges or none), and the open windows
// reloaded one at a time, a list that reloads in slices over as many as it needs.
#pragma once

#include "devices/ui/DayChange.h"

namespace DayJobs {

DayChange::Jobs standard();

} // namespace DayJobs
