/*
 * Finds which window a control sits on and names its kind, with an empty answer for anything but a
 * widget.
 */
#include "lists/ui/WindowKind.h"

#include "core/ui/WindowFactory.h"

#include <QWidget>

namespace WindowKind {

QString of(const QObject* control)
{
    const auto* widget = qobject_cast<const QWidget*>(control);
    if (!widget)
        return {};
    return WindowFactory::kindOf(widget->window());
}

} // namespace WindowKind
