#include "members/ui/ComboWidth.h"

#include <QComboBox>

namespace ComboWidth {

void fitLongest(QComboBox* combo, int atLeast)
{
    // Counted in characters, each as wide as an "X", which few letters are wider than.
    int longest = atLeast;
    for (int i = 0; i < combo->count(); ++i)
        longest = qMax(longest, int(combo->itemText(i).size()));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(longest);
}

} // namespace ComboWidth
