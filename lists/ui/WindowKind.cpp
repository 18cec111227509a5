#include "lists/ui/WindowKind.h"

#include <QWidget>

namespace WindowKind {

QString of(const QObject* control)
{
    const auto* widget = qobject_cast<const QWidget*>(control);
    if (!widget)
        return {};
    return QString::fromLatin1(widget->window()->metaObject()->className());
}

} // namespace WindowKind
