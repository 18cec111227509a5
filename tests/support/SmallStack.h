// Runs a step on a thread with the small stack some systems give their threads (512 KB), so that
// a test shows that a reader's nesting limit holds well within it. The step's error comes back
// to the caller.
#pragma once

#include <functional>

namespace testsupport {

inline constexpr unsigned SmallStackBytes = 512 * 1024;

void runOnSmallStack(const std::function<void()>& step);

} // namespace testsupport
