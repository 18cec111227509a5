// The stock library's commands that change what its rows stand for.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "platform/base/Error.h"
#include "platform/db/JetFormat.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/popupmenu/PopupMenu.h"
#include "stock/Stock.h"
#include "stock/StockCommands.h"
#include "stock/ui/LibraryCells.h"
#include "stock/ui/frmStockLibrary.h"

#include <QSet>
#include <vector>

using namespace LibraryCells;

namespace {

// An empty or null cell counts as false, so rows that never got the flag are treated as not having
// it.
bool isTrue(const QVariant& value)
{
    return value.isValid() && !value.isNull() && value.toBool();
}

// What a folder's child row stands for: a single item by its key, a family by its family key.
Stock::ItemGroup libraryGroup(const Grid& grid, int row)
{
    // On a family row the id is the folder's, so the family key is what tells one family from
    // another there.
    return {.itemKey = grid.text(row, kId), .family = grid.text(row, kFamily)};
}

// The question before a deletion; items still in stock are named, since their stock value stays
// in Inventory once they are gone.
QString deletionQuestion(const QList<Stock::HeldStock>& held)
{
    QString question =
        QStringLiteral("Are you sure you want to delete these items and/or categories?");
    // With nothing in stock the plain question is enough. Otherwise each held item adds a line
    // with its name, count and value, followed by the advice on writing the value off.
    if (held.isEmpty())
        return question;
    question += QStringLiteral("\n\nStill in stock:");
    for (const Stock::HeldStock& item : held)
        question +=
            QStringLiteral("\n    %1: %2 on hand, worth %3")
                .arg(item.name)
                .arg(item.count)
                .arg(Db::jetFormat(QVariant::fromValue(item.value), QStringLiteral("Currency"))
                         .toString());
    question += QStringLiteral("\n\nTheir stock value stays in the Inventory account after the "
                               "deletion. To write it off, set the stock level to 0 with Adjust "
                               "Stock Level first.");
    return question;
}

} // namespace

// Gathers what the selection stands for, asks, and changes the database before the grid. An error
// thrown by deletefromlibrary therefore leaves the rows in the list.
void frmStockLibrary::delete_selected()
{
    Grid& g = grid();
    if (g.selectedCount() == 0)
        return;
    // Rows are followed by their ids: a size stands for its family, so rows go as the walk runs.
    std::vector<int> selected;
    for (int i = 0; i < g.selectedCount(); ++i)
        selected.push_back(g.rowId(g.selectedRow(i)));
    QSet<int> gone; // ids of the rows to remove, each with everything under it
    // Climbs from the row to its folder, so a row also counts as gone when something above it has
    // been taken.
    const auto isGone = [&](int row) {
        for (int r = row; r >= 0; r = g.parentRow(r))
            if (gone.contains(g.rowId(r)))
                return true;
        return false;
    };
    std::vector<int> removeOrder;
    QList<Stock::ItemGroup> groups;
    QList<qint64> folders;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        int row = g.rowOfId(*it);
        // With two sizes of one family selected, the first marks the family and the second is
        // passed over here.
        if (row < 0 || isGone(row))
            continue;
        // A folder brings in its child rows as groups, so that their stock is named in the
        // question and they are deleted with it.
        if (g.rowDepth(row) == 0) {
            for (int c = 0; c < g.childCount(row); ++c)
                groups << libraryGroup(g, g.childRow(row, c));
            folders << g.value(row, kId).toLongLong();
        } else {
            // From a size the walk steps up to its family, which is then deleted as a whole.
            if (g.rowDepth(row) == 2)
                row = g.parentRow(row);
            groups << libraryGroup(g, row);
        }
        gone.insert(g.rowId(row));
        removeOrder.push_back(g.rowId(row));
    }
    // Nothing has been changed up to this point, so any answer but Ok leaves database and list as
    // they were.
    const Dialogs::Button answer = Dialogs::ask(
        {QStringLiteral("Confirm Deletion"), deletionQuestion(Stock::heldstock(groups)),
         Dialogs::Icon::Question, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
    if (answer != Dialogs::Ok)
        return;
    Stock::deletefromlibrary(groups, folders);
    // A row may already have left the grid together with its folder, so each id is looked up again
    // and a missing one passed over.
    for (const int id : removeOrder)
        if (const int row = g.rowOfId(id); row >= 0)
            g.removeRow(row);
}

// --- Enabling --------------------------------------------------------------------------------

void frmStockLibrary::enableitemcommands(PopupMenu& menu, const Grid& grid)
{
    const bool one = grid.selectedCount() == 1;
    // The row is -1 unless exactly one is selected; the tests below check one first, so the grid
    // is not read with -1.
    const int row = one ? grid.selectedRow(0) : -1;
    const auto enable = [&](const char* key, bool on) {
        // A menu without the entry is passed over, which lets the menu bar and the context menu
        // share this method.
        if (const int index = menu.indexOfKey(QString::fromLatin1(key)); index > 0)
            menu.setEnabled(index, on);
    };
    // The stock level can be adjusted only where the row is flagged as stock, so not for a fee.
    enable("adjuststock", one && isTrue(grid.value(row, QStringLiteral("isstock"))));
    // A family has the kind StockFamily and cannot be edited from here, although it can be
    // deleted.
    enable("edit", one && grid.text(row, QStringLiteral("is")) == QLatin1String("StockItem"));
    enable("delitem", one);
}

// --- In-place edits --------------------------------------------------------------------------

void frmStockLibrary::listCellEdited(int row, int column)
{
    // The other cells open for typing are the folder names, so an edit outside the quantity column
    // is taken as a rename.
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
    // The row text, the sort value and the other windows follow only after the new name has been
    // stored.
    if (!Stock::renamefolder(g.value(row, kId).toLongLong(), name))
        return;
    g.setRowText(row, name);
    // Folders are sorted by this copy of the name; left unchanged, it would keep the folder sorted
    // under its old name.
    g.setValue(row, QStringLiteral("name_sizeorder"), name);
    refillcategoriesall();
}

void frmStockLibrary::refillcategoriesall()
{
    WindowFactory::broadcast<CategoryListener>(
        [](CategoryListener& window) { window.refillcategories(); });
}

// Stores a typed count, or shows the database's count again when the input is blank, unreadable or
// not stored. A blank is dropped silently, unreadable text is explained here, and adjuststocklevel
// reports its own failures.
void frmStockLibrary::quantityEdited(int row)
{
    Grid& g = grid();
    // Closes the cell to typing again, whatever becomes of the edit.
    g.cell(row, kQty).style().edit.start = GridEditSettings::Never;
    const QString itemKey = g.text(row, kId);
    const QString typed = g.text(row, QStringLiteral("qty"));
    // No stock can be fewer than none.
    const TypedNumbers::NumberRule level = TypedNumbers::NumberRule::counted();
    const TypedNumbers::TypedNumber read = TypedNumbers::read(typed, level);
    if (read.readable && !read.blank) {
        if (adjuststocklevel(itemKey, read.value.toInt())) {
            // The number as read replaces the typed text.
            g.setValue(row, QStringLiteral("qty"), read.value);
            return;
        }
    } else if (!read.readable) {
        const QString place =
            QStringLiteral("The stock level of \"%1\"").arg(g.text(row, QStringLiteral("name")));
        Dialogs::inform(QStringLiteral("Stock Level"), TypedNumbers::refusalAt(place, typed, level),
                        Dialogs::Icon::Warning);
    }
    // What the database holds stands.
    g.setValue(row, QStringLiteral("qty"), DBCalls::stockavailable(itemKey));
}

// --- Stock adjustments -----------------------------------------------------------------------

bool frmStockLibrary::adjuststocklevel(const QString& itemKey, qint32 quantity)
{
    try {
        // A false result is reported as an unknown item and a thrown error with its own message.
        // Both end in false, which makes quantityEdited restore the old count.
        if (Stock::adjuststock(itemKey, quantity))
            return true;
        Dialogs::inform(QStringLiteral("Internal Error"), QStringLiteral("No such item!"),
                        Dialogs::Icon::Critical);
    } catch (const talvora::Error& e) {
        Dialogs::inform(QStringLiteral("Update Error"), e.message(), Dialogs::Icon::Critical);
    }
    return false;
}

// --- Opening rows ----------------------------------------------------------------------------

void frmStockLibrary::listDoubleClicked(int row)
{
    Grid& g = grid();
    // Folders and clicks beside the rows open nothing here.
    if (row < 0 || g.rowDepth(row) == 0)
        return;
    const QString kind = g.text(row, QStringLiteral("is"));
    // A family is opened by its family key, because its id is that of the folder.
    if (kind == QLatin1String("StockFamily")) {
        Routines::openstockitem(g.text(row, kFamily), QString());
    } else if (kind == QLatin1String("StockItem")) {
        // Stock and fees share the kind StockItem; the stock flag decides which editor opens.
        if (isTrue(g.value(row, QStringLiteral("isstock"))))
            Routines::openstockitem(g.text(row, kId), QString());
        else
            Routines::openfee(g.text(row, kId), this, QString());
    } else {
        // Rows of any other kind open or close instead.
        g.setExpanded(row, !g.isExpanded(row));
    }
}
