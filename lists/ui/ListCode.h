// The house style every list shares (white background, light lavender selection, dark grey
// headers with white text) and the helpers that define list columns: captions, keys, widths,
// visibility, display formats, alignment and cell editors.
#pragma once

#include <QString>
#include <Qt>

class Grid;
class GridCell;
class GridColumn;
class GridLevel;

namespace ListCode {

// addCol leaves a text setting given as "no" untouched.
inline const QString kNo = QStringLiteral("no");

// One column for addCol, in the order callers give the settings. "no", a width below 0, an
// edit start of 0 and an alignment of 0 leave that setting as it is; visible and focusable are
// always set.
struct ColumnSpec
{
    int column = 0;
    QString caption = kNo;
    QString key = kNo;
    int width = -1; // twips
    bool visible = true;
    int focusable = 1;    // 1: the cell cursor may enter the column's cells, 0: skipped
    QString format = kNo; // "*Currency*", "*Short Date*", "*h:nn am/pm*", "" for none
    int editorKind = 0;   // 0 text, 1 check box, 2 drop-down list, 3 whole number, 4 date
    int editStart = 0;    // 1 never, 2 a single click, 3 on the current cell
    int alignment = 0;    // 2 left, 5 centred, 8 right
};

// The house style. useTopLevel styles the level of the top rows, otherwise the settings of
// all levels; setTreeColumnWidth gives that level's column 0 a width of 300 twips.
void listStyle(Grid& grid, bool useTopLevel, bool setTreeColumnWidth);

// Selects every shown top row and makes the first row current (shown or not); redraw is off
// for the walk, so a long list is drawn once.
void selectAllRows(Grid& grid);

// The grid alignment of a set-up table's code: 2 left, 5 centred, 8 right, each centred
// vertically.
Qt::Alignment alignmentOf(int code);

// Turns a check-box cell into a blank cell that cannot be edited.
void setTreeStyle(GridCell cell);

// Header cell of the column in white on dark grey; the column's cells on white.
void setHeadColours(GridLevel& level, int column);

// Caption, house header colours, key and a width of 1000 twips.
void addHeadCol(GridLevel& level, int column, const QString& caption, const QString& key);

// Caption, alignment of header and cells, white cells, and the key unless it is column 1
// (callers address column 1 by its index); a width above 0 is set.
void addKeyCol(GridLevel& level, int column, const QString& caption, const QString& key, int width,
               int alignment);

// Adds 1 to the counter and returns the new value: column set-ups count from 0, so their first
// column is 1.
int nextCol(int& counter);

// The stored width, or the default when nothing is stored (below 1); nothing when both are
// below 1.
void setColWidth(GridLevel& level, int storedWidth, int column, int defaultWidth);

void addCol(GridLevel& level, const ColumnSpec& spec);

// One row of a column set-up table. The caption is always set; an empty key or format, a width
// below 0, an alignment of 0 and an edit start of 0 leave that setting as it is.
struct ColumnDef
{
    const char* caption;
    const char* key;
    int width; // twips
    const char* format;
    int alignment;  // 2 left, 5 centred, 8 right
    int editorKind; // a GridEditSettings kind
    int editStart;  // a GridEditSettings start
};
GridColumn& defineColumn(GridLevel& level, int column, const ColumnDef& def);

// The start of a column set-up on the top level: house style with the tree column's width,
// no rows, and columnCount columns.
GridLevel& startColumns(Grid& grid, int columnCount);

} // namespace ListCode
