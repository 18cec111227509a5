/*
 * Makes windows from a registry keyed by the address of their kind, and finds the loaded ones
 * again. A new window is marked with its kind and given a rising number, by which loadedInOrder
 * sorts; the searches by kind or reuse key and the broadcasts all go through that order. A kind
 * yields no window until its factory is registered.
 */
#include "core/ui/WindowFactory.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/MenuBarHelpKey.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/SliceHold.h"

#include <QHash>
#include <algorithm>

namespace WindowFactory {
namespace {
const char* const kLoadOrder = "talvoraLoadOrder";

QHash<const WindowKindBase*, detail::Factory>& factories()
{
    // Built at first use, so a factory can be registered while other static objects are still
    // being set up.
    static QHash<const WindowKindBase*, detail::Factory> registry;
    return registry;
}

qint64 nextStamp()
{
    static qint64 stamp = 0;
    return ++stamp;
}
} // namespace

namespace detail {

void registerFactory(const WindowKindBase& kind, Factory factory)
{
    factories().insert(&kind, std::move(factory));
}

QWidget* createWidget(const WindowKindBase& kind)
{
    const auto it = factories().constFind(&kind);
    // An entry may hold an empty function, and calling that would throw.
    if (it == factories().cend() || !*it)
        return nullptr;
    QWidget* window = (*it)();
    if (window) {
        WindowKinds::detail::stamp(window, kind);
        // The window's constructor has already run, so code in it finds no load number yet.
        window->setProperty(kLoadOrder, nextStamp());
        MenuBarHelpKey::install(window);
    }
    return window;
}

QWidget* findReusable(const WindowKindBase& kind, const QString& key,
                      const ReusableWindow* (*reusable)(QWidget*))
{
    // Without this, an empty key would match the first window whose own reuse key is empty.
    if (key.isEmpty())
        return nullptr;
    for (QWidget* w : loadedOfKind(kind)) {
        if (reusable(w)->reuseKey() == key)
            return w;
    }
    return nullptr;
}

} // namespace detail

void unregisterKind(const WindowKindBase& kind)
{
    factories().remove(&kind);
}

bool has(const WindowKindBase& kind)
{
    return factories().contains(&kind);
}

QList<const WindowKindBase*> registeredKinds()
{
    return factories().keys();
}

void reset()
{
    factories().clear();
}

QString kindOf(const QObject* window)
{
    if (!window)
        return {};
    if (const WindowKindBase* kind = WindowKinds::of(window))
        return kind->name();
    return QString::fromLatin1(window->metaObject()->className());
}

QList<QWidget*> loadedInOrder()
{
    QList<QWidget*> windows = Routines::loadedForms();
    std::stable_sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        const QVariant sa = a->property(kLoadOrder);
        const QVariant sb = b->property(kLoadOrder);
        // Numbered windows go before unnumbered ones, and two unnumbered compare as equal, so the
        // stable sort keeps their given order: 3, none, 1 becomes 1, 3, none.
        if (!sa.isValid() || !sb.isValid())
            return sa.isValid() && !sb.isValid();
        return sa.toLongLong() < sb.toLongLong();
    });
    return windows;
}

QList<QWidget*> loadedOfKind(const WindowKindBase& kind)
{
    QList<QWidget*> windows;
    for (QWidget* w : loadedInOrder()) {
        if (WindowKinds::of(w) == &kind)
            windows << w;
    }
    return windows;
}

NewWindowGuard::~NewWindowGuard()
{
    // The pointer is null if the window was destroyed meanwhile, and one already unloaded is left
    // alone.
    if (!m_kept && m_window && !Routines::isUnloaded(m_window))
        delete m_window.data();
}

void NewWindowGuard::show()
{
    // Kept before it is shown, so that an error raised while showing does not make the guard
    // delete it. The guard must hold a window here.
    keep();
    m_window->show();
    SliceHold::untilPainted(m_window);
}

namespace detail {

QList<QPointer<QWidget>> loadedGuarded()
{
    // A window destroyed during a broadcast turns null in this list instead of dangling; one
    // opened meanwhile is not in it.
    QList<QPointer<QWidget>> list;
    for (QWidget* w : loadedInOrder())
        list << QPointer<QWidget>(w);
    return list;
}

bool runLogged(const QLoggingCategory& category, const char* what, const QWidget* window,
               const std::function<void()>& call)
{
    // The name is taken before the call, which may destroy the window.
    const QString where = QStringLiteral("%1 in %2").arg(QLatin1String(what), kindOf(window));
    return EventGuard::runLogged(category, where, call);
}

} // namespace detail

} // namespace WindowFactory
