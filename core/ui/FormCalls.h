// Late-bound calls into windows of higher subsystems, which core cannot include: a method or
// property the window lacks is an error (438), as calling a missing member of a form is.
#pragma once

#include <QVariant>
#include <QVariantList>

class QObject;

namespace FormCalls {

// Wraps a window, grid or control so that it can travel as an argument; null stays null and
// reaches a pointer parameter of any QObject type as null.
QVariant object(QObject* o);

// Calls the window's invokable method of that name taking args.size() arguments and returns
// its result. Raises RunTimeError 438 when there is none; errors of the method pass on.
QVariant call(QObject* window, const char* method, const QVariantList& args = {});

// Sets a property the window declares (Q_PROPERTY); raises RunTimeError 438 when it declares
// none of that name or refuses the value.
void setMember(QObject* window, const char* name, const QVariant& value);

} // namespace FormCalls
