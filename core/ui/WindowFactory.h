// The windows of higher subsystems, made by kind (core/ui/WindowKinds.h) through the factory each
// window library registers at start-up, so that core opens them without including them. A
// factory registers only for a kind whose interface its windows offer, so what a caller gets
// back for a kind it can use without a check. What else a caller asks of a window it reaches
// through the interfaces the window lists among its base classes (core/ui/RefreshListeners.h,
// MenuTargets.h, ...), found with qobject_cast.
#pragma once

#include "core/ui/WindowKind.h"

#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <type_traits>

class ReusableWindow;

namespace WindowFactory {

namespace detail {
using Factory = std::function<QWidget*()>;
void registerFactory(const WindowKindBase& kind, Factory factory);
// A new window of the kind, marked with it, stamped with its place in the load order and given
// F1 to the guide's contents (core/ui/MenuBarHelpKey.h); nullptr when no factory is registered.
QWidget* createWidget(const WindowKindBase& kind);
QWidget* findReusable(const WindowKindBase& kind, const QString& key,
                      const ReusableWindow* (*reusable)(QWidget*));
} // namespace detail

// Replaces any factory registered for the kind before. `make` returns a new top-level window,
// not shown, which must be the kind's widget type and offer its interface.
template <class Interface, class Base, class Make>
void registerKind(const WindowKind<Interface, Base>& kind, Make make)
{
    using Window = std::remove_pointer_t<std::invoke_result_t<Make&>>;
    static_assert(std::is_base_of_v<Interface, Window>,
                  "a window registered for this kind must offer the kind's interface");
    static_assert(std::is_base_of_v<Base, Window>,
                  "a window registered for this kind must be its widget type");
    detail::registerFactory(kind, [make]() mutable -> QWidget* { return make(); });
}
void unregisterKind(const WindowKindBase& kind);
bool has(const WindowKindBase& kind);
// Every kind with a factory, in no particular order.
QList<const WindowKindBase*> registeredKinds();
// Tests: forgets every factory.
void reset();

// The interface of a window of the kind; nullptr for a window of another kind.
template <class Interface, class Base>
Interface* offerOf(const WindowKind<Interface, Base>& kind, QWidget* window)
{
    if (!window || WindowKinds::of(window) != &kind)
        return nullptr;
    // Marking and registering for the kind checked that its windows offer the interface.
    return dynamic_cast<Interface*>(window);
}

// A new window of the kind (nullptr when none is registered), not shown.
template <class Interface, class Base> Base* create(const WindowKind<Interface, Base>& kind)
{
    return static_cast<Base*>(detail::createWidget(kind));
}

// The loaded windows in the order they were loaded: windows made by a factory first, by their
// stamps; then any others.
QList<QWidget*> loadedInOrder();
QList<QWidget*> loadedOfKind(const WindowKindBase& kind);
// The loaded windows of the kind, as their interface.
template <class Interface, class Base>
QList<Interface*> loaded(const WindowKind<Interface, Base>& kind)
{
    QList<Interface*> offered;
    for (QWidget* window : loadedOfKind(kind))
        offered << offerOf(kind, window);
    return offered;
}

// The loaded window of the kind whose reuse key is `key`; nullptr for an empty key or none.
template <class Interface, class Base>
QWidget* findByReuseKey(const WindowKind<Interface, Base>& kind, const QString& key)
{
    static_assert(std::is_base_of_v<ReusableWindow, Interface>,
                  "windows of this kind are not found by a reuse key");
    return detail::findReusable(kind, key, [](QWidget* window) -> const ReusableWindow* {
        return dynamic_cast<Interface*>(window);
    });
}

// A window made for an opener or a menu command: unless it is shown (or kept), it goes again
// when the guard goes, so that a declined or failed load leaves no hidden window behind for a
// later reuse test to find.
class NewWindowGuard
{
public:
    explicit NewWindowGuard(QWidget* window) : m_window(window) {}
    ~NewWindowGuard();
    NewWindowGuard(const NewWindowGuard&) = delete;
    NewWindowGuard& operator=(const NewWindowGuard&) = delete;

    explicit operator bool() const { return !m_window.isNull(); }
    void keep() { m_kept = true; }
    void show();

protected:
    QPointer<QWidget> m_window;
    bool m_kept = false;
};

template <class Interface, class Base> class NewWindow : public NewWindowGuard
{
public:
    // An empty guard when the kind has no factory.
    explicit NewWindow(const WindowKind<Interface, Base>& kind)
        : NewWindowGuard(create(kind)), m_offered(offerOf(kind, m_window.data()))
    {}
    Base* get() const { return static_cast<Base*>(m_window.data()); }
    Interface* operator->() const { return m_offered; }
    Interface& operator*() const { return *m_offered; }

private:
    Interface* m_offered;
};

// Calls `call` with the interface of every loaded window that offers it, in load order;
// the others, and windows that closed while earlier ones were called, are passed over. Errors
// pass on. Returns how many were called.
template <class Interface, class Call> int broadcast(Call call);

// As broadcast, but a window whose call raises is written to the log in `category` and passed
// over.
template <class Interface, class Call>
int broadcastPastErrors(const QLoggingCategory& category, const char* what, Call call);

// Calls `call` with the interface of a window that offers it, such as the window whose menu was
// used; a window that does not offer it has no such command, and nothing is called. Returns
// whether the window offers it.
template <class Interface, class Call> bool ifOffered(QObject* window, Call call)
{
    auto* offered = qobject_cast<Interface*>(window);
    if (offered)
        call(*offered);
    return offered != nullptr;
}

// What the log calls a window: its kind's name, else its class name.
QString kindOf(const QObject* window);

namespace detail {
QList<QPointer<QWidget>> loadedGuarded();
// Runs one call of a broadcast that goes on past errors; false when it raised (logged).
bool runLogged(const QLoggingCategory& category, const char* what, const QWidget* window,
               const std::function<void()>& call);
} // namespace detail

template <class Interface, class Call> int broadcast(Call call)
{
    int called = 0;
    for (const QPointer<QWidget>& window : detail::loadedGuarded()) {
        if (auto* offered = qobject_cast<Interface*>(window.data())) {
            call(*offered);
            ++called;
        }
    }
    return called;
}

template <class Interface, class Call>
int broadcastPastErrors(const QLoggingCategory& category, const char* what, Call call)
{
    int called = 0;
    for (const QPointer<QWidget>& window : detail::loadedGuarded()) {
        if (auto* offered = qobject_cast<Interface*>(window.data())) {
            if (detail::runLogged(category, what, window, [&] { call(*offered); }))
                ++called;
        }
    }
    return called;
}

} // namespace WindowFactory
