// The looks of single list cells: a picture in one cell, and the alert look switched on and off.
#include "lists/ui/ListCodeCellLooks.h"

#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridError.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// The pixmap is filled so that the icon is a real picture; the null check on the cell would fail
// with an empty one.
QIcon redSquare()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST(ListCodeCellLooksTest, ACellPictureGoesIntoThatCellOnlyAtItsPlacement)
{
    Grid grid;
    GridLevel& level = grid.topLevel();
    level.setColumnCount(5);
    level.column(3).setKey(QStringLiteral("orders"));
    grid.addRow(QStringLiteral("Anna"));
    grid.addRow(QStringLiteral("Ben"));

    // Two rows were added, and row 2 is accepted while row 3 throws below: rows of a level count
    // from 1 here. The column may be given by key or by index.
    ListCode::setcellpicture(level, 2, QStringLiteral("orders"), redSquare(), 8);
    ListCode::setcellpicture(level, 1, 4, redSquare(), 5);

    const GridStyle& byKey = level.cell(2, 3).style();
    ASSERT_TRUE(byKey.picture.has_value());
    EXPECT_FALSE(byKey.picture->isNull());
    // Placement 8 means right and vertically centred; placement 5, used for the other cell, is
    // centred both ways.
    EXPECT_EQ(byKey.pictureAlignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(level.cell(1, 4).style().pictureAlignment, Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_FALSE(level.cell(1, 3).style().picture.has_value()) << "the other row keeps none";

    EXPECT_THROW(ListCode::setcellpicture(level, 3, 3, redSquare(), 8), GridError);
    EXPECT_THROW(ListCode::setcellpicture(level, 1, QStringLiteral("nothere"), redSquare(), 8),
                 GridError);
}

// Switching off does not restore what was there before. The style starts blue and green, and both
// colours must end up black, so a caller that wants its earlier colours back has to keep them
// itself.
TEST(ListCodeCellLooksTest, TheAlertLookIsRedAndBoldAndOffIsBlackNotTheEarlierColour)
{
    GridStyle style;
    style.textColour = QColor(0, 0, 255);
    style.selectedTextColour = QColor(0, 128, 0);
    style.bold = false;

    ListCode::setrowalert(style, true);
    EXPECT_EQ(style.textColour, QColor(255, 0, 0));
    EXPECT_EQ(style.selectedTextColour, QColor(255, 0, 0));
    EXPECT_EQ(style.bold, true);

    ListCode::setrowalert(style, false);
    EXPECT_EQ(style.textColour, QColor(Qt::black));
    EXPECT_EQ(style.selectedTextColour, QColor(Qt::black));
    EXPECT_EQ(style.bold, false);
}

} // namespace
