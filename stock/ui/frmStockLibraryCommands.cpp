// The stock library's commands that change what its rows stand for.
#include "billing/Financials.h"
#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/popupmenu/PopupMenu.h"
#include "stock/Stock.h"
#include "stock/StockLog.h"
#include "stock/ui/frmStockLibrary.h"
#include "stock/ui/LibraryCells.h"

#include <QSet>
#include <vector>

using namespace LibraryCells;

namespace {


bool isTrue(const QVariant& value)
{
    return value.isValid() && !value.isNull() && value.toBool();
}

// Stamps the items a folder's child row stands for: a single item by its key, a family by its
// family key.
void stampGroup(Db::Connection& conn, const Grid& grid, int row)
{
    const QString family = grid.text(row, kFamily);
    if (family.isEmpty())
        conn.execute(QStringLiteral("update [item types] set deleted=now() where k=?"),
                     {grid.text(row, kId)});
    else
        conn.execute(QStringLiteral("update [item types] set deleted=now() where family=? and "
                                    "deleted is null"),
                     {family});
}

} // namespace

void frmStockLibrary::delete_selected()
{
    Grid& g = grid();
    if (g.selectedCount() == 0)
        return;
    const Dialogs::Button answer = Dialogs::ask(
        {QStringLiteral("Confirm Deletion"),
         QStringLiteral("Are you sure you want to delete these items and/or categories?"),
         Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
    if (answer != Dialogs::Ok)
        return;

    // Rows are followed by their ids: a size stands for its family, so rows go as the walk runs.
    std::vector<int> selected;
    for (int i = 0; i < g.selectedCount(); ++i)
        selected.push_back(g.rowId(g.selectedRow(i)));
    QSet<int> gone; // ids of the rows to remove, each with everything under it
    const auto isGone = [&](int row) {
        for (int r = row; r >= 0; r = g.parentRow(r))
            if (gone.contains(g.rowId(r)))
                return true;
        return false;
    };
    std::vector<int> removeOrder;

    Db::Connection& conn = DBCalls::gConn();
    try {
        Db::Transaction tx(conn);
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            int row = g.rowOfId(*it);
            if (row < 0 || isGone(row))
                continue;
            if (g.rowDepth(row) == 0) {
                for (int c = 0; c < g.childCount(row); ++c)
                    stampGroup(conn, g, g.childRow(row, c));
                conn.execute(QStringLiteral("delete from [item categories] where id=?"),
                             {g.value(row, kId).toLongLong()});
            } else {
                if (g.rowDepth(row) == 2)
                    row = g.parentRow(row);
                stampGroup(conn, g, row);
            }
            gone.insert(g.rowId(row));
            removeOrder.push_back(g.rowId(row));
        }
        tx.commit();
    } catch (const talvora::Error& e) {
        throw talvora::Error(QStringLiteral("The items and folders could not be deleted, and "
                                            "nothing was changed.\n\n") +
                             e.message());
    }
    for (const int id : removeOrder)
        if (const int row = g.rowOfId(id); row >= 0)
            g.removeRow(row);
}

// --- Enabling --------------------------------------------------------------------------------

void frmStockLibrary::enableitemcommands(PopupMenu& menu, const Grid& grid)
{
    const bool one = grid.selectedCount() == 1;
    const int row = one ? grid.selectedRow(0) : -1;
    const auto enable = [&](const char* key, bool on) {
        if (const int index = menu.indexOfKey(QString::fromLatin1(key)); index > 0)
            menu.setEnabled(index, on);
    };
    enable("adjuststock", one && isTrue(grid.value(row, QStringLiteral("isstock"))));
    enable("edit", one && grid.text(row, QStringLiteral("is")) == QLatin1String("StockItem"));
    enable("delitem", one);
}

// --- In-place edits --------------------------------------------------------------------------

void frmStockLibrary::listCellEdited(int row, int column)
{
    if (column == kQty)
        quantityEdited(row);
    else
        renameFolder(row);
}

void frmStockLibrary::renameFolder(int row)
{
    Grid& g = grid();
    // Items are named in their editor; only folders are renamed here.
    if (g.rowDepth(row) != 0)
        return;
    const QString name = g.text(row, kNameKey);
    const QVariant id = g.value(row, kId);
    Db::Connection& conn = DBCalls::gConn();
    const QVariant stored = conn.scalarNative(
        QStringLiteral("select name from [item categories] where id=?"), {id.toLongLong()});
    if (stored.isValid() && stored.toString() == name)
        return;
    conn.execute(QStringLiteral("update [item categories] set name=? where id=?"),
                 {name, id.toLongLong()});
    g.setRowText(row, name);
    g.setValue(row, QStringLiteral("name_sizeorder"), name);
    refillcategoriesall();
}

void frmStockLibrary::refillcategoriesall()
{
    WindowFactory::broadcast<CategoryListener>(
        [](CategoryListener& window) { window.refillcategories(); });
}

void frmStockLibrary::quantityEdited(int row)
{
    Grid& g = grid();
    g.cell(row, kQty).style().edit.start = GridEditSettings::Never;
    const QString itemKey = g.text(row, kId);
    bool whole = false;
    const int quantity = g.text(row, QStringLiteral("qty")).trimmed().toInt(&whole);
    if (whole && adjuststocklevel(itemKey, quantity))
        return;
    // What the database holds stands.
    g.setValue(row, QStringLiteral("qty"), DBCalls::stockavailable(itemKey));
}

// --- Stock adjustments -----------------------------------------------------------------------

bool frmStockLibrary::adjuststocklevel(const QString& itemKey, qint32 quantity)
{
    Db::Connection& conn = DBCalls::gConn();
    const auto stock = conn.openRecordset(
        QStringLiteral("select * from [stock - available] where k=?"), {itemKey});
    if (stock->eof()) {
        Dialogs::inform(QStringLiteral("Internal Error"), QStringLiteral("No such item!"),
                        Dialogs::Icon::Critical);
        return false;
    }
    const qint64 current =
        stock->isNull(QStringLiteral("avail")) ? 0 : stock->longValue(QStringLiteral("avail"));
    if (current == quantity)
        return true;
    const qint64 difference = quantity - current;

    Billing::cLedgerBlock ledger;
    QString failure = QStringLiteral("Could not record adjustment");
    try {
        Db::Transaction tx(conn);
        const QString order = DBCalls::insertkeyed(
            QStringLiteral("insert into [purch order] (db, [membership number], [order date], "
                           "[ordered from], closed) values (?,?,Date(),'Adjustment',True)"),
            {DBCalls::gDB(), Routines::gUser()}, QStringLiteral("[purch order]"), false);
        if (order.isEmpty())
            throw talvora::Error(failure);
        failure = QStringLiteral("Could not record adjustment item");
        const QString line = DBCalls::insertkeyed(
            QStringLiteral("insert into [PO - Items] (db, [order], [item type], [count], buy, "
                           "[supply date]) values (?,?,?,?,0,date())"),
            {DBCalls::gDB(), order, itemKey, difference}, QStringLiteral("[PO - Items]"), false);
        if (line.isEmpty())
            throw talvora::Error(failure);
        const auto& accounts = Financials::gSysAccounts();
        ledger.addLedger(accounts[Financials::StockAdjustments], accounts[Financials::StockOnHand],
                         Stock::getdefaultbuy(itemKey) * difference, Clock::now(),
                         QStringLiteral("Stock Level Adjustment"));
        ledger.post();
        tx.commit();
    } catch (const talvora::Error& e) {
        qCWarning(lcStock).noquote()
            << "stock adjustment of" << itemKey << "not stored:" << e.message();
        Dialogs::inform(QStringLiteral("Update Error"), failure, Dialogs::Icon::Critical);
        return false;
    }
    ledger.reloadaccounts();
    return true;
}

// --- Opening rows ----------------------------------------------------------------------------

void frmStockLibrary::listDoubleClicked(int row)
{
    Grid& g = grid();
    if (row < 0 || g.rowDepth(row) == 0)
        return;
    const QString kind = g.text(row, QStringLiteral("is"));
    if (kind == QLatin1String("StockFamily")) {
        Routines::openstockitem(g.text(row, kFamily), QString());
    } else if (kind == QLatin1String("StockItem")) {
        if (isTrue(g.value(row, QStringLiteral("isstock"))))
            Routines::openstockitem(g.text(row, kId), QString());
        else
            Routines::openfee(g.text(row, kId), this, QString());
    } else {
        g.setExpanded(row, !g.isExpanded(row));
    }
}
