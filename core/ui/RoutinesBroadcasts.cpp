#include "core/ui/RoutinesBroadcasts.h"

#include "core/ui/CallByName.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/FormCalls.h"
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
    const char* reload;
    const char* grid;
};

constexpr ListWindow kListWindows[] = {
    {"frmStudents", "repopulate", "tlstMonth"},
    {"frmMonth", "reloadstudents", "tlstMonth"},
    {"frmEvent", "reloadevent", "tlstEvent"},
    {"frmContracts", "repopulate", "tlstContracts"},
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

void callEachOfKind(const QString& kind, const char* method, const QVariantList& args)
{
    for (const QPointer<QWidget>& w : guarded(WindowFactory::loadedOfKind(kind))) {
        if (w)
            FormCalls::call(w, method, args);
    }
}

void updateartEverywhere(const QVariantList& args)
{
    for (const QPointer<QWidget>& w : guarded(WindowFactory::loadedInOrder())) {
        if (!w)
            continue;
        try {
            CallByName::call(w, "updateart", args);
        } catch (...) {
            // Art refreshes are best effort: one window's failure must not stop the others.
        }
    }
}

} // namespace

void reloadwindow(QWidget* window)
{
    if (!window)
        return;
    const QString kind = WindowFactory::kindOf(window);
    for (const ListWindow& list : kListWindows) {
        if (kind == QLatin1String(list.kind)) {
            FormCalls::call(window, list.reload);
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

void updateartall()
{
    updateartEverywhere({});
}

void updateartfor(const QString& artKey, const QString& artName)
{
    updateartEverywhere({artKey, artName});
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
    callEachOfKind(QStringLiteral("frmAccount"), "reload_for", {accountKey});
}

void updateratingsall(const QString& memberKey, const QString& ratingText, qint32 colour)
{
    callEachOfKind(QStringLiteral("frmStudents"), "update_my_rating",
                   {memberKey, ratingText, colour});
}

void reloadeventsfor(const QString& eventKey)
{
    callEachOfKind(QStringLiteral("frmEvent"), "reload_for", {eventKey});
}

} // namespace Routines
