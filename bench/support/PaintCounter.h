// Counts the paints of a widget it is installed on, so that a benchmark can draw what the
// platform did not.
#pragma once

#include <QEvent>
#include <QObject>

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};
