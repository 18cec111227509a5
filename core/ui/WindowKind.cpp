/*
 * Lists the declared kinds and ties windows to them. A kind adds its address to the list when
 * constructed, and a window carries that address in a property, so kinds are told apart by
 * address, not name, and must outlive both.
 */
#include "core/ui/WindowKind.h"

#include "core/ui/ClosingRoad.h"

#include <QVariant>
#include <QWidget>

namespace WindowKinds {
namespace {
const char* const kKind = "talvoraKind";

QList<const WindowKindBase*>& declared()
{
    // Created by whichever kind is constructed first, so the order in which source files set up
    // their statics does not matter.
    static QList<const WindowKindBase*> kinds;
    return kinds;
}

const WindowTraits& noTraits()
{
    static const WindowTraits none;
    return none;
}
} // namespace

const QList<const WindowKindBase*>& all()
{
    return declared();
}

const WindowKindBase* byName(const QString& name)
{
    for (const WindowKindBase* kind : declared()) {
        if (kind->name() == name)
            return kind;
    }
    return nullptr;
}

const WindowKindBase* of(const QObject* window)
{
    if (!window)
        return nullptr;
    // A window never stamped has no such property; the value then reads as 0, which gives nullptr.
    return reinterpret_cast<const WindowKindBase*>(window->property(kKind).value<quintptr>());
}

const WindowKindBase* ofControl(const QObject* control)
{
    // An object that is no widget, such as an action, has no window and so no kind.
    const auto* widget = qobject_cast<const QWidget*>(control);
    return widget ? of(widget->window()) : nullptr;
}

const WindowTraits& traitsOf(const QObject* control)
{
    const WindowKindBase* kind = ofControl(control);
    return kind ? kind->traits() : noTraits();
}

bool isOn(const QObject* control, const WindowKindBase& kind)
{
    return ofControl(control) == &kind;
}

namespace detail {
void stamp(QWidget* window, const WindowKindBase& kind)
{
    window->setProperty(kKind, QVariant::fromValue(reinterpret_cast<quintptr>(&kind)));
    window->setObjectName(kind.name());
    // By the time destroyed is emitted the window is no longer a whole QWidget, so the call is
    // given no pointer to it.
    if (kind.traits().asksExit)
        QObject::connect(window, &QObject::destroyed, [] { Routines::mainWindowMayHaveGone(); });
}
} // namespace detail

} // namespace WindowKinds

WindowKindBase::WindowKindBase(const char* name, WindowTraits traits)
    : m_name(QString::fromLatin1(name)), m_traits(std::move(traits))
{
    WindowKinds::declared().append(this);
}
