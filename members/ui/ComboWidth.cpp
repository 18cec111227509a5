#include "members/ui/ComboWidth.h"

#include "core/ui/PlainTextGuard.h"

#include <QComboBox>
#include <QFontMetrics>
#include <algorithm>

namespace ComboWidth {
namespace {

int mostCharacters(const QComboBox* combo)
{
    const int character = std::max(1, combo->fontMetrics().horizontalAdvance(QLatin1Char('X')));
    return std::max(1, PlainTextGuard::mostComboWidth(combo) / character);
}

} // namespace

void fitLongest(QComboBox* combo, int atLeast)
{
    // Counted in characters, each as wide as an "X", which few letters are wider than.
    const int most = mostCharacters(combo);
    int longest = atLeast;
    for (int i = 0; i < combo->count() && longest < most; ++i)
        longest = qMax(longest, int(combo->itemText(i).size()));
    fitChars(combo, longest, atLeast);
}

void fitChars(QComboBox* combo, int longest, int atLeast)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(std::min(qMax(longest, atLeast), mostCharacters(combo)));
    combo->setMaximumWidth(PlainTextGuard::mostComboWidth(combo)); // its frame and arrow too
}

} // namespace ComboWidth
