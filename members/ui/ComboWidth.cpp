#include "members/ui/ComboWidth.h"

#include <QComboBox>

namespace ComboWidth {

void fitLongest(QComboBox* combo, int atLeast)
{
    // Counted in characters, each as wide as an "X", which few letters are wider than.
    int longest = atLeast;
    for (int i = 0; i < combo->count(); ++i)
        longest = qMax(longest, int(combo->itemText(i).size()));
    fitChars(combo, longest, atLeast);
}

void fitChars(QComboBox* combo, int longest, int atLeast)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(qMax(longest, atLeast));
}

} // namespace ComboWidth
