/*
 * Sets up the columns of the two editable grids and loads their rows from recordsets. A grid needs
 * its column setup before its fill, because the fills address cells by the column numbers and keys
 * that the setup gives them. numberCol and feeGroupCol configure a single column of a level they
 * are handed and are shared by both setups and by other lists. Both fills keep a colour twice: as
 * a database number in the row value "color", and as the painted background of a colour cell whose
 * own column key is a different one.
 */
#include "lists/ui/ListCodeArtEditor.h"

#include "core/DataLinks.h"
#include "core/cComboData.h"
#include "lists/DataLinksGrid.h"
#include "lists/cRedrawSort.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeColours.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

#include <QGuiApplication>
#include <QPalette>

namespace ListCode {
namespace {

// Columns of the two lists that rows address by number.
constexpr int kRatingName = 2;
constexpr int kRatingColour = 3;
constexpr int kRatingCall = 4;
constexpr int kGradeIcon = 1;
constexpr int kGradeColour = 3;

// Limits the points columns of both lists and the grades' Min Months column as well, so a change
// here moves all three.
constexpr int kMaxPoints = 32000;
constexpr int kMaxAge = 200;

// Numeric comparison matters because values compared as text would put 100 before 20. Sort key 0
// is set on all levels and the direction is left alone, so a caller that needs one sets it
// afterwards, as gradeCols does.
void sortNumerically(Grid& grid, const QString& sortKey)
{
    GridLevel& all = grid.allLevels();
    all.setSorting(GridLevel::SortingOn);
    all.setSortKey(0, sortKey);
    all.setSortCompare(0, GridLevel::CompareNumeric);
}

// The system's colour for text that cannot be used.
QColor greyText()
{
    // The palette is read at each call, so the grey follows the colours the application has at
    // that moment.
    return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

} // namespace

void numberCol(GridLevel& level, int column, const QString& caption, const QString& key, int width,
               int minimum, int maximum)
{
    GridColumn& col = level.column(column);
    col.setCaption(caption);
    col.setKey(key);
    GridEditSettings& edit = col.style().edit;
    // Both edit settings are needed: start says when editing begins, and kind says which editor
    // opens with the limits below.
    edit.start = GridEditSettings::CurrentCell;
    edit.kind = GridEditSettings::WholeNumber;
    edit.minimum = minimum;
    edit.maximum = maximum;
    col.setWidth(width);
}

void feeGroupCol(GridLevel& level, int column, const QString& caption, const QString& key,
                 const QString& filter)
{
    GridColumn& col = level.column(column);
    col.setCaption(caption);
    col.setKey(key);
    GridStyle& style = col.style();
    style.edit.start = GridEditSettings::SingleClick;
    style.edit.kind = GridEditSettings::DropDown;
    col.setWidth(1600);
    style.pictureAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    style.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The number holds red in its lowest byte, so 0xFF0000 gives red 0, green 0, blue 255, which
    // is blue and not red. With the 0 below, a selected cell shows black text on blue.
    style.selectedBackColour = colourFromNumber(0xFF0000);
    style.selectedTextColour = colourFromNumber(0);

    // The lookup is shared by the whole program. It is requeried here so that the items come from
    // current data, and the filter has to be set before filllistview reads the rows. An empty
    // filter leaves the recordset as the requery gave it.
    cComboData& feeGroups = DataLinks::gFeeGroups();
    feeGroups.Requery();
    Db::Recordset& rs = feeGroups.Recordset();
    if (!filter.isEmpty())
        rs.setFilter(filter);
    DataLinks::filllistview(style.edit.list(), rs, QStringLiteral("k"),
                            QStringLiteral("Description"));
}

void ratingCols(Grid& grid, QString& sortKey)
{
    // The count of 5 includes column 0, which gets no definition here; the columns defined below
    // are 1 to 4.
    GridLevel& level = startColumns(grid, 5);
    if (sortKey.isEmpty())
        sortKey = QStringLiteral("points");

    numberCol(level, 1, QStringLiteral("Min Points"), QStringLiteral("points"), 1000, 0,
              kMaxPoints);
    defineColumn(
        level, kRatingName,
        {"Name", "name", -1, "", 0, GridEditSettings::Text, GridEditSettings::CurrentCell});
    // This column has no key and no editor: fillRatings paints its cells, and the colour number
    // itself is kept in the row under "color".
    defineColumn(level, kRatingColour, {"Color", "", 600, "", 0, 0, 0});
    // Although hidden, the column must stay, because fillRatings ticks its check box by column
    // number.
    defineColumn(
        level, kRatingCall,
        {"Call", "", 600, "", 0, GridEditSettings::CheckBox, GridEditSettings::SingleClick})
        .setVisible(false);

    sortNumerically(grid, sortKey);
}

void gradeCols(Grid& grid, QString& sortKey)
{
    // The count of 9 includes column 0, so the columns defined below are 1 to 8.
    GridLevel& level = startColumns(grid, 9);
    if (sortKey.isEmpty())
        sortKey = QStringLiteral("grade");

    defineColumn(level, kGradeIcon, {"Icon", "", 600, "", 0, 0, 0});
    defineColumn(level, 2,
                 {"Name", "description", 2000, "", 0, GridEditSettings::Text,
                  GridEditSettings::CurrentCell});
    // The key differs from "color", under which fillGrades stores the number, so the number does
    // not appear as text in the painted cell.
    defineColumn(level, kGradeColour, {"Color", "colordisplay", 600, "", 0, 0, 0});
    numberCol(level, 4, QStringLiteral("Min Points"), QStringLiteral("points"), 1000, 0,
              kMaxPoints);
    numberCol(level, 5, QStringLiteral("Min Months"), QStringLiteral("months"), 1000, 0,
              kMaxPoints);
    numberCol(level, 6, QStringLiteral("Min Age"), QStringLiteral("age"), 1000, 0, kMaxAge);
    // Holds the place in the ladder and is the default sort key, so the rows can follow the ladder
    // without showing its numbers.
    defineColumn(level, 7, {"GRADE", "grade", -1, "", 0, 0, 0}).setVisible(false);
    feeGroupCol(level, 8, QStringLiteral("Package"), QStringLiteral("package"),
                QStringLiteral("[type]=2"));
    level.column(8).setVisible(false);

    // The key and its numeric comparison come first, then the direction for that same key 0.
    sortNumerically(grid, sortKey);
    grid.allLevels().setSortOrder(0, GridLevel::Ascending);
    grid.setFilterHidden(1, true);
}

void fillRatings(Grid& grid, Db::Recordset& ratings)
{
    // This object lives until the function returns, so it covers the whole fill, including the
    // sorting set at the end.
    GridRedrawOff redrawOff(grid);
    // Both flags together mean that there are no rows; moveFirst is then skipped and the loop ends
    // at once. Otherwise the recordset is rewound, so it may have been read before, and it is left
    // at its end.
    if (!(ratings.eof() && ratings.bof()))
        ratings.moveFirst();
    for (; !ratings.eof(); ratings.moveNext()) {
        const int row = grid.addRow(QString());
        // The field names serve as row keys too, so the points land in the column keyed "points"
        // and k stays with the row as its identity.
        for (const char* field : {"k", "points", "name"}) {
            const QString key = QString::fromLatin1(field);
            grid.setValue(row, key, ratings.value(key));
        }
        // Each rating has a colour of its own: a Null one is black, never the last row's.
        const qint64 colour =
            ratings.isNull(QStringLiteral("font")) ? 0 : ratings.longValue(QStringLiteral("font"));
        // Only a true flag is written; other rows keep the check state of a new row.
        if (ratings.boolValue(QStringLiteral("call")))
            grid.cell(row, kRatingCall).setCheck(Qt::Checked);
        grid.setValue(row, QStringLiteral("color"), colour);
        // The rating's name is written in its own colour, so the name and the colour cell beside
        // it match.
        grid.cell(row, kRatingName).style().textColour = colourFromNumber(colour);
        // The selected background gets the same colour, otherwise selecting the row would hide the
        // colour it stands for.
        GridStyle& colourCell = grid.cell(row, kRatingColour).style();
        colourCell.backColour = colourFromNumber(colour);
        colourCell.selectedBackColour = colourFromNumber(colour);
    }
    grid.allLevels().setSorting(GridLevel::SortingOn);
    grid.setFilterHidden(1, true);
}

void fillGrades(Grid& grid, Db::Recordset& grades)
{
    // The two calls on this object bracket the fill: storedisable comes before the first row is
    // added, and enable follows the last one.
    cRedrawSort freeze;
    freeze.storedisable(grid);
    if (!(grades.eof() && grades.bof()))
        grades.moveFirst();
    for (; !grades.eof(); grades.moveNext()) {
        const int row = grid.addRow(QString());
        grid.setValue(row, QStringLiteral("k"), grades.value(QStringLiteral("k")));
        grid.setValue(row, QStringLiteral("description"),
                      grades.value(QStringLiteral("description")));
        // A grade without a level gets no icon and counts as 0, so levels Null, 3 and 10 sort as
        // 0, 3, 10 and the unplaced grade leads the list.
        if (!grades.isNull(QStringLiteral("level"))) {
            grid.cell(row, kGradeIcon).style().picture =
                beltPicture(grades.textOr(QStringLiteral("k"), QString()));
            grid.setValue(row, QStringLiteral("grade"), grades.value(QStringLiteral("level")));
        } else {
            grid.setValue(row, QStringLiteral("grade"), 0);
        }
        grid.setValue(row, QStringLiteral("points"), grades.value(QStringLiteral("Points")));
        // This test comes before the colour: a deleted grade that also has a colour gets the grey
        // look, no "color" value and no painted cell. Its points, months, age and package are
        // still filled.
        if (!grades.isNull(QStringLiteral("deleted"))) {
            grid.setValue(row, QStringLiteral("deleted"), grades.value(QStringLiteral("deleted")));
            // The look is set cell by cell over every column of the row, column 0 and the hidden
            // ones included. Setting the edit start on the cells blocks editing in this row alone
            // and leaves the columns editable for the others.
            const int columns = grid.columnLevelOfRow(row).columnCount();
            for (int col = 0; col < columns; ++col) {
                GridStyle& style = grid.cell(row, col).style();
                style.textColour = greyText();
                style.selectedTextColour = greyText();
                style.italic = true;
                style.strikeOut = true;
                style.edit.start = GridEditSettings::Never;
            }
        } else if (!grades.isNull(QStringLiteral("colour"))) {
            // As an example, 65535 splits into red 255, green 255 and blue 0, so the cell turns
            // yellow while the row keeps the number.
            const qint64 colour = grades.longValue(QStringLiteral("colour"));
            grid.setValue(row, QStringLiteral("color"), colour);
            GridStyle& colourCell = grid.cell(row, kGradeColour).style();
            colourCell.backColour = colourFromNumber(colour);
            colourCell.selectedBackColour = colourFromNumber(colour);
        } else {
            // With no stored colour the row takes over the background its colour cell has now, so
            // each grade that is not deleted ends up with a number. A white cell gives 255 + 65280
            // + 16711680 = 16777215.
            grid.setValue(row, QStringLiteral("color"),
                          numberFromColour(grid.cellView(row, kGradeColour).look.backColour));
        }
        // Field and key names differ here: Time supplies the months, just as level supplied the
        // grade above.
        grid.setValue(row, QStringLiteral("months"), grades.value(QStringLiteral("Time")));
        grid.setValue(row, QStringLiteral("age"), grades.value(QStringLiteral("Age")));
        grid.setValue(row, QStringLiteral("package"), grades.value(QStringLiteral("Package")));
    }
    freeze.enable();
}

} // namespace ListCode
