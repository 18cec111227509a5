// Opens a grid cell's editor as staff do (a click on the cell, F2 where the click opened none)
// and ends the edit as they do: without typing, by Return, Tab, a click elsewhere or Escape, or
// after typing over its text with the very text it shows.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class GridView;
class QLineEdit;

namespace CellEditorLeaving {

enum class Leave
{
    Return,
    Tab,
    ClickElsewhere,
    Escape
};
inline constexpr Leave kLeaves[] = {Leave::Return, Leave::Tab, Leave::ClickElsewhere,
                                    Leave::Escape};
const char* nameOf(Leave how);

// The box an open editor is typed into: a text editor itself, the box of a typing list, a date
// or a number; null for a list that takes no typing.
QLineEdit* textBox(QWidget* editor);

// Opens the editor of a cell of the view's list row; null when none opened (a check box, a
// cell the window keeps closed).
QWidget* open(GridView& view, int row, int column);

// Types the text the editor's box shows over it, key by key (a masked text its letters and
// digits, which the mask places); false when the editor has no box to type into.
bool retype(QWidget* editor);

// Ends the edit of the open editor as `how` does and lets the view settle; an editor that Tab
// opened on the next cell is left with Escape.
void leave(GridView& view, QWidget* editor, Leave how);

} // namespace CellEditorLeaving
