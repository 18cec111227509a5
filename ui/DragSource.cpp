#include "ui/DragSource.h"

#include <QObject>
#include <QPointer>

namespace DragSource {
namespace {
// A source deleted in mid-drag reads as no drag at all.
QPointer<QObject>& source()
{
    static QPointer<QObject> held;
    return held;
}
} // namespace

QObject* current()
{
    return source().data();
}

bool inProgress()
{
    return !source().isNull();
}

void set(QObject* newSource)
{
    source() = newSource;
}

void clear()
{
    source().clear();
}

} // namespace DragSource
