// Lists shown without a stored layout: columns wide enough for their header and values, and a
// window wide enough for its columns. A width or size the layout stores always wins.
#pragma once

#include <QList>

class GridView;
class QWidget;
class cformdefault;

namespace ListCode {

// The widest a column is made by fitting it, in twips: a long value is cut (and shown whole in
// its tip) rather than taking the room of the columns beside it.
inline constexpr double kFitLimitTwips = 3600;

// Where fitted columns may grow: past the list's right edge when the window grows to them next
// (fitwindow), or only into the room the list has free, so that no column is pushed out of
// sight by a longer value in a window whose size stays.
enum class FitRoom
{
    WindowGrows,
    WithinList
};

// Each listed column of the list's header level that the layout keeps no width for grows to
// what its header (with room for a sort picture) and values need (measured on a bounded sample of
// rows), up to the limit; it is never made narrower. Within the list, the columns grown give back
// the widest first what would pass the list's edge, down to their width before the fit and their
// caption. slotOffset is where the level's columns are kept in the layout: 0 for the top level, 10
// for child levels. A null layout stores no widths.
void fitcolumns(GridView& list, const cformdefault* layout, const QList<int>& columns,
                int slotOffset = 0, FitRoom room = FitRoom::WindowGrows);

// fitcolumns for every shown column of the header level but an uncaptioned tree column, as a
// list of a window that keeps no widths of its own, or one its user has not sized, is fitted.
void fitshowncolumns(GridView& list, const cformdefault* layout = nullptr,
                     FitRoom room = FitRoom::WindowGrows);

// The window grows so that the list shows all its visible columns without scrolling sideways,
// within the screen's free area; it is never made smaller.
void fitwindow(QWidget& window, const GridView& list);

} // namespace ListCode
