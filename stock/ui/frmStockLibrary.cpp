/*
 * Sets up the library window and keeps its grid filled from the database. The constructor runs
 * Form_Load, which defines the columns and menus first and then calls updatehierarchy for the
 * rows. updatehierarchy replaces the rows, giving each a tree key by which open, selected and
 * current rows are found again afterwards. Size rows come later through fillFamily, reached from
 * listExpanded or from the end of a rebuild, and they are read through the cache m_sizes, which a
 * rebuild empties. Menu events are handed to the shared menu code, and closed stores the position
 * that restorePosition reads.
 */
#include "stock/ui/frmStockLibrary.h"

#include "core/DBCalls.h"
#include "core/ui/EventGuard.h"
#include "core/ui/TypedCellEditors.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "lists/cRedrawSort.h"
#include "lists/cformdefault.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/appIcon.h"
#include "lists/ui/cWindowDefaults.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusCommands.h"
#include "menus/ui/menusContext.h"
#include "menus/ui/menusDispatch.h"
#include "platform/base/Error.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ListNotice.h"
#include "platform/grid/ui/GridView.h"
#include "stock/StockLog.h"
#include "stock/ui/LibraryCells.h"

#include <QHash>
#include <QScrollBar>

using namespace LibraryCells;

namespace {

// Set on family rows; fillFamily reads it back as the number of size rows to add.
const QString kChildren = QStringLiteral("children");
// sortByName orders by this value and not by the shown name, so a rename has to write both.
const QString kSortKey = QStringLiteral("name_sizeorder");
// Holds the result of treeKey, which still names the same row after a rebuild has changed the row
// numbers.
const QString kTreeKey = QStringLiteral("treekey");
const QString kStockFamily = QStringLiteral("StockFamily");

// Sizes come in the order of their scale, whatever its length.
void sortSizes(GridLevel& sizes)
{
    // The name is the first key and the scale position the second. The second is compared as
    // numbers, since as text 10 would stand before 9.
    sizes.clearSortKeys();
    sizes.setSortKey(0, kNameKey);
    sizes.setSortKey(1, QStringLiteral("sizesort"));
    sizes.setSortCompare(1, GridLevel::CompareNumeric);
    sizes.setSorting(GridLevel::SortingOn);
}

void sortByName(GridLevel& level)
{
    level.clearSortKeys();
    level.setSortKey(0, kSortKey);
    level.setSorting(GridLevel::SortingOn);
}

// Used for groups whose children count is 1. Tax group, tax and stock flags are taken from the
// group's own record and added to what groupedItem reads.
Stock::ItemFields singleItem(const Db::Recordset& group)
{
    Stock::ItemFields item = Stock::groupedItem(group);
    item.taxgroup = group.value(QStringLiteral("ftaxgroup"));
    item.inctax = group.boolValue(QStringLiteral("finctax"));
    item.isstock = group.boolValue(QStringLiteral("isstock"));
    return item;
}

} // namespace

frmStockLibrary::frmStockLibrary(QWidget* parent)
    : MainListFrame(StockLibraryKind, lcStock(),
                    {.listName = QStringLiteral("tlstIcons"),
                     .size = {Twips::toPixels(7200), Twips::toPixels(6000)}},
                    parent)
{
    WindowKinds::mark(this, StockLibraryKind);
    setWindowTitle(QStringLiteral("Items"));
    Form_Load();
}

void frmStockLibrary::Form_Load()
{
    appIcon::setWindowIcon(this, QStringLiteral("crate"));
    m_sizes.clear();
    ListCode::listStyle(grid(), false, true);
    restorePosition();
    defineColumns();
    menus::setupItemMenu(m_pop, this);
    wireMouse();
    // No stock can be fewer than none.
    TypedCells::watchEditors(*list(), {{QStringLiteral("qty"), QStringLiteral("Stock Level"),
                                        TypedNumbers::NumberRule::counted()}});
    menus::buildMenuBar(menus::StockLibraryBar, menubar(), this);
    showMenuBar();

    // The rows must exist before the loop below can open the folders.
    updatehierarchy();
    Grid& g = grid();
    g.setRedraw(false);
    sortByName(g.topLevel());
    // Only folders are opened here. Families stay closed, so their sizes are not read at the
    // start.
    for (int i = 0; i < g.topRowCount(); ++i)
        g.setExpanded(g.topRow(i), true);
    g.setRedraw(true);
}

void frmStockLibrary::restorePosition()
{
    // The position lies in column width slots 15 and 16 of the layout record, beyond the six
    // columns of the grid.
    cformdefault* layout = defaults();
    if (!layout)
        return;
    // A first opening has no stored position and keeps where the desktop put it.
    if (layout->colwidth(kLeftSlot) > 0)
        move(Twips::toPixels(layout->colwidth(kLeftSlot)),
             Twips::toPixels(layout->colwidth(kTopSlot)));
}

void frmStockLibrary::defineColumns()
{
    Grid& g = grid();
    g.clear();
    GridLevel& level = g.allLevels();
    level.setColumnCount(kColumns);
    // Room for the open and close buttons of folders and of the families inside them.
    level.setColumnWidth(0, 700);
    // The calls below must keep the order of the Column enum, because later lines address the same
    // columns as kName, kPrice, kQty and kOrders.
    int column = 0;
    ListCode::addKeyCol(level, ListCode::nextCol(column), QStringLiteral("Item"), kNameKey, 2400,
                        2);
    // The house helper leaves column 1 without a key; here it shows the name.
    level.column(kName).setKey(kNameKey);
    ListCode::addKeyCol(level, ListCode::nextCol(column), QStringLiteral("Size"),
                        QStringLiteral("size"), 700, 2);
    ListCode::addKeyCol(level, ListCode::nextCol(column), QStringLiteral("Price"),
                        QStringLiteral("price"), 0, 8);
    level.column(kPrice).style().format = QStringLiteral("*Currency*");
    ListCode::addKeyCol(level, ListCode::nextCol(column), QString(), QStringLiteral("qty"), 500, 8);
    // Stock levels do not open for typing by themselves; quantityEdited puts a cell back into this
    // state after an edit.
    level.column(kQty).style().edit.start = GridEditSettings::Never;
    ListCode::addKeyCol(level, ListCode::nextCol(column), QString(), QStringLiteral("orders"), 500,
                        8);
    // The last two columns were added with empty captions, so these pictures are their headings.
    level.headerCell(kQty).style().picture = IconTheme::icon(QStringLiteral("crate"));
    level.headerCell(kOrders).style().picture = IconTheme::icon(QStringLiteral("givestock"));
    level.headerCell(kQty).style().pictureAlignment = Qt::AlignCenter;
    level.headerCell(kOrders).style().pictureAlignment = Qt::AlignCenter;
}

// --- Public operations -----------------------------------------------------------------------

void frmStockLibrary::topSupplier(const QString&) {}

// Adds a folder at the top level and returns its row number, which updatehierarchy uses as the
// parent for the items that follow.
int frmStockLibrary::newfolder(int id, const QString& name)
{
    Grid& g = grid();
    const int row = g.addRow(name);
    g.setValue(row, kNameKey, name);
    g.setValue(row, kSortKey, name);
    g.setValue(row, kId, id);
    // Comes after the id, because treeKey reads the id from the row; before it, folders would
    // share the bare key "folder|".
    g.setValue(row, kTreeKey, treeKey(g, row));
    GridStyle& look = g.rowStyle(row);
    look.bold = true;
    // Folders are 2 points larger than their cell's font. A cell without a size of its own takes
    // the window's, so 9 becomes 11.
    const double size = g.cellView(row, kName).look.fontSize;
    look.fontSize = (size > 0 ? size : font().pointSizeF()) + 2;
    // The folder picture stands in the tree column, where the row's own text has no room.
    look.picture = IconTheme::icon(QStringLiteral("folder"));
    // Folder names can be edited in place; the finished edit reaches renameFolder through
    // listCellEdited.
    g.cell(row, kName).style().edit.start = GridEditSettings::CurrentCell;
    return row;
}

// Compares the field with itself, so nothing is narrowed: a field named id gives "((id) = (id))",
// which holds for rows where id is not null.
QString frmStockLibrary::makesqlparam(const QString&, const QString& field) const
{
    return QStringLiteral("((") + field + QStringLiteral(") = (") + field + QStringLiteral("))");
}

// The row must already hold its id, and for a family its kind and family key. A folder with id 7
// gives "folder|7", a family with key F3 "family|F3", and an item with id A1 "item|A1".
QString frmStockLibrary::treeKey(const Grid& grid, int row)
{
    // A family row carries its folder's id: families are told apart by their family key.
    switch (grid.rowDepth(row)) {
    case 0:
        return QStringLiteral("folder|") + grid.text(row, kId);
    case 1:
        if (grid.text(row, kIs) == kStockFamily)
            return QStringLiteral("family|") + grid.text(row, kFamily);
        // A row at depth 1 that is no family is a single item and takes the same form of key as a
        // size at depth 2.
        [[fallthrough]];
    default:
        return QStringLiteral("item|") + grid.text(row, kId);
    }
}

// --- The tree --------------------------------------------------------------------------------

void frmStockLibrary::updatehierarchy()
{
    Grid& g = grid();
    cRedrawSort freeze;
    freeze.storedisable(g);
    int ignored = -1;
    // Open rows, selection and current row are noted by tree key before the grid is cleared, since
    // row numbers mean nothing after the rebuild.
    m_expanded.recordListStateDeep(g, ignored, kTreeKey);
    QStringList selected;
    for (int i = 0; i < g.selectedCount(); ++i)
        selected << g.text(g.selectedRow(i), kTreeKey);
    const QString current = g.currentRow() >= 0 ? g.text(g.currentRow(), kTreeKey) : QString();

    g.clear();
    // Families opened again below must read their sizes afresh, not from what was cached for the
    // old tree.
    m_sizes.clear();
    ListNotice::complete(g);

    Db::Connection& conn = DBCalls::gConn();
    try {
        // Loaded once and passed to each single item's row, so the loop does not load it per item.
        Stock::RowLookups lookups = Stock::RowLookups::load();
        const auto groups = conn.openRecordset(QStringLiteral("select * from [item folder count]"));
        QString lastFolder;
        int folderRow = -1;
        for (; !groups->eof(); groups->moveNext()) {
            const QString id = groups->textOr(kId, {});
            // A new folder row starts whenever the id changes, so the query has to return a
            // folder's records together: ids 4, 4, 9 make two folders, but 4, 9, 4 would make
            // three. The test of folderRow lets the first record start a folder even when its id
            // is empty and equals the initial lastFolder.
            if (id != lastFolder || folderRow < 0) {
                lastFolder = id;
                folderRow = newfolder(id.toInt(), groups->textOr(QStringLiteral("cat"), {}));
                sortByName(g.childLevel(folderRow));
            }
            const QString name = groups->textOr(QStringLiteral("item"), {});
            const int row = g.addChildRow(folderRow, name);
            Stock::loadstockicon(g, row, *groups, QStringLiteral("ficon"));
            const qint64 children = groups->longValue(kChildren);
            // A group of one appears as the item itself, with nothing to open. Other groups become
            // a family whose sizes wait for fillFamily.
            if (children == 1) {
                Stock::setitemrow(g, row, singleItem(*groups), &lookups);
            } else {
                g.rowStyle(row).bold = true;
                // This is the folder's id, not an item key, so moveSelectedTo has to rewrite it
                // when the family changes folder.
                g.setValue(row, kId, g.value(folderRow, kId));
                g.setValue(row, kNameKey, name);
                g.setValue(row, kIs, kStockFamily);
                g.setValue(row, kFamily, groups->value(kFamily));
                g.setValue(row, kSortKey, name);
                g.setValue(row, QStringLiteral("orders"),
                           groups->value(QStringLiteral("sumofbackorder")));
                g.setValue(row, kChildren, children);
                // fillFamily tests this mark and adds nothing to a row without it.
                g.setChildState(row, Grid::ChildrenToLoad);
            }
            // Written last, because treeKey reads the values that the branches above put into the
            // row.
            g.setValue(row, kTreeKey, treeKey(g, row));
        }
    } catch (const talvora::Error& e) {
        // What was added so far stays; the empty folders still come.
        ListNotice::incomplete(
            g, lcStock(),
            QStringLiteral("Not all the stock items could be read; the list is incomplete."),
            e.message());
    }
    try {
        const auto empty = conn.openRecordset(QStringLiteral("select * from [item folders empty]"));
        for (; !empty->eof(); empty->moveNext())
            newfolder(int(empty->longValue(kId)), empty->textOr(QStringLiteral("cat"), {}));
    } catch (const talvora::Error& e) {
        ListNotice::incomplete(
            g, lcStock(),
            QStringLiteral("The empty folders could not be read; the list is incomplete."),
            e.message());
    }

    // The new rows must carry their tree keys by now, since the recorded state is matched on them.
    m_expanded.resetListStateDeep(g, -1, kTreeKey);
    // Families that come back open need their sizes again.
    for (int i = 0; i < g.topRowCount(); ++i) {
        const int folder = g.topRow(i);
        for (int c = 0; c < g.childCount(folder); ++c) {
            const int row = g.childRow(folder, c);
            if (g.isExpanded(row))
                fillFamily(row);
        }
    }
    if (!selected.isEmpty() || !current.isEmpty()) {
        // Built after the families were refilled, so that selected sizes are found as well. A key
        // whose row no longer exists gives -1 and is passed over.
        QHash<QString, int> rows;
        for (int row = 0; row < g.rowCount(); ++row)
            rows.insert(g.text(row, kTreeKey), row);
        g.clearSelection();
        for (const QString& key : selected)
            if (const int row = rows.value(key, -1); row >= 0)
                g.setRowSelected(row, true);
        if (const int row = rows.value(current, -1); row >= 0)
            g.setCurrentRow(row);
    }
    freeze.enable();
    g.setRedraw(true);
}

void frmStockLibrary::fillFamily(int row)
{
    Grid& g = grid();
    // Folders, single items and families already filled stop here, so opening a family again does
    // not add its sizes twice.
    if (g.childState(row) != Grid::ChildrenToLoad)
        return;
    g.setChildState(row, Grid::NoChildrenToLoad);
    const QString name = g.text(row, kNameKey);
    const qint64 children = g.value(row, kChildren).toLongLong();
    // Each new row is filled by its position in the family, counted from 0: a count of 3 asks for
    // 0, 1 and 2.
    for (qint64 i = 0; i < children; ++i) {
        const int child = g.addChildRow(row, name);
        Stock::fillsizerow(g, m_sizes, child, int(i), {});
        g.setValue(child, kTreeKey, treeKey(g, child));
    }
    sortSizes(g.childLevel(row));
}

void frmStockLibrary::listExpanded(int row)
{
    fillFamily(row);
}

// --- Layout ----------------------------------------------------------------------------------

void frmStockLibrary::fitNameColumn()
{
    GridLevel& level = grid().allLevels();
    double others = 0;
    for (const int column : {0, int(kSize), int(kPrice), int(kQty), int(kOrders)})
        others += level.column(column).width();
    // Widths are in twips, so the viewport's pixels are converted first. With 6000 inside and 2400
    // for the other columns, 6000 - 2400 - 230 leaves 3370; a narrow window still keeps 300.
    const double inside = Twips::fromPixels(list()->viewport()->width());
    level.setColumnWidth(kName, std::max(300.0, inside - others - 230));
}

void frmStockLibrary::closed()
{
    if (cformdefault* layout = defaults()) {
        cWindowDefaults& layouts = ListCode::gWinDefaults();
        // Stored as whole twips, the unit that restorePosition converts back to pixels.
        layouts.colwidth(this, *layout, kLeftSlot, qint32(std::lround(Twips::fromPixels(x()))));
        layouts.colwidth(this, *layout, kTopSlot, qint32(std::lround(Twips::fromPixels(y()))));
    }
}

// --- Menus -----------------------------------------------------------------------------------

void frmStockLibrary::menuClicked(int index)
{
    // Both keys are filled in by menuClick. The item menu acts only when menuClick returns false
    // and the entry lies under mnuItemTOP.
    QString parentKey;
    QString key;
    if (!menus::menuClick(menubar(), index, parentKey, key, this, &grid(), QString(), QString()) &&
        parentKey == QLatin1String("mnuItemTOP"))
        menus::doItemMenu(index, menubar(), &grid(), this);
}

void frmStockLibrary::menuOpening(int index)
{
    // The item commands are enabled as their menu opens, so they match the selection of that
    // moment.
    if (menus::menuInitPopup(menubar(), index, this, &grid()) == QLatin1String("mnuItemTOP"))
        enableitemcommands(menubar(), grid());
}
