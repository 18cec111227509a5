/*
 * Looks a text up by font, then by value and width, and measures what it does not find.
 */
#include "platform/grid/GridShownTexts.h"

#include <algorithm>

GridCellText::Shown GridShownTexts::of(const QString& value, const QFont& font, int width)
{
    auto in = std::find_if(m_fonts.begin(), m_fonts.end(),
                           [&](const InFont& kept) { return kept.font == font; });
    if (in == m_fonts.end())
        in = m_fonts.insert(m_fonts.end(), InFont{font, QFontMetrics(font), {}});
    // Even a value too long to keep needs the font's metrics, so the font is found first.
    if (value.size() > kLongestKept)
        return GridCellText::shown(value, in->metrics, width);
    const std::pair<QString, int> key{value, width};
    if (const auto found = in->texts.constFind(key); found != in->texts.cend())
        return *found;
    GridCellText::Shown drawn = GridCellText::shown(value, in->metrics, width);
    if (m_kept >= kMostKept) {
        // m_kept counts over all fonts, so all are emptied; the font entries stay, which keeps
        // `in` valid below.
        for (InFont& kept : m_fonts)
            kept.texts.clear();
        m_kept = 0;
    }
    in->texts.insert(key, drawn);
    ++m_kept;
    return drawn;
}
