// The report library's mouse: the report commands on a right click, and rows moved to another
// folder by a drag within the list.
#include "core/DBCalls.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/cDrag.h"
#include "menus/ui/menusCommands.h"
#include "menus/ui/menusContext.h"
#include "platform/base/Twips.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "reports/ReportLibrary.h"
#include "reports/ui/frmReports.h"

#include <QDrag>
#include <QMimeData>

namespace {

const QString kLibraryKey = QStringLiteral("k");
const QString kLibraryIs = QStringLiteral("is");

bool isLibraryFolder(const Grid& grid, int row)
{
    return row >= 0 && grid.text(row, kLibraryIs) == QLatin1String("folder");
}

// Whether row is ancestor itself or lies below it.
bool isSameOrBelowRow(const Grid& grid, int row, int ancestor)
{
    for (; row >= 0; row = grid.parentRow(row)) {
        if (row == ancestor)
            return true;
    }
    return false;
}

} // namespace

void frmReports::wireDrag()
{
    // After the frame's own handlers, which take drags between windows.
    connect(list(), &GridView::dragStarting, this, [](QDrag* drag, Qt::DropActions*) {
        drag->setDragCursor(IconTheme::pixmap(QStringLiteral("printer"), 32), Qt::MoveAction);
    });
    connect(list(), &GridView::dragOver, this,
            [this](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons,
                   Qt::KeyboardModifiers, double, double, GridView::DragPhase) {
                // Only this list's own rows are taken: they move to another folder.
                *effect = DragSource::current() == list() ? Qt::MoveAction : Qt::IgnoreAction;
            });
}

void frmReports::listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x, double y)
{
    // The drag handler has already selected the row under the pointer.
    if (buttons != Qt::RightButton)
        return;
    menus::setupReportEditMenu(m_pop, this);
    enablereportcommands(m_pop, grid());
    const QPoint at(Twips::toPixels(x), Twips::toPixels(y));
    if (const int chosen = PopupMenuView::show(m_pop, list(), at); chosen > 0)
        menus::doReportEditMenu(chosen, m_pop, &grid());
}

void frmReports::listDropped(const QMimeData*, Qt::DropAction, Qt::MouseButtons,
                             Qt::KeyboardModifiers, double x, double y)
{
    if (DragSource::current() != list())
        return;
    moveSelectedTo(drag().finditem(x, y));
}

void frmReports::moveSelectedTo(int targetRow)
{
    Grid& g = grid();
    const int folderRow =
        targetRow < 0 || isLibraryFolder(g, targetRow) ? targetRow : g.parentRow(targetRow);
    const int folderId = folderRow < 0 ? 0 : g.rowId(folderRow);
    const QString folderKey = folderRow < 0 ? QString() : g.text(folderRow, kLibraryKey);

    QList<int> selectedIds;
    for (int i = 0; i < g.selectedCount(); ++i)
        selectedIds << g.rowId(g.selectedRow(i));
    if (selectedIds.isEmpty())
        return;
    GridRedrawOff redrawOff(g);
    g.clearSelection();
    QList<int> moved;
    auto reselect = [&g, &selectedIds] {
        for (const int id : selectedIds)
            g.setRowSelected(g.rowOfId(id), true);
    };
    try {
        Db::Transaction transaction(DBCalls::gConn());
        for (const int id : selectedIds) {
            const int row = g.rowOfId(id);
            const QString key = g.text(row, kLibraryKey);
            if (!isLibraryFolder(g, row)) {
                ReportLibrary::moveReport(key, g.rowText(row), folderKey);
                moved << id;
            } else if (!isSameOrBelowRow(g, folderRow, row) &&
                       ReportLibrary::moveFolder(key, g.rowText(row), folderKey)) {
                moved << id;
            }
        }
        transaction.commit();
    } catch (const Db::RecordGoneError&) {
        // Nothing moved, and the row gone since is taken off the list.
        refill_reports();
        throw;
    } catch (...) {
        // Nothing moved.
        reselect();
        throw;
    }
    for (const int id : moved)
        g.moveRow(g.rowOfId(id), folderId == 0 ? -1 : g.rowOfId(folderId));
    reselect();
}
