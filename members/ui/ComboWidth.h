// The width of a combo of a long list (the families, the suburbs), worked out from how many
// characters its longest item has: sized by Qt from the items themselves, each of the thousands
// is laid out as text when the window is first shown (80 ms of a member window's opening with
// 15,000 families and 16,000 suburbs). However long the longest item, the box takes no more than
// a part of the screen.
#pragma once

class QComboBox;

namespace ComboWidth {

// Wide enough for the longest item and for `atLeast` characters; call after each fill.
void fitLongest(QComboBox* combo, int atLeast);
// The same for a combo not yet filled: `longest` is the longest item's count of characters as
// the database gives it (0 when it cannot tell).
void fitChars(QComboBox* combo, int longest, int atLeast);

} // namespace ComboWidth
