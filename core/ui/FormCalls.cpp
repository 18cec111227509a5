/*
 * Reaches windows through Qt's meta-object system, by the name of a method or property, so the
 * caller needs no header of theirs. A null window raises error 91 and a missing member 438, before
 * anything is called or set. Arguments travel as QVariants, and call() adjusts null object
 * pointers to the method's parameter types before it invokes the method.
 */
#include "core/ui/FormCalls.h"

#include "core/RunTimeError.h"
#include "core/ui/CallByName.h"
#include "core/ui/WindowFactory.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>

namespace FormCalls {
namespace {

[[noreturn]] void raiseMissing(const QObject* window, const char* member)
{
    throw RunTimeError(438,
                       QStringLiteral("Object doesn't support this property or method (%1.%2)")
                           .arg(WindowFactory::kindOf(window), QString::fromLatin1(member)),
                       WindowFactory::kindOf(window));
}

bool isNullObject(const QVariant& v)
{
    // The flag is tested first: only a variant holding a QObject pointer may have its data read as
    // one.
    return v.metaType().flags().testFlag(QMetaType::PointerToQObject) &&
           *static_cast<QObject* const*>(v.constData()) == nullptr;
}

} // namespace

QVariant object(QObject* o)
{
    return QVariant::fromValue(o);
}

QVariant call(QObject* window, const char* method, const QVariantList& args)
{
    if (!window)
        throw RunTimeError(91, QStringLiteral("Object variable not set"));
    const int index = CallByName::methodIndex(window, method, int(args.size()));
    if (index < 0)
        raiseMissing(window, method);
    const QMetaMethod m = window->metaObject()->method(index);
    // Qt converts between QObject pointer types only for a non-null pointer; a null one is
    // given the parameter's own pointer type here.
    QVariantList converted = args;
    for (qsizetype i = 0; i < converted.size(); ++i) {
        const QMetaType type = m.parameterMetaType(int(i));
        if (isNullObject(converted[i]) && type.flags().testFlag(QMetaType::PointerToQObject)) {
            void* null = nullptr;
            // Builds a null of the declared type: a null QObject* meant for a QWidget* parameter
            // becomes a null QWidget*. Non-null pointers are left to Qt's conversion.
            converted[i] = QVariant(type, &null);
        }
    }
    QVariant result;
    if (!CallByName::call(window, method, converted, &result))
        raiseMissing(window, method);
    return result;
}

void setMember(QObject* window, const char* name, const QVariant& value)
{
    if (!window)
        throw RunTimeError(91, QStringLiteral("Object variable not set"));
    // Looked up among the declared properties because QObject::setProperty would quietly create a
    // dynamic property for a misspelt name.
    const int index = window->metaObject()->indexOfProperty(name);
    if (index < 0 || !window->metaObject()->property(index).write(window, value))
        raiseMissing(window, name);
}

} // namespace FormCalls
