// The windows of higher subsystems, created by kind ("frmStudent") through the factory each
// window library registers at start-up, so that core opens them without including them. What
// a caller asks of a window it reaches through the interfaces the window lists among its base
// classes (core/ui/RecordWindows.h, ListWindows.h, MenuTargets.h, RefreshListeners.h).
#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace WindowFactory {

// Makes a new top-level window of its kind, not shown.
using Factory = std::function<QWidget*()>;

// Replaces any factory registered for the kind before.
void registerKind(const QString& kind, Factory factory);
void unregisterKind(const QString& kind);
bool has(const QString& kind);
// A new window of the kind, stamped with its place in the load order; nullptr when no
// factory is registered.
QWidget* create(const QString& kind);
// Tests: forgets every factory.
void reset();

// A window's kind is its class name without namespaces.
QString kindOf(const QObject* window);

// The loaded windows in the order they were loaded: windows made by a factory first, by their
// stamps; then any others.
QList<QWidget*> loadedInOrder();
QList<QWidget*> loadedOfKind(const QString& kind);

// Raises RunTimeError 438 naming the window's kind and the interface it does not offer.
[[noreturn]] void raiseMissing(const QObject* window, const char* interfaceId);

// The interface of a window that must offer it; raises as raiseMissing when it does not (a
// factory registered a window that lacks what its kind must offer), 91 for no window.
template <class Interface> Interface& require(QObject* window);

// The loaded window of the kind whose reuse key is `key`; nullptr for an empty key or none.
QWidget* findByReuseKey(const QString& kind, const QString& key);

// A window made for an opener or a menu command: unless it is shown (or kept), it goes again
// when the guard goes, so that a declined or failed load leaves no hidden window behind for a
// later reuse test to find.
class NewWindow
{
public:
    // An empty guard when the kind has no factory.
    explicit NewWindow(const QString& kind);
    ~NewWindow();
    NewWindow(const NewWindow&) = delete;
    NewWindow& operator=(const NewWindow&) = delete;

    explicit operator bool() const { return !m_window.isNull(); }
    QWidget* get() const { return m_window; }
    template <class Interface> Interface& as() const { return require<Interface>(m_window); }
    void keep() { m_kept = true; }
    void show();

private:
    QPointer<QWidget> m_window;
    bool m_kept = false;
};

// Calls `call` with the interface of every loaded window that offers it, in load order;
// the others, and windows that closed while earlier ones were called, are passed over. Errors
// pass on. Returns how many were called.
template <class Interface, class Call> int broadcast(Call call);

// As broadcast, but a window whose call raises is written to the log in `category` and passed
// over.
template <class Interface, class Call>
int broadcastPastErrors(const QLoggingCategory& category, const char* what, Call call);

namespace detail {
QList<QPointer<QWidget>> loadedGuarded();
// Runs one call of a broadcast that goes on past errors; false when it raised (logged).
bool runLogged(const QLoggingCategory& category, const char* what, const QWidget* window,
               const std::function<void()>& call);
} // namespace detail

template <class Interface> Interface& require(QObject* window)
{
    auto* offered = qobject_cast<Interface*>(window);
    if (!offered)
        raiseMissing(window, qobject_interface_iid<Interface*>());
    return *offered;
}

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
