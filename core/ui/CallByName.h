// "Call this method on every open window that has it": the windows that take part declare the
// method Q_INVOKABLE (or as a slot) and are found among the application's top-level widgets.
#pragma once

#include <QVariant>
#include <QWidget>

namespace CallByName {

// Calls `method` on `target` when it has a method of that name taking args.size() arguments;
// arguments are converted to the method's parameter types. Returns false when it has none.
// Raises std::runtime_error when the arguments cannot be converted.
bool call(QObject* target, const char* method, const QVariantList& args = {},
          QVariant* result = nullptr);

// Calls `method` on every top-level widget that has it, in the application's window order;
// returns how many were called. With ignoreErrors, a window whose call raises is skipped.
int broadcast(const char* method, const QVariantList& args = {}, bool ignoreErrors = false);

// Whether the object has an invokable method of this name.
bool hasMethod(const QObject* target, const char* method);

// The index of the object's invokable method of this name taking argc arguments, the most
// derived class's first (a window may redeclare one of its base); -1 when it has none.
int methodIndex(const QObject* target, const char* method, int argc);

} // namespace CallByName
