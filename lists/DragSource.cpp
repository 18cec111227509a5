#include "lists/DragSource.h"

#include <QObject>
#include <QPointer>

namespace DragSource {

// A source deleted in mid-drag reads as no drag at all.
QPointer<QObject>& holder()
{
    static QPointer<QObject> held;
    return held;
}

QObject* current()
{
    return holder().data();
}

bool inProgress()
{
    return !holder().isNull();
}

void set(QObject* newSource)
{
    holder() = newSource;
}

void clear()
{
    holder().clear();
}

} // namespace DragSource
