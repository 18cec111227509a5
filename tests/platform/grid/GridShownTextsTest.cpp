// What the grid keeps of the texts it drew is what it would draw anew, whatever the text, its
// font, its cell's width and what was kept before.
#include "platform/grid/GridShownTexts.h"

#include "platform/grid/GridCellText.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(GridShownTextsTest, WhatIsKeptIsWhatWouldBeDrawnAnewInEachFontAndWidth)
{
    QFont plain = QApplication::font();
    QFont bold = plain;
    bold.setBold(true);
    QFont large = plain;
    large.setPointSizeF(plain.pointSizeF() * 2);
    const QString texts[] = {
        QStringLiteral("Ann"),
        QStringLiteral("Alexandria-Constantinople Wolfeschlegelsteinhausen"),
        QStringLiteral("<b>not bold</b>\nsecond line"),
        QStringLiteral("\u05e9\u05dc\u05d5\u05dd abc"),
        QString(300, QLatin1Char('W')), // past what is kept
        QString(),
    };
    GridShownTexts kept;
    // Twice over, so that the second pass reads what the first kept, in another order of fonts.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QFont& font :
             pass == 0 ? std::vector{plain, bold, large} : std::vector{large, plain, bold}) {
            const QFontMetrics metrics(font);
            for (const QString& text : texts) {
                for (const int width : {400, 60, 10, 0}) {
                    const GridCellText::Shown anew = GridCellText::shown(text, metrics, width);
                    const GridCellText::Shown shown = kept.of(text, font, width);
                    EXPECT_EQ(shown.text, anew.text)
                        << "pass " << pass << ", " << font.toString().toStdString() << ", "
                        << text.left(20).toStdString() << ", width " << width;
                    EXPECT_EQ(shown.cut, anew.cut);
                }
            }
        }
    }
}

} // namespace
