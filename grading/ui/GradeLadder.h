// The art editor's grade list as a ladder: each row a grade with its level (lowest first),
// the commands that add, delete, reinstate and move grades, and the look of a grade marked
// deleted. Rows carry k (empty until stored), color, deleted and the placeholder of a grade
// not stored yet, besides the cells of the grade columns.
#pragma once

#include <QDateTime>
#include <QString>

class Grid;

namespace GradeLadder {

inline constexpr int IconColumn = 1;
inline constexpr int NameColumn = 2;
inline constexpr int ColourColumn = 3;
// Levels a move never passes: a grade is only exchanged with one strictly between them.
inline constexpr int LowestBound = -1;
inline constexpr int HighestBound = 400000;

int level(const Grid& grid, int row);
QString key(const Grid& grid, int row);
bool isMarkedDeleted(const Grid& grid, int row);

// A new grade "New Grade" in black: just above the first selected grade, or at level 0 when
// none is selected; every grade at or above its level moves up one (deleted ones too). It
// becomes the only selected row and the current one; returns its row.
int addGrade(Grid& grid);

// Stored grades are marked deleted at `when` (one already marked keeps its mark); grades not
// stored are removed. False when nothing was selected.
bool deleteSelected(Grid& grid, const QDateTime& when);
void markDeleted(Grid& grid, int row, const QDateTime& when);
void reinstate(Grid& grid, int row);

// The row the current grade would exchange levels with going up (the nearest lower level) or
// down (the nearest higher one); -1 when none.
int moveTarget(const Grid& grid, int row, bool up);
// Exchanges the current grade's level with its neighbour's and keeps it selected and current;
// false when it has no neighbour that way.
bool moveCurrent(Grid& grid, bool up);
// Selects the rows of the level (and makes the last of them current), deselects the others.
void selectlevel(Grid& grid, int level);

// The row's colour value and swatch.
void setColour(Grid& grid, int row, qint64 colour);

} // namespace GradeLadder
