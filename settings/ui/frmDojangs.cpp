/*
 * Fills a grid from the dojangs table and turns menu choices and double-clicks into calls that
 * open the location editor. mnuInactive_Click picks the query and keeps it in m_query, and
 * update_venues runs it, so a later refill keeps the current filter. Each completed refill ends in
 * setMenus, which sets the row commands from the current row; the grid's selection signals lead
 * there too. The constructor builds and connects the controls before it makes the first fill.
 */
#include "settings/ui/frmDojangs.h"

#include "core/DBCalls.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/ListCode.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// Each string serves twice, as the field name in the recordset and as the key of the value stored
// in the grid row, so a change affects both uses.
const QString kVenueKey = QStringLiteral("k");
const QString kVenueActive = QStringLiteral("active");

} // namespace

frmDojangs::frmDojangs(QWidget* parent) : QWidget(parent, Qt::Window)
{
    WindowKinds::mark(this, DojangsKind);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Venues"));

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    QMenu* mfile = menuBar->addMenu(QStringLiteral("&File"));
    mexit = mfile->addAction(QStringLiteral("E&xit"));
    QMenu* mvenue = menuBar->addMenu(QStringLiteral("&Venue"));
    maddven = mvenue->addAction(QStringLiteral("Add &New..."));
    mvenue->addSeparator();
    medven = mvenue->addAction(QStringLiteral("&Edit Details..."));
    mactive = mvenue->addAction(QStringLiteral("&Active"));
    mactive->setCheckable(true);
    mnuInactive = menuBar->addAction(QStringLiteral("Show &Inactive"));

    tlstdojang = new GridView(this);
    tlstdojang->setObjectName(QStringLiteral("tlstdojang"));
    Grid& grid = tlstdojang->grid();
    ListCode::listStyle(grid, false, false);
    GridLevel& level = grid.topLevel();
    level.setColumnCount(1);
    ListCode::addHeadCol(level, 0, QStringLiteral("Venue"), QString());
    level.setColumnWidth(0, 3000);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar);
    layout->addWidget(tlstdojang);
    resize(260, 320);

    using EventGuard::guarded;
    connect(mexit, &QAction::triggered, this, guarded(this, &frmDojangs::mexit_Click));
    connect(maddven, &QAction::triggered, this, guarded(this, &frmDojangs::maddven_Click));
    connect(medven, &QAction::triggered, this, guarded(this, &frmDojangs::medven_Click));
    // Choosing Active edits the location: the mark itself changes in the editor.
    connect(mactive, &QAction::triggered, this, [this] {
        // Qt has already flipped the check mark of a checkable action when triggered arrives, so
        // setMenus puts it back to the value held in the row.
        setMenus();
        EventGuard::run([&] {
            if (tlstdojang->grid().currentRow() >= 0)
                Routines::opendojang(
                    tlstdojang->grid().text(tlstdojang->grid().currentRow(), kVenueKey), this);
        });
    });
    connect(mnuInactive, &QAction::triggered, this, guarded(this, &frmDojangs::mnuInactive_Click));
    connect(tlstdojang, &GridView::userSelectionChanged, this, &frmDojangs::setMenus);
    connect(&grid, &Grid::currentRowChanged, this, &frmDojangs::setMenus);
    connect(tlstdojang, &GridView::rowDoubleClicked, this,
            [this](int, int) { EventGuard::run([&] { medven_Click(); }); });

    m_limit.setupKind(this);
    // The handler inverts the flag, so true here becomes false: the window starts with active
    // locations and the caption offering to show the others. The same call sets m_query, which
    // must be there before the first fill.
    m_showInactive = true;
    mnuInactive_Click();
}

frmDojangs::~frmDojangs()
{
    // Pairs with setupKind in the constructor; WA_DeleteOnClose makes an accepted close end here.
    m_limit.unSet();
}

void frmDojangs::mnuInactive_Click()
{
    m_showInactive = !m_showInactive;
    mnuInactive->setText(m_showInactive ? QStringLiteral("Hide &Inactive")
                                        : QStringLiteral("Show &Inactive"));
    // Both queries leave out rows whose id is zero or negative.
    m_query = m_showInactive
                  ? QStringLiteral("select * from dojangs where id > 0 order by dojang")
                  : QStringLiteral("select * from dojangs where id > 0 and active order by dojang");
    update_venues();
}

void frmDojangs::update_venues()
{
    Grid& grid = tlstdojang->grid();
    grid.setRedraw(false);
    grid.clear();
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    const auto rows = DBCalls::gConn().openRecordset(m_query);
    for (; !rows->eof(); rows->moveNext()) {
        const int row = grid.addRow(rows->textOr(QStringLiteral("dojang"), {}));
        grid.setValue(row, kVenueKey, rows->textOr(kVenueKey, {}));
        // Null counts as inactive, which matches the filtered query: there a Null condition drops
        // the row.
        const bool active = !rows->isNull(kVenueActive) && rows->boolValue(kVenueActive);
        grid.setValue(row, kVenueActive, active ? 1 : 0);
        if (!active)
            grid.rowStyle(row).textColour = grey;
    }
    grid.setRedraw(true);
    setMenus();
}

void frmDojangs::setMenus()
{
    const Grid& grid = tlstdojang->grid();
    const int row = grid.currentRow();
    const bool chosen = row >= 0;
    medven->setEnabled(chosen);
    mactive->setEnabled(chosen);
    // The row test comes first, so with no current row (a negative index) no cell is read and the
    // mark is cleared.
    mactive->setChecked(chosen && grid.value(row, kVenueActive).toInt() == 1);
}

void frmDojangs::maddven_Click()
{
    // The empty key asks for a new location instead of an existing one.
    Routines::opendojang(QString(), this);
    update_venues();
}

void frmDojangs::medven_Click()
{
    const Grid& grid = tlstdojang->grid();
    const int row = grid.currentRow();
    // A double-click arrives here without passing the menu's enabled state, so the row is tested
    // again; with none chosen, the list is just refilled.
    if (row >= 0)
        Routines::opendojang(grid.text(row, kVenueKey), this);
    update_venues();
}

void frmDojangs::mexit_Click()
{
    Routines::closeallLater(false, false);
}
