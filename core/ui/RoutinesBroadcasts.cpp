/*
 * Passes a change on to the loaded windows in two ways. The reload and combo functions walk a
 * guarded list themselves and test by cast what each window offers. The art, account, rating,
 * grade and event functions wrap their arguments in a lambda and leave the walk to WindowFactory.
 * The loops here catch nothing, so a refill that throws leaves the windows after it as they were.
 */
#include "core/ui/RoutinesBroadcasts.h"

#include "core/Log.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/ListWindows.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/grid/ui/GridView.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QPointer>
#include <QWidget>

namespace Routines {
namespace {

// Windows may close while others are called: each is held by a guarded pointer.
QList<QPointer<QWidget>> guarded(const QList<QWidget*>& windows)
{
    // All pointers are taken before the first call: a window destroyed by an earlier refill then
    // reads as null and is skipped, and one opened meanwhile is not visited.
    QList<QPointer<QWidget>> list;
    for (QWidget* w : windows)
        list << QPointer<QWidget>(w);
    return list;
}

// The main lists' own refill: the member browser and the contracts repopulate, the month
// reads its members again, the grading events their event.
void reloadList(QWidget* window)
{
    // The first match wins: a window offering both RepopulatingList and MonthList gets
    // repopulate() alone.
    if (auto* list = qobject_cast<RepopulatingList*>(window))
        list->repopulate();
    else if (auto* month = qobject_cast<MonthList*>(window))
        month->reloadstudents();
    else if (auto* events = qobject_cast<EventList*>(window))
        events->reloadevent();
}

void repaint(QWidget* window)
{
    auto* list = qobject_cast<MainList*>(window);
    QWidget* view = list ? list->listView() : nullptr;
    if (!view)
        return;
    // A scroll area draws its rows on its viewport, so repainting the area itself would leave them
    // stale. repaint() draws at once, without waiting for the event loop.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view))
        area->viewport()->repaint();
    else
        view->repaint();
}

} // namespace

void reloadwindow(QWidget* window)
{
    // The null test comes first because traitsOf is asked about the window itself.
    if (!window || !WindowKinds::traitsOf(window).mainList)
        return;
    reloadList(window);
    repaint(window);
}

void reloadmonths()
{
    for (const QPointer<QWidget>& w : guarded(WindowFactory::loadedOfKind(MonthKind))) {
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
    // The cast gives null for a null window as well as for one without the interface; both are
    // passed over.
    if (auto* list = qobject_cast<LocationComboList*>(window))
        DataLinks::filldojangcombo(list->locationCombo());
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

void updateratingsall(const QString& memberKey, const QString& artKey, const QString& ratingText,
                      qint32 colour)
{
    WindowFactory::broadcast<RatingListener>(
        [&](RatingListener& w) { w.update_my_rating(memberKey, artKey, ratingText, colour); });
}

void updategradesall(const QStringList& memberKeys)
{
    // With no member changed, no window is called.
    if (memberKeys.isEmpty())
        return;
    WindowFactory::broadcast<GradeListener>([&](GradeListener& w) { w.updategrades(memberKeys); });
}

void reloadeventsfor(const QString& eventKey)
{
    WindowFactory::broadcast<EventListener>([&](EventListener& w) { w.reload_for(eventKey); });
}

} // namespace Routines
