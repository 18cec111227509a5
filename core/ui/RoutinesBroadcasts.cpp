#include "core/ui/RoutinesBroadcasts.h"

#include "core/Log.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QPointer>
#include <QWidget>

namespace Routines {
namespace {

struct ListWindow
{
    const char* kind;
    void (*reload)(QWidget* window);
    const char* grid;
};

template <class Interface, void (Interface::*Reload)()> void reloadThrough(QWidget* window)
{
    (WindowFactory::require<Interface>(window).*Reload)();
}

constexpr ListWindow kListWindows[] = {
    {"frmStudents", reloadThrough<RepopulatingList, &RepopulatingList::repopulate>, "tlstMonth"},
    {"frmMonth", reloadThrough<MonthList, &MonthList::reloadstudents>, "tlstMonth"},
    {"frmEvent", reloadThrough<EventList, &EventList::reloadevent>, "tlstEvent"},
    {"frmContracts", reloadThrough<RepopulatingList, &RepopulatingList::repopulate>,
     "tlstContracts"},
};

// Windows may close while others are called: each is held by a guarded pointer.
QList<QPointer<QWidget>> guarded(const QList<QWidget*>& windows)
{
    QList<QPointer<QWidget>> list;
    for (QWidget* w : windows)
        list << QPointer<QWidget>(w);
    return list;
}

void repaint(QWidget* window, const char* gridName)
{
    auto* grid = window->findChild<QWidget*>(QLatin1String(gridName));
    if (!grid)
        return;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(grid))
        area->viewport()->repaint();
    else
        grid->repaint();
}

} // namespace

void reloadwindow(QWidget* window)
{
    if (!window)
        return;
    const QString kind = WindowFactory::kindOf(window);
    for (const ListWindow& list : kListWindows) {
        if (kind == QLatin1String(list.kind)) {
            list.reload(window);
            repaint(window, list.grid);
            return;
        }
    }
}

void reloadmonths()
{
    for (const QPointer<QWidget>& w :
         guarded(WindowFactory::loadedOfKind(QStringLiteral("frmMonth")))) {
        if (w)
            reloadwindow(w);
    }
}

void reloadall()
{
    for (const QPointer<QWidget>& w : guarded(WindowFactory::loadedInOrder())) {
        if (w)
            reloadwindow(w);
    }
}

// Art refreshes are best effort: one window's failure must not stop the others.
void updateartall()
{
    WindowFactory::broadcastPastErrors<ArtListener>(lcErrors(), "the art broadcast",
                                                    [](ArtListener& w) { w.updateart(); });
}

void updateartfor(const QString& artKey, const QString& artName)
{
    WindowFactory::broadcastPastErrors<ArtDetailListener>(
        lcErrors(), "the art broadcast",
        [&](ArtDetailListener& w) { w.updateart(artKey, artName); });
}

void refilldojangcombo(QWidget* window)
{
    if (!window)
        return;
    const QString kind = WindowFactory::kindOf(window);
    if (kind != QLatin1String("frmStudents") && kind != QLatin1String("frmMonth") &&
        kind != QLatin1String("frmContracts"))
        return;
    if (auto* combo = window->findChild<QComboBox*>(QStringLiteral("cmbdojang")))
        DataLinks::filldojangcombo(combo);
}

void refilldojangsall()
{
    for (const QPointer<QWidget>& w : guarded(WindowFactory::loadedInOrder())) {
        if (w)
            refilldojangcombo(w);
    }
}

void reloadaccountsfor(const QString& accountKey)
{
    WindowFactory::broadcast<AccountListener>(
        [&](AccountListener& w) { w.reload_for(accountKey); });
}

void updateratingsall(const QString& memberKey, const QString& ratingText, qint32 colour)
{
    WindowFactory::broadcast<RatingListener>(
        [&](RatingListener& w) { w.update_my_rating(memberKey, ratingText, colour); });
}

void reloadeventsfor(const QString& eventKey)
{
    WindowFactory::broadcast<EventListener>([&](EventListener& w) { w.reload_for(eventKey); });
}

} // namespace Routines
