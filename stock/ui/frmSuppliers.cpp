/*
 * Puts two lists under one tab strip, shows one at a time and keeps both in step with the
 * database. The suppliers are read while the window is built; the orders wait until their tab is
 * first shown, and from then on m_pofilled makes refreshorders reload them too. The menu bar and
 * the report conditions look at the current tab to pick a grid, but the supplier commands get the
 * suppliers grid whichever tab is up. Both reloads note the opened rows in the same m_expanded
 * before filling and put them back afterwards.
 */
#include "stock/ui/frmSuppliers.h"

#include "core/DBCalls.h"
#include "core/ReportParams.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeLists.h"
#include "lists/ui/appIcon.h"
#include "lists/ui/cDrag.h"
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
#include "platform/grid/ListNotice.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"
#include "stock/StockCommands.h"
#include "stock/StockLog.h"
#include "stock/ui/PurchaseOrderListEvents.h"

#include <QAction>
#include <QCloseEvent>
#include <QMimeData>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The values are tab positions, compared with currentIndex(), so they must follow the order of the
// addTab calls in setuptabs.
enum SuppliersTab
{
    kSuppliersTab = 0,
    kOrdersTab = 1
};

// Rows of other kinds can sit in the same list, so the handlers test the "is" column against this
// before they use "k" as a supplier's key.
const QString kSupplierRow = QStringLiteral("Supplier");
// The filter value that marks an inactive supplier's row.
constexpr int kInactiveFilter = 1;

} // namespace

frmSuppliers::frmSuppliers(QWidget* parent)
    : MainListFrame(SuppliersKind, lcStock(),
                    {.listName = QStringLiteral("tlstSuppliers"),
                     .size = {Twips::toPixels(6500), Twips::toPixels(6000)}},
                    parent)
{
    WindowKinds::mark(this, SuppliersKind);
    setWindowTitle(QStringLiteral("Suppliers and Purchase Orders"));
    m_fitForOrders = !ListCode::gWinDefaults().hasStoredSize(this);
    Form_Load();
}

// The order matters: setuptabs places m_po in the layout and calls tabChanged, which uses both
// m_po and m_inactive, so the orders view and the bars must exist by then. repopulate reads the
// m_inactive toggle as well.
void frmSuppliers::Form_Load()
{
    appIcon::setWindowIcon(this, QStringLiteral("truck"));
    menus::setupSupplierMenu(m_supplierMenu, list());
    m_po = new GridView(this);
    m_po->setObjectName(QStringLiteral("tlstPO"));
    menus::setupSupplierMenu(m_orderMenu, m_po);
    setupbars();
    setuptabs();
    repopulate();
    wireOrders();
    m_pofilled = false;
}

void frmSuppliers::setupbars()
{
    menus::buildMenuBar(menus::SuppliersBar, menubar(), this);
    showMenuBar();
    m_inactive = addTool(QStringLiteral("inactive"), QStringLiteral("showhidden"),
                         QStringLiteral("Show Inactive Suppliers"), true);
}

void frmSuppliers::setuptabs()
{
    // The tab strip sits between the bars and the lists; both lists share its place.
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(IconTheme::icon(QStringLiteral("truck")), QStringLiteral("&Suppliers"));
    m_tabs->addTab(IconTheme::icon(QStringLiteral("clipboard")),
                   QStringLiteral("&Purchase Orders"));
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    // Inserting the strip at the list's own index pushes the list down by one, so the orders go in
    // at listAt + 2. With the list at 1, the strip takes 1, the list moves to 2 and the orders get
    // 3.
    const int listAt = column->indexOf(list());
    column->insertWidget(listAt, m_tabs);
    column->insertWidget(listAt + 2, m_po, 1);
    m_tabs->setCurrentIndex(kSuppliersTab);
    // Called by hand because the signal is connected only below, and the first tab added is
    // already current, so nothing else would set the starting visibility.
    tabChanged(kSuppliersTab);
    connect(m_tabs, &QTabBar::currentChanged, this,
            [this](int tab) { EventGuard::run(lcStock(), [&] { tabChanged(tab); }); });
}

void frmSuppliers::tabChanged(int tab)
{
    list()->setVisible(tab == kSuppliersTab);
    m_inactive->setEnabled(tab == kSuppliersTab);
    m_po->setVisible(tab == kOrdersTab);
    if (tab == kOrdersTab && !m_pofilled) {
        repopPO();
        // Set after the read, so an exception that escapes repopPO leaves the next visit to try
        // again. A database error caught inside repopPO still counts as filled.
        m_pofilled = true;
    }
}

// --- The suppliers ---------------------------------------------------------------------------

void frmSuppliers::repopulate()
{
    Grid& g = grid();
    const GridRedrawOff frozen(g);
    const BusyPointer busy;
    int current = -1;
    m_expanded.recordListState(g, current, QStringLiteral("k"));
    ListCode::supplierCols(g);
    ListNotice::complete(g);
    try {
        const auto suppliers =
            DBCalls::gConn().openRecordset(QStringLiteral("select * from [Supplier List]"));
        ListCode::fillSuppliers(g, *suppliers);
    } catch (const talvora::Error& e) {
        // The suppliers listed so far stay.
        ListNotice::incomplete(
            g, lcStock(),
            QStringLiteral("Not all the suppliers could be read; the list is incomplete."),
            e.message());
    }
    // The fill hides the inactive suppliers; the toggle still says whether they are shown.
    g.setFilterHidden(kInactiveFilter, !m_inactive->isChecked());
    // Sorting moves rows, so it comes before the opened and current rows are restored; they are
    // found by "k", not by row number.
    g.sortNow();
    m_expanded.resetListState(g, current, QStringLiteral("k"));
}

// The key is ignored because both lists cover more than one supplier. Orders not yet shown are
// skipped, as tabChanged reads them when their tab is first opened.
void frmSuppliers::refreshorders(const QString&)
{
    repopulate();
    if (m_pofilled)
        repopPO();
}

void frmSuppliers::toolClicked(QAction* tool)
{
    // Only the filter changes here; the inactive suppliers are already in the grid, so nothing is
    // read again.
    if (tool == m_inactive)
        grid().setFilterHidden(kInactiveFilter, !m_inactive->isChecked());
}

void frmSuppliers::listDoubleClicked(int row)
{
    if (row >= 0 && grid().text(row, QStringLiteral("is")) == kSupplierRow)
        Routines::opensupplier(grid().text(row, QStringLiteral("k")));
}

void frmSuppliers::listCellEdited(int row, int column)
{
    Grid& g = grid();
    if (column != kSupplierActive || g.text(row, QStringLiteral("is")) != kSupplierRow)
        return;
    // Only a full tick counts as active. The row's filter value follows it, 0 for active and 1 for
    // inactive, so the toolbar toggle treats the row rightly without a reload.
    const bool active = g.cell(row, kSupplierActive).check() == Qt::Checked;
    g.setFilterValue(row, active ? 0 : kInactiveFilter);
    Stock::setsupplieractive(g.text(row, QStringLiteral("k")), active);
}

void frmSuppliers::enableeditsupp(PopupMenu& menu) const
{
    // The menu may be the bar or either popup, but the count is always taken from the suppliers
    // grid. A menu without this key is left alone.
    if (const int index = menu.indexOfKey(QStringLiteral("editsupp")); index > 0)
        menu.setEnabled(index, grid().selectedCount() > 0);
}

void frmSuppliers::listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double x,
                                 double y)
{
    if (buttons != Qt::RightButton)
        return;
    enableeditsupp(m_supplierMenu);
    const QPoint at(Twips::toPixels(x), Twips::toPixels(y));
    if (const int chosen = PopupMenuView::show(m_supplierMenu, list(), at); chosen > 0)
        menus::doSupplierMenu(chosen, m_supplierMenu, &grid());
}

void frmSuppliers::listDropped(const QMimeData*, Qt::DropAction, Qt::MouseButtons,
                               Qt::KeyboardModifiers, double x, double y)
{
    QObject* source = DragSource::current();
    Grid* from = GridView::gridOf(source);
    const int row = drag().finditem(x, y);
    if (!from || row < 0 || grid().text(row, QStringLiteral("is")) != kSupplierRow)
        return;
    // One question for every item dragged, and one order that takes them all.
    for (int i = 0; i < from->selectedCount(); ++i) {
        // Rows of other kinds are passed over, and the return after the first stock item keeps it
        // to one question. With a heading and two items selected, i = 0 is skipped, i = 1 asks,
        // and i = 2 is never reached.
        if (from->text(from->selectedRow(i), QStringLiteral("is")) != QLatin1String("StockItem"))
            continue;
        Stock::po_dropnew(QStringLiteral("Create a new Purchase Order for Supplier %1 ?")
                              .arg(grid().text(row, QStringLiteral("name"))),
                          grid().text(row, QStringLiteral("k")), source);
        return;
    }
}

// --- Menus, report parameters, closing -------------------------------------------------------

void frmSuppliers::menuClicked(int index)
{
    QString parentKey;
    QString key;
    Grid* shown = m_tabs->currentIndex() == kSuppliersTab ? &grid() : &m_po->grid();
    // menuClick has the first try, with the grid of the current tab; only when it returns false is
    // the index taken as a supplier command.
    if (!menus::menuClick(menubar(), index, parentKey, key, this, shown, QString(), QString()))
        menus::doSupplierMenu(index, menubar(), &grid());
}

void frmSuppliers::menuOpening(int index)
{
    const Grid* shown = m_tabs->currentIndex() == kSuppliersTab ? &grid() : &m_po->grid();
    // The edit item is brought up to date as its menu opens, so it follows the selection of that
    // moment.
    if (menus::menuInitPopup(menubar(), index, this, const_cast<Grid*>(shown)) ==
        QLatin1String("mnuSupplierTOP"))
        enableeditsupp(menubar());
}

QString frmSuppliers::keysIn(const Grid& grid, const QString& name, const QString& onlyKind)
{
    QStringList keys;
    for (int i = 0; i < grid.selectedCount(); ++i) {
        const int row = grid.selectedRow(i);
        if (onlyKind.isEmpty() || grid.text(row, QStringLiteral("is")) == onlyKind)
            keys << grid.text(row, QStringLiteral("k"));
    }
    return ReportParams::in(name, keys);
}

QString frmSuppliers::makesqlparam(const QString& kind, const QString& name) const
{
    // The two kinds differ on the other tab: "PURCHORDER" gives "(False)" there, which no row
    // meets, while "Vendor" gives "(TRUE)", which narrows nothing. A kind not known here also
    // narrows nothing.
    const bool onSuppliers = m_tabs->currentIndex() == kSuppliersTab;
    if (kind.compare(QLatin1String("PURCHORDER"), Qt::CaseInsensitive) == 0)
        return onSuppliers ? QStringLiteral("(False)")
                           : keysIn(m_po->grid(), name, QStringLiteral("PURCHORDER"));
    if (kind.compare(QLatin1String("Vendor"), Qt::CaseInsensitive) == 0)
        return onSuppliers ? keysIn(grid(), name, QString()) : QStringLiteral("(TRUE)");
    return QStringLiteral("(True)");
}

void frmSuppliers::closeEvent(QCloseEvent* event)
{
    // No exit question here: the program simply ends when this was the last main window.
    Routines::markUnloaded(this);
    deleteLater();
    event->accept();
    EventGuard::run(lcStock(), [] { Routines::endifnowindows(); });
}
