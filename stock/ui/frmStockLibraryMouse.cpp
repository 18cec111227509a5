// The stock library's mouse: the right-click menus (the members waiting for an item over its
// orders, else the item commands), the drag pointers, and items moved to another folder by a
// drag within the list.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/ui/cDrag.h"
#include "menus/ui/menusCommands.h"
#include "menus/ui/menusContext.h"
#include "platform/base/Error.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "stock/StockCommands.h"
#include "stock/StockLog.h"
#include "stock/ui/LibraryCells.h"
#include "stock/ui/frmStockLibrary.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <vector>

using namespace LibraryCells;

namespace {

// An invalid date gives empty text, so a menu entry without a date begins with the dash.
QString dateText(const QDateTime& date)
{
    return date.isValid() ? Db::jetFormat(date.date(), QStringLiteral("Short Date")).toString()
                          : QString();
}

} // namespace

void frmStockLibrary::wireMouse()
{
    // Both filters lead to eventFilter: key presses are looked for on the list itself, resizes on
    // its viewport.
    list()->installEventFilter(this);
    // The item column takes what the others leave whenever the list's width changes.
    list()->viewport()->installEventFilter(this);
    // After the frame's own handlers, which take drags between windows.
    connect(list(), &GridView::dragStarting, this, [](QDrag* drag, Qt::DropActions*) {
        drag->setDragCursor(IconTheme::pixmap(QStringLiteral("give"), 32), Qt::CopyAction);
        drag->setDragCursor(IconTheme::pixmap(QStringLiteral("crate"), 32), Qt::MoveAction);
    });
    connect(list(), &GridView::dragOver, this,
            [this](const QMimeData*, Qt::DropAction* effect, Qt::MouseButtons,
                   Qt::KeyboardModifiers, double x, double y, GridView::DragPhase) {
                // Only this list's own rows are taken: they move to another folder.
                *effect = Qt::IgnoreAction;
                // Drags from elsewhere keep the IgnoreAction set above and are refused.
                if (DragSource::current() != list())
                    return;
                // A negative result means no row under the pointer; the highlight then goes and
                // the drop stays refused.
                if (drag().finditem(x, y) >= 0) {
                    grid().setDropHighlight(Grid::HighlightDropRow);
                    *effect = Qt::MoveAction;
                } else {
                    grid().setDropHighlight(Grid::NoDropHighlight);
                }
            });
}

bool frmStockLibrary::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is not consumed: after the column is fitted, the event still goes on to the
    // viewport.
    if (watched == list()->viewport() && event->type() == QEvent::Resize)
        EventGuard::runLogged(lcStock(), QStringLiteral("fitting the item column"),
                              [this] { fitNameColumn(); });
    if (watched == list() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With Shift, Ctrl or Alt held the key is not a deletion and passes on to the list.
        const bool plain =
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
            EventGuard::run(lcStock(), [this] { delete_selected(); });
            // Returning true keeps the key from the list, also when the user cancels the deletion.
            return true;
        }
    }
    // The frame watches the list only for member photos, which this list has none of.
    if (watched == list() || watched == list()->viewport())
        return QWidget::eventFilter(watched, event);
    return MainListFrame::eventFilter(watched, event);
}

void frmStockLibrary::listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x,
                                    double y)
{
    if (buttons != Qt::RightButton)
        return;
    Grid& g = grid();
    const GridHit hit = list()->hitTest(x, y);
    // A click on the header counts as a click on no row: it clears the selection and brings up the
    // item menu with its row commands disabled.
    const int row = hit.code == GridHit::Header ? -1 : hit.row;
    // The clicked row becomes the whole selection before any menu is shown, because
    // enableitemcommands judges by the selection.
    g.clearSelection();
    if (row >= 0) {
        g.setRowSelected(row, true);
        g.setCurrentRow(row);
    }
    const QPoint at(Twips::toPixels(x), Twips::toPixels(y));
    // The orders menu needs a single item with a count above 0. A family shows the sum for its
    // sizes, while pop_outstanding asks for one item key, so a family gets the item commands.
    if (row >= 0 && hit.column >= kOrders && g.value(row, QStringLiteral("orders")).toInt() > 0 &&
        g.text(row, kIs) == QLatin1String("StockItem")) {
        pop_outstanding(g.text(row, kId));
        if (const int chosen = PopupMenuView::show(m_pop, list(), at); chosen > 0)
            show_outstanding(chosen);
        // Both menus share m_pop, and pop_outstanding emptied it, so the item menu is put back
        // after the choice has been handled.
        m_pop.restore(QStringLiteral("itemmenu"));
        return;
    }
    // Set up first and enabled second, since enabling looks the entries up by key in the finished
    // menu.
    menus::setupItemMenu(m_pop, this);
    enableitemcommands(m_pop, g);
    if (const int chosen = PopupMenuView::show(m_pop, list(), at); chosen > 0)
        menus::doItemMenu(chosen, m_pop, &g, this);
}

// Rebuilds m_pop with a disabled heading and one entry per member, whose key show_outstanding
// later reads.
void frmStockLibrary::pop_outstanding(const QString& itemKey)
{
    m_pop.clear();
    m_pop.addItem(QStringLiteral("-Outstanding Orders"), {}, 0, 0, -1, false, false);
    const auto orders = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [pop-orders] where [item type]=?"), {itemKey});
    QString lastMember;
    for (; !orders->eof(); orders->moveNext()) {
        const QString member = orders->textOr(QStringLiteral("k"), {});
        // Compares with the member just before, so a member's orders have to come together: A, A,
        // B gives two entries, but A, B, A would give three. The entry shows the date and quantity
        // of the first order in such a run.
        if (member == lastMember)
            continue;
        lastMember = member;
        const qint64 qty = orders->longValue(QStringLiteral("qty"));
        QString caption = dateText(orders->dateValue(QStringLiteral("Order Date"))) +
                          QStringLiteral(" - ") +
                          orders->textOr(QStringLiteral("Given Names"), {}) + QLatin1Char(' ') +
                          orders->textOr(QStringLiteral("Surname"), {});
        // A quantity of 1 is left out; 3 adds "  x 3".
        if (qty > 1)
            caption += QStringLiteral("  x ") + QString::number(qty);
        // The key joins member and order date with a bar, and show_outstanding uses the part
        // before the bar.
        m_pop.addLiteralItem(caption, {}, 0, 0, -1, false, true,
                             member + QLatin1Char('|') +
                                 orders->textOr(QStringLiteral("Order Date"), {}));
    }
    // A count below 2 means that nothing was added after the heading.
    if (m_pop.count() < 2)
        m_pop.addItem(QStringLiteral("No Outstanding Orders"), {}, 0, 0, -1, false, false);
}

void frmStockLibrary::show_outstanding(int index)
{
    // From a key such as "M12|date" this takes "M12". Entries without a key give empty text and
    // open nothing.
    const QString member = m_pop.keyOfIndex(index).section(QLatin1Char('|'), 0, 0);
    if (!member.isEmpty())
        Routines::openpayment(member, nullptr, -1, nullptr, QString());
}

// --- Moving items between folders ------------------------------------------------------------

int frmStockLibrary::folderOf(int row) const
{
    const Grid& g = grid();
    // Climbs until depth 0, so a folder gives itself, a size its family's folder, and a negative
    // row stays negative.
    while (row >= 0 && g.rowDepth(row) > 0)
        row = g.parentRow(row);
    return row;
}

void frmStockLibrary::listDropped(const QMimeData*, Qt::DropAction, Qt::MouseButtons,
                                  Qt::KeyboardModifiers, double x, double y)
{
    // The drop checks the source itself and does not rely on what dragOver answered.
    if (DragSource::current() != list())
        return;
    const int target = drag().finditem(x, y);
    if (target < 0)
        return;
    // A drop on an item or size counts as a drop on the folder that holds it.
    moveSelectedTo(folderOf(target));
}

void frmStockLibrary::moveSelectedTo(int folderRow)
{
    Grid& g = grid();
    if (folderRow < 0)
        return;
    const QVariant folderId = g.value(folderRow, kId);
    // Moving rows changes row numbers, so the target and the moved rows are kept by id and looked
    // up again at each use.
    const int folderRowId = g.rowId(folderRow);
    // A size stands for its family; each group moves once.
    std::vector<int> moving;
    for (int i = 0; i < g.selectedCount(); ++i) {
        int row = g.selectedRow(i);
        // Selected folders are left where they are, since folders do not nest.
        if (g.rowDepth(row) == 0)
            continue;
        if (g.rowDepth(row) == 2)
            row = g.parentRow(row);
        // Groups already lying in the target folder need no move.
        if (g.parentRow(row) == folderRow)
            continue;
        const int id = g.rowId(row);
        // Two selected sizes of one family lead to the same family row, which must be listed once.
        if (std::find(moving.begin(), moving.end(), id) == moving.end())
            moving.push_back(id);
    }
    if (moving.empty())
        return;

    QList<Stock::ItemGroup> groups;
    for (const int id : moving) {
        const int row = g.rowOfId(id);
        groups.append({.itemKey = g.text(row, kId), .family = g.text(row, kFamily)});
    }
    try {
        // The database moves first; if it fails, the user is told and the grid still shows the old
        // folders.
        Stock::movetofolder(groups, folderId.toLongLong());
    } catch (const talvora::Error& e) {
        Dialogs::inform(QStringLiteral("Items Not Moved"), e.message(), Dialogs::Icon::Critical);
        return;
    }
    // The tree keys need no rewriting here, because neither an item's id nor a family's key
    // depends on the folder.
    for (const int id : moving) {
        const int row = g.rowOfId(id);
        g.moveRow(row, g.rowOfId(folderRowId));
        // A family is found by its folder and name: it now lies in the target folder.
        if (g.text(g.rowOfId(id), kIs) == QLatin1String("StockFamily"))
            g.setValue(g.rowOfId(id), kId, folderId);
    }
    // Cached sizes may belong to a family under its old folder, so they are dropped and read anew.
    m_sizes.clear();
}
