// The windows of higher subsystems, created by kind ("frmStudent") through the factory each
// window library registers at start-up, so that core opens them without including them.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QObject;
class QWidget;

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

} // namespace WindowFactory
