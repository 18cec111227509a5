/*
 * Finds methods by name in Qt's meta-object and invokes them in the caller's thread. call() takes
 * its index from methodIndex(), which matches name and argument count, then converts the
 * arguments. broadcast() filters windows with hasMethod(), which ignores the count, so call() may
 * still turn a window down and leave it uncounted.
 */
#include "core/ui/CallByName.h"

#include <QApplication>
#include <QMetaMethod>
#include <array>
#include <stdexcept>

namespace CallByName {
namespace {
// Signals and constructors are not called by name.
bool isCallable(const QMetaMethod& m, const char* name)
{
    return m.name() == name &&
           (m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot);
}
} // namespace

bool hasMethod(const QObject* target, const char* method)
{
    if (!target)
        return false;
    const QMetaObject* mo = target->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        if (isCallable(mo->method(i), method))
            return true;
    }
    return false;
}

int methodIndex(const QObject* target, const char* method, int argc)
{
    if (!target)
        return -1;
    const QMetaObject* mo = target->metaObject();
    // Qt numbers inherited methods before a class's own, so counting down meets a redeclared
    // method first.
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        if (isCallable(m, method) && m.parameterCount() == argc)
            return i;
    }
    return -1;
}

bool call(QObject* target, const char* method, const QVariantList& args, QVariant* result)
{
    // Nine is the size of gargs and of the argument list given to invoke below.
    if (!target || args.size() > 9)
        return false;
    const int index = methodIndex(target, method, int(args.size()));
    if (index < 0)
        return false;
    const QMetaMethod m = target->metaObject()->method(index);

    // gargs holds bare pointers into this copy, so it must outlive the invoke; the caller's list
    // stays unconverted.
    QVariantList converted = args;
    std::array<QGenericArgument, 9> gargs{};
    for (int i = 0; i < converted.size(); ++i) {
        const QMetaType type = m.parameterMetaType(i);
        if (type.id() != QMetaType::QVariant) {
            // Text "abc" for an int parameter fails here, before the method has run.
            if (!converted[i].convert(type))
                throw std::runtime_error(QStringLiteral("Argument %1 of %2 has the wrong type")
                                             .arg(i + 1)
                                             .arg(QString::fromLatin1(method))
                                             .toStdString());
            gargs[size_t(i)] = QGenericArgument(type.name(), converted[i].constData());
        } else {
            // A QVariant parameter needs the address of the variant itself, not of the value
            // inside it.
            gargs[size_t(i)] = QGenericArgument("QVariant", &converted[i]);
        }
    }
    QVariant ret;
    QGenericReturnArgument gret;
    const QMetaType returnType = m.returnMetaType();
    if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        // Default-constructs a value of the return type, giving invoke storage to write into.
        ret = QVariant(returnType);
        gret = returnType.id() == QMetaType::QVariant
                   ? QGenericReturnArgument("QVariant", &ret)
                   : QGenericReturnArgument(returnType.name(), ret.data());
    }
    // Unused places stay empty, which ends the argument list for Qt.
    const bool ok = m.invoke(target, Qt::DirectConnection, gret, gargs[0], gargs[1], gargs[2],
                             gargs[3], gargs[4], gargs[5], gargs[6], gargs[7], gargs[8]);
    // On failure the caller's result is untouched; a void method sets it to an invalid QVariant.
    if (ok && result)
        *result = ret;
    return ok;
}

int broadcast(const char* method, const QVariantList& args, bool ignoreErrors)
{
    int called = 0;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!hasMethod(w, method))
            continue;
        // Without ignoreErrors an exception ends the whole broadcast, and the windows after it are
        // not called.
        if (ignoreErrors) {
            try {
                if (call(w, method, args))
                    ++called;
            } catch (const std::exception&) {
            }
        } else if (call(w, method, args)) {
            ++called;
        }
    }
    return called;
}

} // namespace CallByName
