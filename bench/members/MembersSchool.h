// The school of 10,000 members the member benchmarks share: written once per program. A
// benchmark that changes it works on a copy of its own (ConnectedSchool's copy), so that the
// others read it as written.
#pragma once

#include "bench/support/ConnectedSchool.h"

ConnectedSchool& membersSchool();
