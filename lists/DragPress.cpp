#include "lists/DragPress.h"

#include <cmath>

void DragPress::press(float x, float y)
{
    m_x = x;
    m_y = y;
    m_pressed = true;
}

bool DragPress::instart(Qt::MouseButtons buttons) const
{
    return m_x > 0 && m_y > 0 && buttons.testFlag(Qt::LeftButton);
}

bool DragPress::passed(Qt::MouseButtons buttons, float x, float y) const
{
    if (!m_pressed || !instart(buttons))
        return false;
    // Both differences are taken in single precision, so exactly 100 twips never counts.
    const float dx = std::fabs(m_x - x);
    const float dy = std::fabs(m_y - y);
    return dx > kThresholdTwips || dy > kThresholdTwips;
}
