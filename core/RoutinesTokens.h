// Splitting the "|"-joined texts that saved window lists and grid states are stored as.
#pragma once

#include <QString>

namespace Routines {

// The token that starts at `position` (1-based) and runs to the next "|"; `position` moves past
// that "|". Without a further "|" the token is the rest of the text and `position` moves past
// the end, where every later call answers an empty token. "a|b|" gives "a", "b", "".
QString nexttoken(int& position, const QString& text);

} // namespace Routines
