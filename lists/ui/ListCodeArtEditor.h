// The two editable lists of the art editor: the art's ratings and its grades (the belt
// ladder), with the column helpers they share with other editable lists.
#pragma once

#include <QString>

class Grid;
class GridLevel;

namespace Db {
class Recordset;
}

namespace ListCode {

// Ratings: min points, name, colour and a hidden call flag, sorted numerically by the sort
// key ("points" when empty, which the caller gets back).
void ratingCols(Grid& grid, QString& sortKey);
// Grades: icon, name, colour, minimum points, months and age, and the hidden grade and
// package, sorted numerically upwards by the sort key ("grade" when empty).
void gradeCols(Grid& grid, QString& sortKey);

// One row per rating (fields k, points, name, font, call); a Null font is black.
void fillRatings(Grid& grid, Db::Recordset& ratings);
// One row per grade (fields k, description, level, Points, deleted, colour, Time, Age,
// Package). A deleted grade stays listed, grey, italic and struck through, and cannot be
// edited.
void fillGrades(Grid& grid, Db::Recordset& grades);

// A whole-number column edited on the current cell, between minimum and maximum.
void numberCol(GridLevel& level, int column, const QString& caption, const QString& key, int width,
               int minimum, int maximum);

// A drop-down column of the fee groups; a filter that is not empty narrows the fee-group
// lookup list, and stays on it.
void feeGroupCol(GridLevel& level, int column, const QString& caption, const QString& key,
                 const QString& filter);

} // namespace ListCode
