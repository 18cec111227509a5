/*
 * Turns double-clicks, refills and drops on the supplier windows' order lists into work for
 * purchase order windows. Opening and dropping both resolve their row through po_orderrow, so an
 * item line acts for the order above it. A drop asks its question first and is then passed on to
 * an order window, so no line is written here. Rows are told apart by the text in their "is"
 * column and identified by "k".
 */
#include "stock/ui/PurchaseOrderListEvents.h"

#include "core/Dialogs.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/ExpandedList.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "stock/StockCommands.h"
#include "stock/ui/PurchaseOrderList.h"

namespace Stock {
namespace {

const QString kDropTitle = QStringLiteral("New Purchase Order?");

bool askDrop(const QString& text)
{
    return Dialogs::ask({kDropTitle, text, Dialogs::Icon::Question, Dialogs::Yes | Dialogs::No}) ==
           Dialogs::Yes;
}

} // namespace

void po_reopen(Grid& list, ExpandedList& expanded, int currentRow, const QString& keyColumn)
{
    // An order's lines are read when it is opened, so they are read before it opens again.
    for (int i = 0; i < list.topRowCount(); ++i) {
        // Asked again on each pass, because the lines just read under one order can push the rows
        // of later orders down.
        const int row = list.topRow(i);
        if (expanded.lookup(list.text(row, keyColumn)))
            poitems_expand(list, row);
    }
    expanded.resetListState(list, currentRow, keyColumn);
}

int po_orderrow(const Grid& list, int row)
{
    if (row < 0)
        return -1;
    if (list.text(row, QStringLiteral("is")) == QLatin1String("PURCHORDER"))
        return row;
    // A top row has no parent to ask for. With an order at row 4 and its lines at rows 5 and 6,
    // row 5 gives 4; only the direct parent is tried, so anything deeper gives -1.
    if (list.rowDepth(row) > 0) {
        const int parent = list.parentRow(row);
        if (list.text(parent, QStringLiteral("is")) == QLatin1String("PURCHORDER"))
            return parent;
    }
    return -1;
}

void po_open(const Grid& list, int row)
{
    const int order = po_orderrow(list, row);
    if (order >= 0)
        Routines::openpurchaseorder(list.text(order, QStringLiteral("k")), QString(), nullptr);
}

Grid* po_droppedstock(QObject* source)
{
    Grid* from = GridView::gridOf(source);
    if (!from || from->selectedCount() < 1)
        return nullptr;
    return from->text(from->selectedRow(0), QStringLiteral("is")) == QLatin1String("StockItem")
               ? from
               : nullptr;
}

bool po_fromlibrary(QObject* source)
{
    return GridView::gridOf(source) && WindowKinds::isOn(source, StockLibraryKind);
}

void po_droponorder(const Grid& list, int row, QObject* source)
{
    const int order = po_orderrow(list, row);
    Grid* from = po_droppedstock(source);
    if (order < 0 || !from)
        return;
    const QString key = list.text(order, QStringLiteral("k"));
    // Tested before the question, so that a refused order ends the drop without any dialog.
    if (!orderopenforlines(key))
        return;
    const QString number = list.text(order, QStringLiteral("id"));
    const int count = from->selectedCount();
    const QString text =
        count == 1
            ? QStringLiteral("Add this item to Purchase Order %1 ?").arg(number)
            : QStringLiteral("Add these %1 items to Purchase Order %2 ?").arg(count).arg(number);
    if (!askDrop(text))
        return;
    // An open window of the order only comes forward, so the items are handed to it here.
    Routines::openpurchaseorder(key, QString(), nullptr);
    // The opener got no drag source above, so the items are added once, here, whether the window
    // is new or was already open. If no window is found under the order's key, nothing is added.
    if (QWidget* window = WindowFactory::findByReuseKey(PurchaseOrderKind, key))
        if (PurchaseOrderWindow* opened = WindowFactory::offerOf(PurchaseOrderKind, window))
            opened->addDropItems(source);
}

void po_dropnew(const QString& question, const QString& supplierKey, QObject* source)
{
    if (askDrop(question))
        Routines::openpurchaseorder(QString(), supplierKey, source);
}

} // namespace Stock
