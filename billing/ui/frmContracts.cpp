/*
 * Drives a list window of members for one chosen location and art. Combo changes, broadcasts and
 * the two-slice reload all end in showList, which clears the grid, fills it from one recordset and
 * reopens the rows that were open. Child rows are not read then but on a member's first expansion.
 * m_loading holds back fills while the constructor runs, and m_filled stays false until a first
 * fill succeeds, which setdojang, a location change or, at the latest, showEvent brings about.
 * Ticking the active box and dropping members write to the database first and then ask for all
 * lists to be reloaded.
 */
#include "billing/ui/frmContracts.h"

#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/ReportParams.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/CoverageEditorOpener.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/cRedrawSort.h"
#include "lists/cformdefault.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/appIcon.h"
#include "lists/ui/cDrag.h"
#include "members/MemberMoves.h"
#include "members/ui/frmstudentpopup.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusRows.h"
#include "menus/ui/menusStudent.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLoggingCategory>
#include <QMimeData>
#include <QToolBar>

namespace {

// Each row carries its database key and its kind under these names. The kind (Student, Contractrel
// or Contract) decides what a double click opens and whether a report or a drop takes the row.
const QString kContractRowKey = QStringLiteral("k");
const QString kContractRowKind = QStringLiteral("is");

} // namespace

// Defined here, where Db::Recordset is complete: the header only forward-declares it, and the
// unique_ptr in m_reloadRead needs the full type to delete it.
frmContracts::~frmContracts() = default;

frmContracts::frmContracts(QWidget* parent)
    : MainListFrame(ContractsKind, lcContracts(),
                    {.listName = QStringLiteral("tlstContracts"),
                     .size = {560, 520},
                     .panels = {QStringLiteral("students"), QStringLiteral("owing")},
                     .artAndLocation = true,
                     .tips = true,
                     .photo = {&frmstudentpopup::showstudent, &frmstudentpopup::unload}},
                    parent)
{
    WindowKinds::mark(this, ContractsKind);
    setWindowTitle(QStringLiteral("Students"));
    connect(&m_pop, &PopupMenu::initPopupMenu, this, [this](int index) {
        EventGuard::run(lcContracts(), [&] { menus::menuInitPopup(m_pop, index, this, &grid()); });
    });
    // Both combos are connected before Form_Load fills them, so index changes can arrive during
    // loading. The tests of m_loading and m_filled in the handlers keep those from reading the
    // list.
    connect(cmbArt(), &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmContracts::cmbArt_Click));
    connect(cmbdojang(), &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmContracts::combo_Click));
    Form_Load();
}

// Sets up menus, toolbar, columns and combos without reading any members. The first fill waits
// until the opener has preset art and location or the window is shown, so the list is not read for
// a choice about to change.
void frmContracts::Form_Load()
{
    appIcon::setWindowIcon(this, QStringLiteral("contracts"));
    // A step that fails is reported and loading goes on with the next.
    const auto step = [](const std::function<void()>& work) {
        EventGuard::run(lcContracts(), work);
    };
    step([this] { menus::setupStudentMenu(m_pop, this, list()); });
    step([this] { setupbars(); });
    // Gives the still empty list its columns. showList calls it again before each fill, because it
    // also clears the rows.
    step([this] { contracts_init(grid(), *defaults()); });
    step([this] { DataLinks::fillartcombo(cmbArt()); });
    step([this] { DataLinks::filldojangcombo(cmbdojang()); });
    // From here on a combo change may refill. It must come after both combos are filled, or each
    // of them could start a read of its own.
    m_loading = false;
    retitle();
}

void frmContracts::setupbars()
{
    menus::buildMenuBar(menus::MemberListBar, menubar(), this);
    showMenuBar();
    // The action is kept in a member because toolClicked recognises the tool by comparing
    // pointers.
    m_collapse = ctb()->addAction(IconTheme::icon(QStringLiteral("collapse")),
                                  QStringLiteral("Collapse all"));
    m_collapse->setObjectName(QStringLiteral("collapse"));
    m_collapse->setToolTip(QStringLiteral("Collapse all"));
}

// --- Caption, art and location ---------------------------------------------------------------

void frmContracts::retitle()
{
    setWindowTitle(cmbdojang()->currentText() + QStringLiteral("-Contracts"));
}

// A combo index change caused here arrives in cmbArt_Click, which ignores it while the window is
// neither filled nor visible. An opener therefore calls this before setdojang.
void frmContracts::setart(const QString& artKey)
{
    chooseArt(artKey);
}

void frmContracts::setdojang(const QString& locationKey)
{
    // Compared before chooseLocation, since afterwards the two keys would match in any case. If a
    // new combo already shows location 3 and the opener asks for 3, no index change is sent, and
    // the call of combo_Click below does the fill.
    const bool unchanged = locationKey == this->locationKey();
    chooseLocation(locationKey);
    // The opener's choice fills a new window even when the combo already showed it.
    if (unchanged && !m_filled && !m_loading)
        combo_Click();
}

QString frmContracts::selectedart() const
{
    return artKey();
}

QString frmContracts::selecteddojang() const
{
    return locationKey();
}

void frmContracts::cmbArt_Click()
{
    // A new window is preset art first, then location: one fill, for both.
    if (!m_filled && !isVisible())
        return;
    combo_Click();
}

// The common end of art and location changes: new rows first, then the caption from the location
// now chosen.
void frmContracts::combo_Click()
{
    if (m_loading)
        return;
    repopulate();
    grid().refresh();
    retitle();
}

void frmContracts::updateart()
{
    // Refilling the combo may or may not send an index change, so the rows are rebuilt explicitly
    // afterwards.
    DataLinks::fillartcombo(cmbArt());
    repopulate();
}

// Which art changed does not matter here; the combo and the whole list are read again for any of
// them.
void frmContracts::updateart(const QString&, const QString&)
{
    updateart();
}

// --- Refill ----------------------------------------------------------------------------------

void frmContracts::repopulate()
{
    // Reading comes before showing: if the query throws, showList is not reached and the present
    // rows stay.
    const auto view = readList();
    showList(*view);
}

// An empty location drops the location condition, so members of every location are listed. Rows
// without an art are let through in both queries, which keeps members who have none in the list.
// The values are bound in the order of the question marks.
std::unique_ptr<Db::Recordset> frmContracts::readList() const
{
    const QString location = selecteddojang();
    const QString art = selectedart();
    return location.isEmpty()
               ? DBCalls::gConn().openRecordset(
                     QStringLiteral("select * from [Contracts View] where artk=? or artk is null"),
                     {art})
               : DBCalls::gConn().openRecordset(
                     QStringLiteral("select * from [Contracts View] where Dojang=? and "
                                    "(artk=? or artk is null)"),
                     {location, art});
}

void frmContracts::showList(Db::Recordset& view)
{
    // Whatever the list shows now, a reload under way would only write older rows over it.
    m_reloading = false;
    // This cannot destroy the view being shown, because reloadSlice moves its recordset into a
    // local variable before calling.
    m_reloadRead.reset();
    cRedrawSort freeze;
    freeze.storedisable(grid());
    int currentRow = -1;
    // Recorded before contracts_init clears the grid, and by row key, since row numbers mean
    // nothing after a refill.
    m_expanded.recordListState(grid(), currentRow, kContractRowKey);
    contracts_init(grid(), *defaults());
    contracts_repopulate(grid(), view, m_membercount, selectedart());
    m_expanded.resetListState(grid(), currentRow, kContractRowKey);
    freeze.enable();
    // Reached only when the fill did not throw. After a failed first fill the flag stays false,
    // and the next showEvent tries again.
    m_filled = true;
    showstatus();
}

// Drops a list read for an earlier reload, so that the first slice reads afresh.
void frmContracts::startReload()
{
    m_reloading = true;
    m_reloadRead.reset();
}

// Returns true when nothing is left to do. Normally the first call reads and returns false, and
// the second shows and returns true. If the user changes the location between the two, showList
// ends the reload and the second call returns true at once. A read that throws leaves the reload
// pending, so the next call reads again.
bool frmContracts::reloadSlice()
{
    if (!m_reloading)
        return true;
    if (!m_reloadRead) {
        m_reloadRead = readList();
        return false;
    }
    const std::unique_ptr<Db::Recordset> view = std::move(m_reloadRead);
    showList(*view);
    return true;
}

void frmContracts::updateMembers()
{
    repopulate();
}

// Loads the children before opening the row; for a member already loaded, only the opening
// remains.
void frmContracts::expandchild(int row)
{
    GridRedrawOff redrawOff(grid());
    tlstContracts_Expand(row);
    grid().setExpanded(row, true);
}

void frmContracts::showstatus()
{
    panel(1)->setText(
        QString::number(m_membercount) + QStringLiteral(" Active") +
        (m_membercount == 1 ? QStringLiteral(" Student") : QStringLiteral(" Students")));
    // Nothing sums what the listed members owe, so the panel claims no amount.
    panel(2)->clear();
}

// --- Report parameters -----------------------------------------------------------------------

QString frmContracts::makesqlparam(const QString& kind, const QString& field) const
{
    // Only member rows count: a selected requirement or contract row is passed over, so the key
    // list can be empty even with rows selected. A kind not handled here gets ReportParams::all().
    if (kind == QLatin1String("Student")) {
        QStringList keys;
        const Grid& g = grid();
        for (int i = 0; i < g.selectedCount(); ++i) {
            const int row = g.selectedRow(i);
            if (g.text(row, kContractRowKind) == QLatin1String("Student"))
                keys << g.text(row, kContractRowKey);
        }
        return ReportParams::in(field, keys);
    }
    if (kind == QLatin1String("Art"))
        return ReportParams::equals(field, selectedart());
    if (kind == QLatin1String("Venue"))
        return ReportParams::equals(field, selecteddojang());
    return ReportParams::all();
}

// --- Toolbar, menus --------------------------------------------------------------------------

void frmContracts::toolClicked(QAction* tool)
{
    // Both the collapse tool and any other tool end in a fresh caption.
    if (tool == m_collapse)
        grid().collapseAll();
    retitle();
}

void frmContracts::menuClicked(int index)
{
    menus::memberListMenuClick(menubar(), index, this, grid(), selectedart(), selecteddojang());
}

void frmContracts::menuOpening(int index)
{
    // The returned text names the menu being opened; only the student menu holds the items that
    // depend on the selection.
    if (menus::menuInitPopup(menubar(), index, this, &grid()) == QLatin1String("mnuStudentsTOP"))
        enablestudentitems(menubar());
}

// Serves both the menu bar and the context menu. An index of 0 means the menu lacks the item,
// which is then skipped. With three rows selected, editstud is enabled and newstudfam is not.
void frmContracts::enablestudentitems(PopupMenu& menu)
{
    const int selected = grid().selectedCount();
    const int family = menu.indexOfKey(QStringLiteral("newstudfam"));
    if (family != 0)
        menu.setEnabled(family, selected == 1);
    const int edit = menu.indexOfKey(QStringLiteral("editstud"));
    if (edit != 0)
        menu.setEnabled(edit, selected >= 1);
}

// --- List events -----------------------------------------------------------------------------

void frmContracts::listMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double, double)
{
    if (!(buttons & Qt::RightButton))
        return;
    // Has to precede the showing of the menu, which would otherwise appear with the states of the
    // previous selection.
    enablestudentitems(m_pop);
    QWidget* owner = list()->viewport();
    // The menu opens at the mouse cursor, converted to viewport coordinates; the position passed
    // to the event is not used.
    const int chosen = PopupMenuView::show(m_pop, owner, owner->mapFromGlobal(QCursor::pos()));
    menus::doStudentMenu(chosen, m_pop, &grid(), selectedart(), selecteddojang());
}

void frmContracts::listDoubleClicked(int row)
{
    tlstContracts_DblClick(row);
}

void frmContracts::listExpanded(int row)
{
    tlstContracts_Expand(row);
}

void frmContracts::listCellEdited(int row, int column)
{
    tlstContracts_CellEdited(row, column);
}

void frmContracts::listDropped(const QMimeData* data, Qt::DropAction effect,
                               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                               double y)
{
    tlstContracts_Drop(data, effect, buttons, modifiers, x, y);
}

void frmContracts::tlstContracts_DblClick(int row)
{
    if (row < 0)
        return;
    Grid& g = grid();
    const QString kind = g.text(row, kContractRowKind);
    // A window that fails to open leaves the list as it was; the failure goes to the log.
    try {
        if (kind == QLatin1String("Student")) {
            Routines::openstudent(g.text(row, kContractRowKey), selectedart());
        } else if (kind == QLatin1String("Contractrel")) {
            Routines::opencontractconfig(g.text(row, kContractRowKey), list());
        } else if (kind == QLatin1String("Contract")) {
            // A contract row has no value under kContractRowKey; its key is stored as contractk.
            // This is also the only kind after which all lists are reloaded.
            Routines::opencoverageeditor(g.text(row, QStringLiteral("contractk")), this);
            Routines::reloadall();
        }
    } catch (const talvora::Error& error) {
        qCWarning(lcContracts).noquote()
            << "Nothing opened from the contracts list:" << error.message();
    }
}

// Acts only on the active box of a top-level member row. The box already shows the new state when
// this runs. If setActive throws, the box has been put back and neither the filter value nor the
// other lists are touched.
void frmContracts::tlstContracts_CellEdited(int row, int column)
{
    Grid& g = grid();
    if (column != kActive || g.rowDepth(row) != 0 ||
        g.text(row, kContractRowKind) != QLatin1String("Student"))
        return;
    GridCell box = g.cell(row, column);
    const bool active = box.check() == Qt::Checked;
    // The box shows what is stored until the write has gone through.
    box.setCheck(active ? Qt::Unchecked : Qt::Checked);
    Members::setActive(DBCalls::gConn(),
                       Members::listedMember(g, row, g.text(row, kContractRowKey)), active);
    box.setCheck(active ? Qt::Checked : Qt::Unchecked);
    // Only the inactive bit changes, any other filter bits survive: unticking turns 0 into 1,
    // ticking again turns 1 into 0. The count in the status panel is left to the next showList.
    g.setFilterValue(row, active ? g.filterValue(row) & ~kInactiveFlag
                                 : g.filterValue(row) | kInactiveFlag);
    Routines::reloadall();
}

// Loads a member's children once. contracts_repopulate sets ChildrenToLoad on each row it adds, so
// after a refill the next expansion reads the history again.
void frmContracts::tlstContracts_Expand(int row)
{
    Grid& g = grid();
    if (g.childState(row) != Grid::ChildrenToLoad)
        return;
    GridRedrawOff redrawOff(g);
    // The level gets its columns before contractlist_repopulate writes values under their keys.
    contractlist_init(g.childLevel(row), defaults());
    contractlist_repopulate(g, row, g.text(row, kContractRowKey));
}

void frmContracts::listColumnResized(GridLevel*, int column)
{
    contractlist_syncwidth(grid(), column);
}

// Handles two kinds of dragged rows: members are moved to this window's location, stock opens a
// payment for the member under the pointer. Without a source list or a chosen location, neither
// happens.
void frmContracts::tlstContracts_Drop(const QMimeData* data, Qt::DropAction effect,
                                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                      double x, double y)
{
    GridView* sourceView = droppedFromList();
    const QString location = selecteddojang();
    if (!sourceView || location.isEmpty())
        return;
    Grid& source = sourceView->grid();
    Grid& target = grid();
    const int targetRow = drag().finditem(x, y);
    bool stockTaken = false;
    // The source rows are read before anything reloads the lists.
    QList<Members::ListedMember> movedMembers;
    for (int i = 0; i < source.selectedCount(); ++i) {
        const int row = source.selectedRow(i);
        const QString kind = source.text(row, kContractRowKind);
        if (kind == QLatin1String("Student")) {
            movedMembers << Members::listedMember(source, row, menus::rowMemberKey(source, row));
        } else if ((kind == QLatin1String("StockItem") || kind == QLatin1String("StockFamily")) &&
                   !stockTaken && targetRow >= 0) {
            // Only the first stock row counts, even if the target turns out not to be a member:
            // three items dropped on one member open one payment.
            stockTaken = true;
            if (target.text(targetRow, kContractRowKind) == QLatin1String("Student"))
                Routines::openpayment(target.text(targetRow, kContractRowKey), nullptr, targetRow,
                                      sourceView, QString());
        }
    }
    // A drop without members still clears the selection and reloads.
    if (movedMembers.isEmpty()) {
        source.clearSelection();
        Routines::reloadall();
        return;
    }
    const QString locationName = cmbdojang()->currentText();
    // If this throws, the selection stays and nothing is reloaded. Only the reload further down is
    // caught, so a failed move is not reported as a stored one.
    Members::moveToLocation(DBCalls::gConn(), movedMembers, location, locationName);
    source.clearSelection();
    try {
        Routines::reloadall();
    } catch (const talvora::Error& error) {
        // The move is stored: a list that could not be read again is told as just that.
        qCWarning(lcContracts).noquote() << "Lists not read again after a move:" << error.message();
        Dialogs::inform(QStringLiteral("Members Moved"),
                        QStringLiteral("The members were moved to %1, but the lists could not be "
                                       "read again (%2). Choose the location again to see them.")
                            .arg(locationName, error.message()),
                        Dialogs::Icon::Warning);
    }
}

// --- Window events ---------------------------------------------------------------------------

void frmContracts::showEvent(QShowEvent* event)
{
    // Filled first, so that the columns fit the contracts shown.
    if (!m_filled)
        EventGuard::run(lcContracts(), [this] { combo_Click(); });
    MainListFrame::showEvent(event);
}
