/*
 * Writes the shared look and the column settings into a grid's levels, keeping no state of its
 * own. A set-up usually begins with startColumns, which styles the grid, empties it, sets the
 * column count and returns the top level; that level then goes to the column helpers. addCol and
 * defineColumn both change only the settings they are given, but mark an omitted text differently:
 * "no" for addCol, an empty string for defineColumn.
 */
#include "lists/ui/ListCode.h"

#include "platform/grid/Grid.h"

namespace ListCode {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kLavender(220, 220, 255);
const QColor kHeaderGrey(64, 64, 64);

} // namespace

void listStyle(Grid& grid, bool useTopLevel, bool setTreeColumnWidth)
{
    grid.setBackColour(kWhite);
    grid.setAccentColour(kLavender);
    grid.defaultStyle().selectedTextColour = QColor(Qt::black);
    grid.setDropHighlight(Grid::HighlightDropRow);
    GridStyle& header = grid.headerDefaultStyle();
    header.backColour = kHeaderGrey;
    header.textColour = kWhite;

    GridLevel& level = useTopLevel ? grid.topLevel() : grid.allLevels();
    level.style().backColour = kWhite;
    if (setTreeColumnWidth) {
        // Column 0 has to exist before its width can be set, so a level without columns gets one
        // first.
        if (level.columnCount() == 0)
            level.setColumnCount(1);
        level.setColumnWidth(0, 300);
    }
}

void selectAllRows(Grid& grid)
{
    grid.selectAllShownTopRows();
    grid.setRedraw(true);
}

// Codes other than 5 and 8 fall through to left, 0 included. addCol and defineColumn skip a 0
// before calling this, but addKeyCol does not, so there a 0 aligns left.
Qt::Alignment alignmentOf(int code)
{
    const Qt::Alignment horizontal = code == 5   ? Qt::AlignHCenter
                                     : code == 8 ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter;
}

void setTreeStyle(GridCell cell)
{
    GridEditSettings& edit = cell.style().edit;
    edit.kind = GridEditSettings::CheckBox;
    edit.start = GridEditSettings::Never;
    edit.checkPicture = QIcon(); // the empty picture: nothing is drawn
    // Partially checked is neither on nor off, so a test for checked or for unchecked does not
    // match this cell.
    cell.setCheck(Qt::PartiallyChecked);
}

void setHeadColours(GridLevel& level, int column)
{
    GridStyle& header = level.headerCell(column).style();
    header.textColour = kWhite;
    header.selectedTextColour = kWhite;
    header.backColour = kHeaderGrey;
    // The same colour as unselected, so a selected header looks no different.
    header.selectedBackColour = header.backColour;
    level.column(column).style().backColour = kWhite;
}

void addHeadCol(GridLevel& level, int column, const QString& caption, const QString& key)
{
    level.headerCell(column).setText(caption);
    setHeadColours(level, column);
    level.column(column).setKey(key);
    level.column(column).setWidth(1000);
}

void addKeyCol(GridLevel& level, int column, const QString& caption, const QString& key, int width,
               int alignment)
{
    GridCell header = level.headerCell(column);
    header.setText(caption);
    header.style().textAlignment = alignmentOf(alignment);
    GridColumn& col = level.column(column);
    if (column != 1)
        col.setKey(key);
    col.style().backColour = kWhite;
    if (width > 0)
        col.setWidth(width);
    col.style().textAlignment = alignmentOf(alignment);
}

int nextCol(int& counter)
{
    return ++counter;
}

// Units are twips. With a default of 1200, a stored 0 gives 1200 and a stored 900 gives 900; with
// both at 0 the column keeps the width it has.
void setColWidth(GridLevel& level, int storedWidth, int column, int defaultWidth)
{
    const int width = storedWidth >= 1 ? storedWidth : defaultWidth;
    if (width < 1)
        return;
    level.column(column).setWidth(width);
}

void addCol(GridLevel& level, const ColumnSpec& spec)
{
    GridColumn& column = level.column(spec.column);
    // Only "no" is skipped here; an empty string is written, and so clears the caption.
    if (spec.caption != kNo)
        level.headerCell(spec.column).setText(spec.caption);
    if (spec.key != kNo)
        column.setKey(spec.key);
    if (spec.width > -1)
        column.setWidth(spec.width);
    column.setVisible(spec.visible);
    GridStyle& style = column.style();
    style.focusable = spec.focusable != 0;
    if (spec.format != kNo)
        style.format = spec.format;
    // The editor kind counts only together with a start: a spec with editorKind 1 and editStart 0
    // leaves both as they were. The numbers are cast unchecked, so they must match the
    // GridEditSettings enums.
    if (spec.editStart != 0) {
        style.edit.start = GridEditSettings::Start(spec.editStart);
        style.edit.kind = GridEditSettings::Kind(spec.editorKind);
    }
    if (spec.alignment != 0)
        style.textAlignment = alignmentOf(spec.alignment);
}

GridColumn& defineColumn(GridLevel& level, int column, const ColumnDef& def)
{
    GridColumn& col = level.column(column);
    col.setCaption(QString::fromUtf8(def.caption));
    // Key and format are dereferenced to test for empty, so a table row must give "" for none, not
    // a null pointer.
    if (*def.key)
        col.setKey(QString::fromLatin1(def.key));
    if (def.width > -1)
        col.setWidth(def.width);
    GridStyle& style = col.style();
    if (def.alignment != 0)
        style.textAlignment = alignmentOf(def.alignment);
    if (*def.format)
        style.format = QString::fromLatin1(def.format);
    if (def.editStart != 0) {
        style.edit.kind = GridEditSettings::Kind(def.editorKind);
        style.edit.start = GridEditSettings::Start(def.editStart);
    }
    return col;
}

GridLevel& startColumns(Grid& grid, int columnCount)
{
    listStyle(grid, true, true);
    grid.clear();
    GridLevel& level = grid.topLevel();
    // The count includes the tree column: 5 gives columns 0 to 4.
    level.setColumnCount(columnCount);
    return level;
}

} // namespace ListCode
