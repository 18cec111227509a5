// When a press of the mouse on a list becomes a drag: the left button, a press point inside the
// list, and a move of more than 100 twips from it in x or in y. Coordinates are twips.
#pragma once

#include <Qt>

class DragPress
{
public:
    static constexpr float kThresholdTwips = 100;

    void press(float x, float y); // keeps the press point and marks the button down
    void release() { m_pressed = false; }
    bool pressed() const { return m_pressed; }

    // The press point lies inside the list (both coordinates above 0) and the left button is
    // among `buttons`.
    bool instart(Qt::MouseButtons buttons) const;
    // Pressed, instart, and (x, y) more than the threshold away from the press point.
    bool passed(Qt::MouseButtons buttons, float x, float y) const;
    // A drag has started: no further drag until the next press.
    void consume() { m_x = m_y = 0; }

    float x() const { return m_x; }
    float y() const { return m_y; }

private:
    float m_x = 0;
    float m_y = 0;
    bool m_pressed = false;
};
