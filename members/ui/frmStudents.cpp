#include "members/ui/frmStudents.h"

#include "core/DBCalls.h"
#include "core/PromotionCheck.h"
#include "core/RoutinesUtil.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/EventGuard.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "lists/RoutinesGrid.h"
#include "lists/cRedrawSort.h"
#include "lists/cSelections.h"
#include "lists/cformdefault.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/GridRedrawOff.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/SliceRunner.h"
#include "lists/ui/cDrag.h"
#include "lists/ui/cWindowDefaults.h"
#include "members/ui/MemberListColumns.h"
#include "members/ui/StudentUpdater.h"
#include "members/ui/frmstudentpopup.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTimer>
#include <QToolBar>
#include <utility>

namespace {

const QString kKey = QStringLiteral("k");

// Filter values of a member row: bit 1 inactive, bit 2 matches the search.
constexpr int kActiveOther = 0;
constexpr int kInactiveOther = 1;
constexpr int kActiveMatch = 2;
constexpr int kInactiveMatch = 3;

// The year of a member row's birth date; rows without one carry the text "1/1/1900".
int birthYear(const QVariant& dob)
{
    const QDateTime date = dob.toDateTime();
    if (date.isValid())
        return date.date().year();
    const QDate typed = QDate::fromString(dob.toString(), QStringLiteral("M/d/yyyy"));
    return typed.isValid() ? typed.year() : 1900;
}

// The columns a fill fits to their values.
QList<int> fittedMemberColumns()
{
    using namespace ListCode::MemberColumn;
    return {kMemberNumber, kGrade, kFirstName, kLastName, kOrders, kBalance, kActive, kRating};
}

} // namespace

frmStudents::frmStudents(QWidget* parent)
    : MainListFrame(MemberListKind, lcMembers(),
                    {.listName = QStringLiteral("tlstMonth"),
                     .size = {420, 520},
                     .panels = {QStringLiteral("sbPanel1"), QStringLiteral("sbPanel2")},
                     .artAndLocation = true,
                     .searchRow = true,
                     .tips = true,
                     .photo = {&frmstudentpopup::showstudent, &frmstudentpopup::unload}},
                    parent)
{
    WindowKinds::mark(this, MemberListKind);
    connect(cmbArt(), &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmStudents::cmbArt_Click));
    connect(cmbdojang(), &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmStudents::cmbdojang_Click));
    connect(txtSearch(), &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &frmStudents::txtSearch_Change));
    connect(&m_pop, &PopupMenu::initPopupMenu, this, [this](int index) {
        EventGuard::run(lcMembers(), [&] { menus::menuInitPopup(m_pop, index, this, &grid()); });
    });
    Form_Load();
}

void frmStudents::Form_Load()
{
    m_fitWindow = !ListCode::gWinDefaults().hasStoredSize(this);
    lastparent = QStringLiteral("-");
    // A step that fails is reported and loading goes on with the next.
    const auto step = [](const std::function<void()>& work) { EventGuard::run(lcMembers(), work); };
    step([this] { buildbars(); });
    step([this] { ListCode::memberlist_init(grid(), *defaults()); });
    step([this] { DataLinks::fillartcombo(cmbArt()); });
    step([this] { DataLinks::filldojangcombo(cmbdojang()); });
    m_loading = false;
    retitle();
}

void frmStudents::buildbars()
{
    menus::buildMenuBar(menus::MemberListBar, menubar(), this);
    showMenuBar();

    m_inactive = addTool(QStringLiteral("inactive"), QStringLiteral("showhidden"),
                         QStringLiteral("Show Inactive Students"), true);
    m_collapse = addTool(QStringLiteral("collapse"), QStringLiteral("collapse"),
                         QStringLiteral("Collapse all"), false);
    m_find = addTool(QStringLiteral("find"), QStringLiteral("studentsearch"),
                     QStringLiteral("Search"), true);
    m_recommend = addTool(QStringLiteral("recommend"), QStringLiteral("promoteicon"),
                          QStringLiteral("Show Recommended Promotions"), true);
    // Recommendations come from gradings; without its check there is nothing to show.
    Routines::offerCommand(*m_recommend, PromotionCheck::shared() != nullptr);
    m_searchMode = false;
}

QAction* frmStudents::button(const QString& key) const
{
    return tool(key);
}

// --- Caption, art and location ---------------------------------------------------------------

void frmStudents::retitle()
{
    if (m_searchMode)
        setWindowTitle(QStringLiteral("Search for '") + txtSearch()->text() + QLatin1Char('\''));
    else
        setWindowTitle(cmbdojang()->currentText() + QStringLiteral("-Students"));
}

void frmStudents::pickFirstDojang()
{
    if (cmbdojang()->count() > 0)
        cmbdojang()->setCurrentIndex(0);
}

void frmStudents::readFirstRows()
{
    if (!m_reload)
        return;
    const bool whole = reloadSlice();
    if (m_fitWindow)
        fitToContents();
    if (!whole && !ListCode::slicesRunning(this))
        ListCode::runSlices(this);
}

void frmStudents::setart(const QString& artKey)
{
    chooseArt(artKey);
}

bool frmStudents::showsInactive() const
{
    return m_inactive->isChecked();
}

void frmStudents::setShowsInactive(bool shown)
{
    m_inactive->setChecked(shown);
}

void frmStudents::setdojang(const QString& locationKey)
{
    chooseLocation(locationKey);
}

QString frmStudents::selectedart() const
{
    return artKey();
}

QString frmStudents::selecteddojang() const
{
    return locationKey();
}

void frmStudents::cmbArt_Click()
{
    if (m_loading || !isVisible())
        return;
    cmbdojang_Click();
}

void frmStudents::cmbdojang_Click()
{
    if (m_loading)
        return;
    m_searchMode = false;
    repopulate();
    grid().refresh();
    retitle();
}

// --- Search ----------------------------------------------------------------------------------

QString frmStudents::searchText() const
{
    return Routines::trimBlanks(txtSearch()->text()).toLower();
}

bool frmStudents::searchActive() const
{
    return m_searchMode && !searchText().isEmpty();
}

void frmStudents::txtSearch_Change()
{
    const bool typed = !searchText().isEmpty();
    if (!typed && m_searchMode) {
        m_searchMode = false;
        repopulate();
    } else if (typed && m_searchMode) {
        markmatches();
        showcounts();
    } else if (typed) {
        m_searchMode = true;
        repopulate();
    }
    retitle();
}

void frmStudents::markmatches()
{
    try {
        BusyPointer busy;
        const QString text = txtSearch()->text().toLower();
        m_totals.matchCount = 0;
        m_totals.matchOwing = {};
        GridRedrawOff redrawOff(grid());
        Grid& g = grid();
        for (int i = 0; i < g.topRowCount(); ++i) {
            const int row = g.topRow(i);
            if (Routines::rowmatchesmember(g, row, text)) {
                g.setFilterValue(row, g.filterValue(row) | kActiveMatch);
                ++m_totals.matchCount;
                if (g.cell(row, QStringLiteral("active")).check() == Qt::Checked)
                    m_totals.matchOwing += ListCode::owedOnRow(g, row);
            } else {
                g.setFilterValue(row, g.filterValue(row) & ~kActiveMatch);
            }
        }
    } catch (const talvora::Error& error) {
        qCWarning(lcMembers).noquote() << "The search marks stopped:" << error.message();
    }
}

// --- Filling ---------------------------------------------------------------------------------

ListCode::MemberListFill frmStudents::fillOptions(bool updateMode) const
{
    ListCode::MemberListFill how;
    how.searchText = searchText();
    how.searchMode = m_searchMode;
    how.showPromotions = false;
    how.artk = selectedart();
    how.updateMode = updateMode;
    return how;
}

void frmStudents::fillList(bool updateMode)
{
    const QString location = m_searchMode ? QString() : selecteddojang();
    if (!updateMode && m_fillsInSlices) {
        startSlicedFill();
        return;
    }
    // A list longer than a slice, shown: its first rows at once, the rest while the desk goes on.
    if (!updateMode && !m_fillsWhole && isVisible() && longerThanASlice(location)) {
        fillInSlices();
        return;
    }
    if (!updateMode)
        m_filledAs = listFilledNow();
    // A whole refill is as up to date as a reload would make it.
    if (!updateMode) {
        m_reload.reset();
        m_fitLayout.reset();
        drawAddedRows(false);
    }
    auto members = updateMode ? ListCode::openBroadcastMembers(DBCalls::gConn(), location)
                              : ListCode::openMemberList(DBCalls::gConn(), location);
    // With recommendations shown, a broadcast checks every listed member again.
    if (!updateMode || m_recommend->isChecked()) {
        fillFrom(*members, updateMode);
    } else {
        // The broadcast's members are the ones whose rows can change.
        QStringList named = Members::studentUpdater().batch();
        named.removeAll(QString());
        named.removeDuplicates();
        fillFrom(*members, true, &named);
    }
    // The rows read are freed at the next turn, so that the list is drawn first.
    QTimer::singleShot(0, this, [read = std::shared_ptr<Db::Recordset>(std::move(members))] {});
}

void frmStudents::fillFrom(Db::Recordset& members, bool updateMode, const QStringList* named)
{
    lastparent = QStringLiteral("-");
    cRedrawSort freeze;
    freeze.storedisable(grid());
    // Every fill of some rows finds them in the member rows' map, and named members' expanded
    // rows are looked at alone: a slice of the day's reload or a broadcast costs its members,
    // not the list. A whole fill makes the list anew, and the map with it when next needed.
    if (!updateMode)
        m_rowIds.reset();
    QHash<QString, int>* rowIds = updateMode ? rowMap() : nullptr;
    const bool byMap = rowIds && named;
    int currentRow = -1;
    if (byMap) {
        m_expanded.clear();
        for (int row : rowsOf(*named)) {
            if (grid().isExpanded(row))
                m_expanded.add(grid().text(row, kKey));
        }
    } else {
        m_expanded.recordListState(grid(), currentRow, kKey);
    }
    // Named members: only their rows are written, so only theirs are expanded again.
    if (named && !byMap) {
        QSet<QString> rewritten;
        for (const QString& k : *named)
            rewritten.insert(k.toCaseFolded());
        ExpandedList all = m_expanded;
        m_expanded.clear();
        for (int i = 0; i < all.count(); ++i) {
            if (rewritten.contains(all.key(i).toCaseFolded()))
                m_expanded.add(all.key(i));
        }
    }
    // A refresh changes only some rows and leaves the selection alone.
    cSelections selected;
    if (!updateMode)
        selected.record(grid(), kKey);

    ListCode::MemberListFill how = fillOptions(updateMode);
    how.named = named;
    how.rowIds = rowIds;
    std::vector<int> written;
    how.written = &written;
    // A whole fill hands back the rows of the members selected or expanded before, which alone
    // are looked at again.
    QSet<QString> sought;
    std::vector<int> soughtRows;
    if (!updateMode) {
        sought = selected.keys();
        sought.unite(m_expanded.keySet());
        how.soughtKeys = &sought;
        how.soughtRows = &soughtRows;
    }
    ListCode::memberlist_fill(grid(), members, how, m_totals);
    if (!updateMode)
        m_inactiveStale = false;
    if (m_recommend->isChecked())
        promotionPass(named);
    applyfilter();

    if (byMap) {
        QStringList expanded;
        for (int i = 0; i < m_expanded.count(); ++i)
            expanded << m_expanded.key(i);
        for (int row : rowsOf(expanded)) {
            if (grid().childState(row) == Grid::ChildrenToLoad || grid().childCount(row) > 0)
                expandchild(row);
        }
    } else if (!updateMode) {
        m_expanded.resetListStateOf(grid(), currentRow, kKey, soughtRows);
    } else {
        m_expanded.resetListState(grid(), currentRow, kKey);
    }
    if (!updateMode) {
        selected.reselectUnder(grid(), kKey, soughtRows);
        fitToContents();
    }
    // A refresh wrote only its members' rows, so only they can be out of order; but a whole
    // promotion pass may have changed any row.
    if (updateMode && (named || !m_recommend->isChecked()))
        freeze.enable(written);
    else
        freeze.enable();
    showcounts();
}

QHash<QString, int>* frmStudents::rowMap()
{
    if (m_reload) {
        if (!m_reload->mapped) {
            m_reload->rowIds = ListCode::memberRowIds(grid());
            m_reload->mapped = true;
        }
        return &m_reload->rowIds;
    }
    if (!m_rowIds)
        m_rowIds = ListCode::memberRowIds(grid());
    return &*m_rowIds;
}

const QHash<QString, int>* frmStudents::rowMapIfMade() const
{
    if (m_reload)
        return m_reload->mapped ? &m_reload->rowIds : nullptr;
    return m_rowIds ? &*m_rowIds : nullptr;
}

QList<int> frmStudents::rowsOf(const QStringList& members) const
{
    QList<int> rows;
    const QHash<QString, int>* rowIds = rowMapIfMade();
    if (!rowIds)
        return rows;
    for (const QString& k : members) {
        const auto it = rowIds->constFind(k.toCaseFolded());
        const int row = it == rowIds->cend() ? -1 : grid().rowOfId(*it);
        if (row >= 0)
            rows << row;
    }
    return rows;
}

void frmStudents::startReload()
{
    // The reload keeps a map of its own, handed on when it ends. A sliced fill not yet through
    // has no rows of the members it passes over to mark as stale.
    m_rowIds.reset();
    m_reload = Reload{.location = m_searchMode ? QString() : selecteddojang(),
                      .activeOnly = !showsInactive() && !m_fitLayout};
}

void frmStudents::setFillsInSlices(bool on)
{
    m_fillsInSlices = on;
}

bool frmStudents::longerThanASlice(const QString& location) const
{
    return ListCode::memberKeysAfter(DBCalls::gConn(), location, QString(), m_sliceSize + 1)
               .size() > m_sliceSize;
}

frmStudents::FilledAs frmStudents::listFilledNow() const
{
    return {.location = m_searchMode ? QString() : selecteddojang(),
            .art = selectedart(),
            .search = m_searchMode};
}

void frmStudents::fillInSlices()
{
    // The same list read again is rewritten in place, keeping its rows, selection and expanded
    // rows as the day's reload does; another list starts empty.
    if (m_filledAs == listFilledNow() && !m_fitLayout && grid().topRowCount() > 0) {
        startReload();
    } else {
        // Letting go of a long list costs a turn of its own: the list shows empty for that turn
        // and its first rows come with the next. An empty list shows its first rows at once.
        const bool emptying = grid().topRowCount() > 0 && !m_fitWindow;
        startSlicedFill();
        if (!emptying)
            reloadSlice();
        // A window opening without a size of its own is sized on its first rows.
        if (m_fitWindow)
            fitToContents();
    }
    if (!ListCode::slicesRunning(this))
        ListCode::runSlices(this);
}

void frmStudents::startSlicedFill()
{
    m_filledAs = listFilledNow();
    {
        cRedrawSort freeze;
        freeze.storedisable(grid());
        lastparent = QStringLiteral("-");
        m_expanded.clear();
        grid().clear();
        m_totals = {};
        freeze.enable();
    }
    m_inactiveStale = false;
    m_rowIds.reset();
    m_rowsDrawn = 0;
    m_fitLayout = std::make_shared<cformdefault>();
    m_fitLayout->copy(defaults());
    m_reload = Reload{.location = m_searchMode ? QString() : selecteddojang(), .mapped = true};
    showcounts();
}

bool frmStudents::reloadSlice()
{
    if (!m_reload)
        return true;
    Reload& reload = *m_reload;
    // The member rows mapped in a slice of their own: on a large location the map alone costs
    // a slice.
    if (!reload.mapped) {
        reload.rowIds = ListCode::memberRowIds(grid());
        reload.mapped = true;
        return false;
    }
    Db::Connection& conn = DBCalls::gConn();
    if (!reload.keysRead) {
        const QStringList keys = ListCode::memberKeysAfter(conn, reload.location, reload.after,
                                                           m_sliceSize, reload.activeOnly);
        if (!keys.isEmpty()) {
            reload.after = keys.last();
            for (const QString& k : keys)
                reload.seen.insert(k.toCaseFolded());
            // A member gone or moved since the keys were read goes too.
            fillFrom(*ListCode::openMembers(conn, keys, reload.location), true, &keys);
            drawAddedRows(m_fitLayout != nullptr);
            return false;
        }
        reload.keysRead = true;
        Grid& g = grid();
        // The member rows not read, found in the map rather than by reading every row.
        for (auto it = reload.rowIds.cbegin(); it != reload.rowIds.cend(); ++it) {
            const int row = reload.seen.contains(it.key()) ? -1 : g.rowOfId(it.value());
            if (row < 0)
                continue;
            // A hidden inactive row is read when it is shown.
            if (reload.activeOnly && !showsInactive() &&
                g.cell(row, QStringLiteral("active")).check() != Qt::Checked) {
                m_inactiveStale = true;
                continue;
            }
            reload.unseen << g.text(row, kKey);
        }
        // On a long list the walk of the map is a slice of its own.
        return false;
    }
    if (!reload.unseen.isEmpty()) {
        const QStringList keys = reload.unseen.mid(0, m_sliceSize);
        reload.unseen.remove(0, keys.size());
        const bool more = !reload.unseen.isEmpty();
        fillFrom(*ListCode::openMembers(conn, keys, reload.location), true, &keys);
        if (more && m_reload)
            return false;
    }
    // A sliced fill's view takes in the whole list, then its columns are fitted: each a slice of
    // its own on a long list.
    if (m_reload && m_drawingHeld) {
        drawAddedRows(false);
        return false;
    }
    // Every member was read again: no hidden row is stale any more.
    if (m_reload && !m_reload->activeOnly)
        m_inactiveStale = false;
    if (m_reload && m_reload->mapped)
        m_rowIds = std::move(m_reload->rowIds);
    m_reload.reset();
    drawAddedRows(false);
    if (m_fitLayout)
        fitFilledColumns();
    return true;
}

void frmStudents::fitToContents()
{
    fitColumns(defaults());
    // Once, on the first fill of a window whose kind had no size of its own when it opened.
    if (m_fitWindow)
        ListCode::fitwindow(*this, *list());
    m_fitWindow = false;
}

void frmStudents::fitColumns(const cformdefault* layout)
{
    ListCode::fitcolumns(*list(), layout, fittedMemberColumns(), 0,
                         m_fitWindow ? ListCode::FitRoom::WindowGrows
                                     : ListCode::FitRoom::WithinList);
}

void frmStudents::drawAddedRows(bool filling)
{
    const int rows = grid().topRowCount();
    const bool hold = filling && rows < 2 * m_rowsDrawn;
    if (!hold)
        m_rowsDrawn = rows;
    if (hold != m_drawingHeld) {
        m_drawingHeld = hold;
        grid().holdFlush(hold);
    }
}

void frmStudents::fitFilledColumns()
{
    const std::shared_ptr<cformdefault> layout = std::exchange(m_fitLayout, nullptr);
    fitColumns(layout.get());
    m_fitWindow = false;
}

void frmStudents::repopulate()
{
    fillList(false);
}

void frmStudents::updateMembers()
{
    fillList(true);
}

void frmStudents::promotionPass(const QStringList* members)
{
    const std::shared_ptr<PromotionCheck> check = PromotionCheck::shared();
    if (!check)
        return;
    check->reload();
    const QString art = selectedart();
    const int thisYear = Clock::today().year();
    const QIcon promote = IconTheme::icon(QStringLiteral("promoteicon"));
    Grid& g = grid();
    QList<int> rows;
    if (members && rowMapIfMade()) {
        rows = rowsOf(*members);
    } else {
        QSet<QString> named;
        if (members) {
            for (const QString& k : *members)
                named.insert(k.toCaseFolded());
        }
        for (int i = 0; i < g.topRowCount(); ++i) {
            const int row = g.topRow(i);
            if (!members || named.contains(g.text(row, kKey).toCaseFolded()))
                rows << row;
        }
    }
    // Every member's answer is recorded, or none is.
    Db::Transaction tx(DBCalls::gConn());
    for (int row : std::as_const(rows)) {
        const int age = thisYear - birthYear(g.value(row, QStringLiteral("DOB")));
        const bool due =
            check->checkperson(g.text(row, kKey), art, g.text(row, QStringLiteral("beltk")),
                               g.value(row, QStringLiteral("gradedate")).toDateTime(), age, true);
        g.cell(row, QStringLiteral("promote")).style().picture = due ? promote : QIcon();
    }
    tx.commit();
}

// --- Filter and status bar -------------------------------------------------------------------

void frmStudents::applyfilter()
{
    const bool search = searchActive();
    const bool showInactive = m_inactive->isChecked();
    Grid& g = grid();
    g.setFilterHidden(kActiveOther, search);
    g.setFilterHidden(kInactiveOther, !showInactive || search);
    g.setFilterHidden(kActiveMatch, false);
    g.setFilterHidden(kInactiveMatch, !showInactive && search);
}

void frmStudents::ShowHide()
{
    retitle();
    BusyPointer busy;
    if (!readPassedOverRows())
        grid().setFilterHidden(kInactiveOther, !m_inactive->isChecked());
}

bool frmStudents::readPassedOverRows()
{
    if (!m_inactive->isChecked() || !m_inactiveStale)
        return false;
    repopulate();
    // A refill in place shows the passed-over rows now and rewrites them as it comes to them.
    applyfilter();
    return true;
}

void frmStudents::refresh_sb()
{
    m_totals = {};
}

void frmStudents::showcounts()
{
    const bool search = searchActive();
    const QString prefix = search ? QStringLiteral("Found ") : QString();
    const QString suffix = search ? QString() : QStringLiteral(" Active");
    const qint32 count = search ? m_totals.matchCount : m_totals.activeCount;
    panel(1)->setText(prefix + QString::number(count) + suffix +
                      (count == 1 ? QStringLiteral(" Student") : QStringLiteral(" Students")));
    // What the active members listed owe: only those found, while searching.
    const Db::Currency owing = search ? m_totals.matchOwing : m_totals.totalOwing;
    panel(2)->setText(
        Db::jetFormat(QVariant::fromValue(owing), QStringLiteral("Currency")).toString() +
        QStringLiteral(" owing"));
}

// --- Toolbar and menu bar --------------------------------------------------------------------

void frmStudents::toolClicked(QAction* tool)
{
    ctb_ButtonClick(tool);
}

void frmStudents::ctb_ButtonClick(QAction* button)
{
    if (button == m_inactive) {
        if (!readPassedOverRows())
            applyfilter();
    } else if (button == m_collapse) {
        grid().collapseAll();
    } else if (button == m_find) {
        txtSearch()->setVisible(m_find->isChecked());
        if (m_find->isChecked()) {
            txtSearch()->setFocus();
            txtSearch()->selectAll();
        }
        if (!m_find->isChecked() && m_searchMode) {
            m_searchMode = false;
            repopulate();
        } else if (!m_searchMode && m_find->isChecked() && !searchText().isEmpty()) {
            m_searchMode = true;
            repopulate();
        }
        // The caption says whether the list is a search.
        retitle();
    } else if (button == m_recommend) {
        BusyPointer busy;
        GridRedrawOff redrawOff(grid());
        grid()
            .topLevel()
            .column(ListCode::MemberColumn::kPromote)
            .setVisible(m_recommend->isChecked());
        if (m_recommend->isChecked())
            promotionPass();
    }
}

void frmStudents::menuClicked(int index)
{
    menus::memberListMenuClick(menubar(), index, this, grid(), selectedart(), selecteddojang());
}

void frmStudents::menuOpening(int index)
{
    if (menus::menuInitPopup(menubar(), index, this, &grid()) == QLatin1String("mnuStudentsTOP"))
        enablestudentitems(menubar());
}

// --- Window events ---------------------------------------------------------------------------

void frmStudents::Form_Activate()
{
    if (!selecteddojang().isEmpty())
        return;
    pickFirstDojang();
    // Without any location the list shows every member, once.
    if (selecteddojang().isEmpty() && grid().topRowCount() == 0)
        repopulate();
}

void frmStudents::changeEvent(QEvent* event)
{
    MainListFrame::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        EventGuard::run(lcMembers(), [this] { Form_Activate(); });
}
