/*
 * Builds and serves the lesson menu of the month grid. setupClassMenu prepares two item sets in
 * one PopupMenu and stores each under a name; doClassMenu acts on the key of the clicked item,
 * whichever set it came from.
 */
#include "menus/ui/menusClass.h"

#include "core/ui/ListWindows.h"
#include "core/ui/MenuTargets.h"
#include "core/ui/ModalDialog.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "menus/ui/menusItems.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QDialog>

namespace menus {

void setupClassMenu(PopupMenu& pop, QObject* window)
{
    startMenu(pop, window);
    addCommand(pop, QStringLiteral("&Cancel this Class..."), 0, QStringLiteral("delete"),
               QStringLiteral("cancel"), WindowFactory::has(CancelClassKind));
    // store keeps the items built so far under this name; clear then empties the working menu so
    // that the second set does not start with the cancel item.
    pop.store(QStringLiteral("running"));
    pop.clear();
    addItem(pop, QStringLiteral("&Run this Class"), 0, QStringLiteral("attend"),
            QStringLiteral("run"));
    pop.store(QStringLiteral("cancelled"));
}

void doClassMenu(int index, PopupMenu& pop, Grid& grid, int column, const QString& lessonKey,
                 const QDate& lessonDate, const QString& title)
{
    const QString key = chosenKey(pop, index);
    const GridView* view = GridView::viewOf(grid);
    QWidget* month = view ? view->window() : nullptr;
    if (key == QLatin1String("cancel")) {
        ModalDialog::run(CancelClassKind, month, [&](CancelClassDialog& dialog) {
            dialog.setup(month, title, column, lessonKey, lessonDate);
        });
    } else if (key == QLatin1String("run")) {
        // Running the class again goes straight to the month window, with no dialog.
        WindowFactory::ifOffered<ClassRunning>(
            month, [&](ClassRunning& running) { running.uncancelclass(column, lessonKey); });
    }
}

} // namespace menus
