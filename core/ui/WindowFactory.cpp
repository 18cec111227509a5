#include "core/ui/WindowFactory.h"

#include "core/ui/ClosingRoad.h"

#include <QHash>
#include <QWidget>
#include <algorithm>

namespace WindowFactory {
namespace {
const char* const kLoadOrder = "talvoraLoadOrder";

QHash<QString, Factory>& factories()
{
    static QHash<QString, Factory> registry;
    return registry;
}

qint64 nextStamp()
{
    static qint64 stamp = 0;
    return ++stamp;
}
} // namespace

void registerKind(const QString& kind, Factory factory)
{
    factories().insert(kind, std::move(factory));
}

void unregisterKind(const QString& kind)
{
    factories().remove(kind);
}

bool has(const QString& kind)
{
    return factories().contains(kind);
}

QWidget* create(const QString& kind)
{
    const auto it = factories().constFind(kind);
    if (it == factories().cend() || !*it)
        return nullptr;
    QWidget* window = (*it)();
    if (window)
        window->setProperty(kLoadOrder, nextStamp());
    return window;
}

void reset()
{
    factories().clear();
}

QString kindOf(const QObject* window)
{
    if (!window)
        return {};
    const QString name = QString::fromLatin1(window->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

QList<QWidget*> loadedInOrder()
{
    QList<QWidget*> windows = Routines::loadedForms();
    std::stable_sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        const QVariant sa = a->property(kLoadOrder);
        const QVariant sb = b->property(kLoadOrder);
        if (!sa.isValid() || !sb.isValid())
            return sa.isValid() && !sb.isValid();
        return sa.toLongLong() < sb.toLongLong();
    });
    return windows;
}

QList<QWidget*> loadedOfKind(const QString& kind)
{
    QList<QWidget*> windows;
    for (QWidget* w : loadedInOrder()) {
        if (kindOf(w) == kind)
            windows << w;
    }
    return windows;
}

} // namespace WindowFactory
