// Lists shown without a stored layout: columns wide enough for their header and values, and a
// window wide enough for its columns. A width or size the layout stores always wins.
#pragma once

#include <QList>

class GridView;
class QWidget;
class cformdefault;

namespace ListCode {

// The widest a column is made by fitting it, in twips: a long value is cut rather than making
// the list wider than a screen.
inline constexpr double kFitLimitTwips = 4500;

// Each listed column of the list's header level that the layout keeps no width for grows to
// what its header and values need (measured on a bounded sample of rows), up to the limit; it
// is never made narrower. slotOffset is where the level's columns are kept in the layout: 0
// for the top level, 10 for child levels. A null layout stores no widths.
void fitcolumns(GridView& list, const cformdefault* layout, const QList<int>& columns,
                int slotOffset = 0);

// The window grows so that the list shows all its visible columns without scrolling sideways,
// within the screen's free area; it is never made smaller.
void fitwindow(QWidget& window, const GridView& list);

} // namespace ListCode
