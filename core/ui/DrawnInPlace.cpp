/*
 * Repaints a visible window synchronously, first marking it mapped because Qt skips painting
 * unmapped windows.
 */
#include "core/ui/DrawnInPlace.h"

#include <QWidget>

namespace DrawnInPlace {

void draw(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    window->setAttribute(Qt::WA_Mapped);
    window->repaint();
}

} // namespace DrawnInPlace
