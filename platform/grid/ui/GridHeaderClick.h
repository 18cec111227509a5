// How a header cell was clicked: with which button, and whether Ctrl or Shift asked to add the
// column to the sort rather than sort by it alone.
#pragma once

#include <Qt>

enum class GridHeaderClick
{
    Plain,
    Adding,
    Right,
    RightAdding
};

inline GridHeaderClick gridHeaderClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const bool adding = modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    if (button == Qt::RightButton)
        return adding ? GridHeaderClick::RightAdding : GridHeaderClick::Right;
    return adding ? GridHeaderClick::Adding : GridHeaderClick::Plain;
}
