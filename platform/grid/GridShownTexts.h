// What cells draw of their texts, kept by font, text and width: a list drawn again (after a
// refill, a scroll back) mostly draws the texts it drew, and measuring them is much of a paint.
#pragma once

#include "platform/grid/GridCellText.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <utility>
#include <vector>

class GridShownTexts
{
public:
    GridCellText::Shown of(const QString& value, const QFont& font, int width);

private:
    // Longer values are measured each time: hashing them would cost more than it saves.
    static constexpr qsizetype kLongestKept = 256;
    // Past this many, the kept texts start again.
    static constexpr qsizetype kMostKept = 20000;

    struct InFont
    {
        QFont font;
        QFontMetrics metrics;
        QHash<std::pair<QString, int>, GridCellText::Shown> texts;
    };
    std::vector<InFont> m_fonts;
    qsizetype m_kept = 0;
};
