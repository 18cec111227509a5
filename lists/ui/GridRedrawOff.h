// Keeps a grid from drawing while a list fills it, and lets it draw again however the fill
// ends, so a failing fill never leaves a frozen list behind.
#pragma once

#include "platform/grid/Grid.h"

#include <QPointer>

class GridRedrawOff
{
public:
    explicit GridRedrawOff(Grid& grid) : m_grid(&grid) { grid.setRedraw(false); }
    ~GridRedrawOff()
    {
        if (m_grid)
            m_grid->setRedraw(true);
    }
    GridRedrawOff(const GridRedrawOff&) = delete;
    GridRedrawOff& operator=(const GridRedrawOff&) = delete;

private:
    QPointer<Grid> m_grid;
};
