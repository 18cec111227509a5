// The Stock Items tab of the supplier editor: the supplier's catalogue as a tree of folders,
// families and sizes, its prices and codes edited in place, rows removed with Delete or
// Backspace, and stock items or whole families dropped in from the item library.
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/TypedCells.h"
#include "core/TypedNumbers.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/TypedCellEditors.h"
#include "core/ui/WindowFactory.h"
#include "lists/IconTheme.h"
#include "lists/ui/DeleteKey.h"
#include "lists/ui/ListCode.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ListNotice.h"
#include "platform/grid/ui/GridView.h"
#include "stock/StockCommands.h"
#include "stock/StockLog.h"
#include "stock/ui/frmSupplier.h"

#include <QSet>

namespace {

// Keys under which values are kept on the grid's rows. Some belong to visible columns; others,
// such as the tree key, have no column here and are read back by code.
const QString kCatalogueId = QStringLiteral("id");
const QString kCatalogueIs = QStringLiteral("is");
const QString kCatalogueName = QStringLiteral("name");
// The text rows are sorted by, kept apart from the shown name. Folders and families store their
// plain name in it.
const QString kCatalogueSort = QStringLiteral("name_sizeorder");
const QString kCatalogueExtk = QStringLiteral("extk");
const QString kCatalogueChildren = QStringLiteral("children");
const QString kCatalogueTreeKey = QStringLiteral("treekey");
const QString kCatalogueStockItem = QStringLiteral("StockItem");

// Sorting is set per level, so this is called for the folders, for the rows inside each folder and
// for the sizes inside each family.
void catalogueSortByName(GridLevel& level)
{
    level.clearSortKeys();
    level.setSortKey(0, kCatalogueSort);
    level.setSorting(GridLevel::SortingOn);
}

// Folder and family rows show no price or code to edit.
void catalogueLockCells(Grid& grid, int row)
{
    // Set on the single cell, since the column as a whole is made editable in items_init().
    for (const int column : {int(frmSupplier::kItemPrice), int(frmSupplier::kItemCode)})
        grid.cell(row, column).style().edit.start = GridEditSettings::Never;
}

// The cost a catalogue row is bought at, read as money; rows named by their item.
TypedCells::Column catalogueCost()
{
    // Shared by the editor watcher and catalogueCostTyped(), so typing and storing follow the same
    // rule for what counts as an amount.
    return {QStringLiteral("price"), QStringLiteral("Default Cost"),
            TypedNumbers::NumberRule::money(), kCatalogueName};
}

// Used for groups with exactly one item. The first extk of such a group is the item's own, so the
// group record is enough to fill the row without another query.
Stock::ItemFields catalogueSingleItem(const Db::Recordset& group)
{
    Stock::ItemFields item = Stock::groupedItem(group);
    item.inctax = group.boolValue(QStringLiteral("inctax"));
    item.extk = group.textOr(QStringLiteral("firstofextk"), {});
    item.supplierCode = group.textOr(QStringLiteral("fsupcode"), {});
    return item;
}

} // namespace

void frmSupplier::items_init()
{
    Grid& g = m_items->grid();
    g.clear();
    m_sizes.clear();
    ListCode::listStyle(g, false, true);
    GridLevel& level = g.allLevels();
    level.style().selectedBackColour = QColor(200, 200, 200);
    level.setColumnCount(kItemColumns);
    // Room for the open and close buttons of folders and of the families inside them.
    level.setColumnWidth(0, 700);
    // The columns must be added in the order of ItemColumn, because the code below and the edit
    // handler address them by those numbers.
    int column = 0;
    ListCode::addKeyCol(level, ListCode::nextCol(column), QStringLiteral("Item"), kCatalogueName,
                        3400, 2);
    level.column(kItemName).setKey(kCatalogueName);
    ListCode::addKeyCol(level, ListCode::nextCol(column), QStringLiteral("Size"),
                        QStringLiteral("size"), 700, 2);
    ListCode::addKeyCol(level, ListCode::nextCol(column), QStringLiteral("Default Cost"),
                        QStringLiteral("price"), 1300, 8);
    ListCode::addKeyCol(level, ListCode::nextCol(column), QStringLiteral("Supplier Catalogue Code"),
                        QStringLiteral("catcode"), 2500, 2);
    for (const int shown : {int(kItemName), int(kItemSize)})
        level.column(shown).style().edit.start = GridEditSettings::Never;
    GridStyle& price = level.column(kItemPrice).style();
    price.format = QStringLiteral("*Currency*");
    price.edit.kind = GridEditSettings::Text;
    // Price and code can be edited in place for the whole column; catalogueLockCells() then takes
    // folder and family rows out again.
    price.edit.start = GridEditSettings::CurrentCell;
    GridStyle& code = level.column(kItemCode).style();
    code.edit.kind = GridEditSettings::Text;
    code.edit.start = GridEditSettings::CurrentCell;
    catalogueSortByName(g.topLevel());
    // Done on the first run only. Clearing the grid does not remove the view, so a second call
    // would attach the watcher to it twice.
    if (!m_itemsReady)
        TypedCells::watchEditors(*m_items, {catalogueCost()});
    m_itemsReady = true;
}

// Gives a row a name that survives a refill, when row numbers change: for example folder|12,
// family|12|Bolts or item|345. The folder id is part of a family's key so that families with the
// same name in two folders stay distinct. It reads the row's own values, so they must be set
// before it is called.
QString frmSupplier::itemTreeKey(const Grid& grid, int row)
{
    // Folders by id, families by folder and name, items by their catalogue row.
    if (grid.rowDepth(row) == 0)
        return QStringLiteral("folder|") + grid.text(row, kCatalogueId);
    if (grid.text(row, kCatalogueIs) != kCatalogueStockItem)
        return QStringLiteral("family|") + grid.text(row, kCatalogueId) + QLatin1Char('|') +
               grid.text(row, kCatalogueName);
    return QStringLiteral("item|") + grid.text(row, kCatalogueExtk);
}

void frmSupplier::repopulate_items()
{
    if (!m_itemsReady)
        return;
    Grid& g = m_items->grid();
    g.setRedraw(false);
    int ignored = -1;
    // Open rows, known folders and the current row are all noted by tree key before the grid is
    // cleared.
    m_expanded.recordListStateDeep(g, ignored, kCatalogueTreeKey);
    // Folders new to the list (all of them at the first fill) open.
    QSet<QString> knownFolders;
    // Tells a folder the user closed from one that was not listed before: the first stays closed
    // after the refill, the second is opened.
    for (int i = 0; i < g.topRowCount(); ++i)
        knownFolders.insert(g.text(g.topRow(i), kCatalogueTreeKey));
    const QString current =
        g.currentRow() >= 0 ? g.text(g.currentRow(), kCatalogueTreeKey) : QString();
    g.clear();
    // Emptied with the list, so that sizes kept from the previous fill are not used for families
    // opened later.
    m_sizes.clear();
    ListNotice::complete(g);
    // Stays off during the fill because folderRow is a row number held from one record to the
    // next, and sorting could move the folder.
    g.topLevel().setSorting(GridLevel::SortingOff);

    try {
        // Loaded once for the whole fill and passed to each single-item row. It sits inside the
        // try so that a failure here is also reported as an incomplete list.
        Stock::RowLookups lookups = Stock::RowLookups::load();
        const auto groups = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from [supplier - item folder count] where supplier = ?"),
            {m_k});
        QString lastFolder;
        int folderRow = -1;
        for (; !groups->eof(); groups->moveNext()) {
            const QString id = groups->textOr(kCatalogueId, {});
            // A new folder row starts when the id differs from the previous record's: ids 3, 3, 5
            // give two folders, the first with two rows. This counts on a folder's records
            // arriving together. The test for a negative row makes the first record start a folder
            // whatever its id is.
            if (folderRow < 0 || id != lastFolder) {
                lastFolder = id;
                const QString cat = groups->textOr(QStringLiteral("cat"), {});
                folderRow = g.addRow(cat);
                g.setValue(folderRow, kCatalogueName, cat);
                g.setValue(folderRow, kCatalogueSort, cat);
                g.setValue(folderRow, kCatalogueId, id);
                GridStyle& look = g.rowStyle(folderRow);
                look.bold = true;
                // Four points larger than the grid's own size, or than the window's font when the
                // grid gives none: a grid size of 0 and a 9 point window font give 13.
                const double size = g.cellView(folderRow, kItemName).look.fontSize;
                look.fontSize = (size > 0 ? size : font().pointSizeF()) + 4;
                look.picture = IconTheme::icon(QStringLiteral("folder"));
                catalogueLockCells(g, folderRow);
                catalogueSortByName(g.childLevel(folderRow));
                g.setValue(folderRow, kCatalogueTreeKey, itemTreeKey(g, folderRow));
            }
            const QString name = groups->textOr(QStringLiteral("item"), {});
            const int row = g.addChildRow(folderRow, name);
            Stock::loadstockicon(g, row, *groups, QStringLiteral("ficon"));
            const qint64 children = groups->longValue(kCatalogueChildren);
            // A group of one is shown directly as an item with its price and code. A group of
            // three becomes a bold family row that stores the number 3 and gets its sizes when
            // opened.
            if (children == 1) {
                Stock::setitemrow(g, row, catalogueSingleItem(*groups), &lookups);
            } else {
                g.rowStyle(row).bold = true;
                g.setValue(row, kCatalogueName, name);
                g.setValue(row, kCatalogueSort, name);
                g.setValue(row, kCatalogueId, id);
                g.setValue(row, QStringLiteral("qty"), groups->value(QStringLiteral("sumofavail")));
                g.setValue(row, QStringLiteral("orders"),
                           groups->value(QStringLiteral("sumofbackorder")));
                g.setValue(row, kCatalogueChildren, children);
                catalogueLockCells(g, row);
                // Marks the family as having sizes that are not read yet; fillFamily() looks for
                // this state.
                g.setChildState(row, Grid::ChildrenToLoad);
            }
            g.setValue(row, kCatalogueTreeKey, itemTreeKey(g, row));
        }
    } catch (const talvora::Error& e) {
        // The rows read so far stay; the list is finished as after a whole fill.
        ListNotice::incomplete(g, lcStock(),
                               QStringLiteral("Not all the supplier's items could be read; the "
                                              "list is incomplete."),
                               e.message());
    }

    g.topLevel().setSorting(GridLevel::SortingOn);
    m_expanded.resetListStateDeep(g, -1, kCatalogueTreeKey);
    for (int i = 0; i < g.topRowCount(); ++i)
        if (const int folder = g.topRow(i);
            !knownFolders.contains(g.text(folder, kCatalogueTreeKey)))
            g.setExpanded(folder, true);
    // Families that come back open need their sizes again.
    for (int i = 0; i < g.topRowCount(); ++i) {
        const int folder = g.topRow(i);
        // The row number is asked for again at each step, because filling one family adds rows and
        // moves the families below it.
        for (int c = 0; c < g.childCount(folder); ++c)
            if (const int row = g.childRow(folder, c); g.isExpanded(row))
                fillFamily(row);
    }
    // Searched after the families are filled, so that a size inside an open family can become
    // current again. If the row has left the catalogue, no row is chosen.
    if (!current.isEmpty())
        for (int row = 0; row < g.rowCount(); ++row)
            if (g.text(row, kCatalogueTreeKey) == current) {
                g.setCurrentRow(row);
                break;
            }
    g.setRedraw(true);
}

void frmSupplier::fillFamily(int row)
{
    Grid& g = m_items->grid();
    if (g.childState(row) != Grid::ChildrenToLoad)
        return;
    // Changed before the sizes are added, so opening the family again does not add them a second
    // time.
    g.setChildState(row, Grid::NoChildrenToLoad);
    const QString name = g.text(row, kCatalogueName);
    const qint64 children = g.value(row, kCatalogueChildren).toLongLong();
    const Stock::SizeSource source{.library = false, .supplierKey = m_k};
    // Sizes are asked for by position: a family with 3 children gets rows for 0, 1 and 2. The
    // count is the one stored on the family row by repopulate_items().
    for (qint64 i = 0; i < children; ++i) {
        const int child = g.addChildRow(row, name);
        Stock::fillsizerow(g, m_sizes, child, int(i), source);
        g.setValue(child, kCatalogueTreeKey, itemTreeKey(g, child));
    }
    catalogueSortByName(g.childLevel(row));
}

void frmSupplier::tlstItems_CellEdited(int row, int column)
{
    Grid& g = m_items->grid();
    const QString extk = g.text(row, kCatalogueExtk);
    // Without an extk there is no catalogue record to write to, as on folder and family rows.
    if (extk.isEmpty())
        return;
    // Used for the code, which is stored as typed. The cost is read again in catalogueCostTyped(),
    // where the money rule applies.
    const QString typed = g.text(row, g.columnLevelOfRow(row).column(column).key());
    if (column == kItemPrice)
        catalogueCostTyped(row, extk);
    else if (column == kItemCode)
        Stock::setcataloguecode(extk, typed);
}

void frmSupplier::catalogueCostTyped(int row, const QString& extk)
{
    Grid& g = m_items->grid();
    const TypedCells::Column cost = catalogueCost();
    const TypedNumbers::TypedNumber read = TypedCells::take(g, row, cost);
    if (!read.readable) {
        // Nothing is stored; the cell shows again what is.
        TypedCells::sayRefused(g, row, cost);
        // The stored cost is read again because the cell already holds the refused text. If the
        // catalogue record is gone, the cell is left empty.
        const auto stored = DBCalls::gConn().openRecordset(
            QStringLiteral("select buy from [external supplier items] where k=?"), {extk});
        g.setValue(row, cost.key,
                   stored->eof()
                       ? QString()
                       : TypedNumbers::plainText(stored->currencyValue(QStringLiteral("buy"))));
        TypedCells::take(g, row, cost);
        return;
    }
    const Db::Currency amount = read.value.value<Db::Currency>();
    // Puts the amount in place of the typed text, so the cell holds a currency value for its
    // column format to work on.
    g.setValue(row, cost.key, QVariant::fromValue(amount));
    Stock::setcataloguecost(extk, amount);
}

void frmSupplier::removeitems()
{
    Grid& g = m_items->grid();
    QStringList rows;
    // Collects catalogue keys and not row numbers, since the refill below renumbers the rows.
    // Selected folders and families add nothing, so with only those selected the list is refilled
    // but no order is marked.
    for (int i = g.selectedCount() - 1; i >= 0; --i) {
        const int row = g.selectedRow(i);
        if (g.text(row, kCatalogueIs) == kCatalogueStockItem)
            rows << g.text(row, kCatalogueExtk);
    }
    Stock::removefromcatalogue(rows);
    repopulate_items();
    if (!rows.isEmpty())
        markopenorders();
}

// Called after items were added or removed. The key is sent to every listening window, and this
// code does not pick out which orders belong to the supplier.
void frmSupplier::markopenorders()
{
    const QString key = m_k;
    WindowFactory::broadcastPastErrors<SupplierCatalogueListener>(
        lcStock(), "marking an order's lines against the catalogue",
        [&](SupplierCatalogueListener& order) { order.marksupplieritems(key); });
}

void frmSupplier::tlstItems_OLEDragDrop(QObject* source)
{
    Grid* from = GridView::gridOf(source);
    // Ignores a source that is not a grid, a drag within this same list, and a supplier not saved
    // yet, which has no key to add items under.
    if (!from || from == &m_items->grid() || m_k.isEmpty())
        return;
    QList<Stock::CatalogueDrop> dropped;
    for (int i = 0; i < from->selectedCount(); ++i) {
        const int row = from->selectedRow(i);
        const QString is = from->text(row, kCatalogueIs);
        // A single item is taken only when its isstock value is set, and brings its default buying
        // price along. A family is passed by name, and other rows, such as folders, are skipped.
        if (is == kCatalogueStockItem && from->value(row, QStringLiteral("isstock")).toBool())
            dropped.append({.itemKey = from->text(row, kCatalogueId),
                            .buy = from->value(row, QStringLiteral("defaultbuy"))});
        else if (is == QLatin1String("StockFamily"))
            dropped.append({.family = from->text(row, QStringLiteral("family"))});
    }
    int added = 0;
    try {
        added = Stock::addtocatalogue(m_k, dropped);
    } catch (const talvora::Error& e) {
        // Returns before the selection is cleared, so the same rows are still selected in the
        // source list for another try.
        Dialogs::inform(tr("Items Not Added"), e.message(), Dialogs::Icon::Critical);
        return;
    }
    from->clearSelection();
    // When nothing was added, the list and the open orders are already up to date and are left
    // alone.
    if (added > 0) {
        repopulate_items();
        markopenorders();
    }
}

bool frmSupplier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_items && ListCode::isDeleteKey(event)) {
        EventGuard::run([&] { removeitems(); });
        // Reports the key as handled, so the list does not act on it as well; other events go on
        // to the base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
