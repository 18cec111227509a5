#include "members/ui/ComboWidth.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace ComboWidth {
namespace {

// A combo takes at most a quarter of its screen's width, so that one long name never pushes a
// window's buttons off the screen; a longer item shows cut in the box and whole in its list.
int mostCharacters(const QComboBox* combo)
{
    const QScreen* screen = combo->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() / 4 : 320;
    const int character = std::max(1, combo->fontMetrics().horizontalAdvance(QLatin1Char('X')));
    return std::max(1, room / character);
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
}

} // namespace ComboWidth
