// The one guard every event handler that can fail runs in: an error never leaves a Qt event
// handler; an open transaction is rolled back first, then the error is shown and logged.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <functional>

namespace EventGuard {

// Runs `work`; on an exception rolls back the program connection's open transaction, shows
// the error (title "Error") once and writes it to the log in `category` (talvora.ui without
// one); returns false then.
bool run(const std::function<void()>& work);
bool run(const QLoggingCategory& category, const std::function<void()>& work);

// For work that is passed over on purpose when it fails: runs it and, on an exception, only
// writes one line to the log in `category` naming `where`; returns false then. Nothing is
// rolled back and nothing is shown. `failure`, when given, is set to the error's text.
bool runLogged(const QLoggingCategory& category, const QString& where,
               const std::function<void()>& work, QString* failure = nullptr);

// Whether work run by one of the guards above is under way on this thread: a window that opens
// by itself waits while a command's handler runs, or waits inside one.
bool handling();

// As run, with the error's text handed to `report` instead of being shown.
bool run(const std::function<void()>& work, const std::function<void(const QString&)>& report);

// A handler to connect in place of `handler`: it runs the handler in run(). The guard sits at
// the connection, so a handler that is also called directly keeps raising to its caller.
template <typename Object, typename... Args>
auto guarded(Object* object, void (Object::*handler)(Args...))
{
    return [object, handler](Args... args) { run([&] { (object->*handler)(args...); }); };
}

} // namespace EventGuard
