/*
 * Cuts one token per call, while the caller's position keeps the place between calls.
 */
#include "core/RoutinesTokens.h"

namespace Routines {

QString nexttoken(int& position, const QString& text)
{
    const int start = qMax(position, 1) - 1;
    if (start >= text.size()) {
        position = int(text.size()) + 1;
        return {};
    }
    const int bar = int(text.indexOf(QLatin1Char('|'), start));
    if (bar < 0) {
        position = int(text.size()) + 1;
        return text.mid(start);
    }
    // In "a|b" the bar has index 1, so position becomes 3, the 1-based place of "b".
    position = bar + 2;
    return text.mid(start, bar - start);
}

} // namespace Routines
