#include "core/ui/WindowFactory.h"

#include "core/RunTimeError.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RecordWindows.h"

#include <QHash>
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

void raiseMissing(const QObject* window, const char* interfaceId)
{
    if (!window)
        throw RunTimeError(91, QStringLiteral("Object variable not set"));
    // The id's last part is the interface's class name.
    const QString id = QString::fromLatin1(interfaceId);
    throw RunTimeError(438,
                       QStringLiteral("Object doesn't support this property or method (%1 "
                                      "offers no %2)")
                           .arg(kindOf(window), id.section(QLatin1Char('.'), -1)),
                       kindOf(window));
}

QWidget* findByReuseKey(const QString& kind, const QString& key)
{
    if (key.isEmpty())
        return nullptr;
    for (QWidget* w : loadedOfKind(kind)) {
        if (require<ReusableWindow>(w).reuseKey() == key)
            return w;
    }
    return nullptr;
}

NewWindow::NewWindow(const QString& kind) : m_window(create(kind)) {}

NewWindow::~NewWindow()
{
    if (!m_kept && m_window && !Routines::isUnloaded(m_window))
        delete m_window.data();
}

void NewWindow::show()
{
    keep();
    m_window->show();
}

namespace detail {

QList<QPointer<QWidget>> loadedGuarded()
{
    QList<QPointer<QWidget>> list;
    for (QWidget* w : loadedInOrder())
        list << QPointer<QWidget>(w);
    return list;
}

bool runLogged(const QLoggingCategory& category, const char* what, const QWidget* window,
               const std::function<void()>& call)
{
    const QString where = QStringLiteral("%1 in %2").arg(QLatin1String(what), kindOf(window));
    return EventGuard::runLogged(category, where, call);
}

} // namespace detail

} // namespace WindowFactory
