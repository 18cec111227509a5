#include "members/ui/frmStudents.h"

#include "core/DBCalls.h"
#include "core/PromotionCheck.h"
#include "core/RoutinesUtil.h"
#include "core/ui/BusyPointer.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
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
#include "lists/ui/MainListClose.h"
#include "lists/ui/cDrag.h"
#include "lists/ui/cToolTip.h"
#include "lists/ui/cWindowDefaults.h"
#include "members/ui/MemberListColumns.h"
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
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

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

} // namespace

frmStudents::frmStudents(QWidget* parent)
    : QWidget(parent, Qt::Window), m_cbar(new QWidget(this)), m_ctbmenu(new QMenuBar(m_cbar)),
      m_ctb(new QToolBar(m_cbar)), m_cmbArt(new QComboBox(m_ctb)),
      m_cmbdojang(new QComboBox(m_ctb)), m_txtSearch(new QLineEdit(m_cbar)),
      m_list(new GridView(this)), m_sb(new QStatusBar(this)), m_sbCount(new QLabel(m_sb)),
      m_sbOwing(new QLabel(m_sb))
{
    WindowKinds::mark(this, MemberListKind);
    m_cbar->setObjectName(QStringLiteral("cbar"));
    m_ctbmenu->setObjectName(QStringLiteral("ctbmenu"));
    m_ctbmenu->setNativeMenuBar(false);
    m_ctb->setObjectName(QStringLiteral("ctb"));
    m_cmbArt->setObjectName(QStringLiteral("cmbArt"));
    m_cmbdojang->setObjectName(QStringLiteral("cmbdojang"));
    m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
    m_list->setObjectName(QStringLiteral("tlstMonth"));
    m_sb->setObjectName(QStringLiteral("sb"));
    m_sbCount->setObjectName(QStringLiteral("sbPanel1"));
    m_sbOwing->setObjectName(QStringLiteral("sbPanel2"));
    m_sb->addWidget(m_sbCount, 1);
    m_sb->addWidget(m_sbOwing, 1);
    m_sb->setSizeGripEnabled(true);

    auto* bands = new QVBoxLayout(m_cbar);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(1);
    bands->addWidget(m_ctbmenu);
    bands->addWidget(m_ctb);
    bands->addWidget(m_txtSearch);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(1);
    layout->addWidget(m_cbar);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_sb);
    resize(420, 520);

    connect(&m_menubar, &PopupMenu::click, this, &frmStudents::menubar_Click);
    connect(&m_menubar, &PopupMenu::initPopupMenu, this, &frmStudents::menubar_InitPopupMenu);
    connect(m_cmbArt, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmStudents::cmbArt_Click));
    connect(m_cmbdojang, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmStudents::cmbdojang_Click));
    connect(m_txtSearch, &QLineEdit::textChanged, this,
            EventGuard::guarded(this, &frmStudents::txtSearch_Change));
    connect(m_ctb, &QToolBar::actionTriggered, this,
            EventGuard::guarded(this, &frmStudents::ctb_ButtonClick));
    wireList();
    Form_Load();
}

frmStudents::~frmStudents()
{
    if (m_limit.holdsWindow())
        m_limit.unSet();
}

void frmStudents::Form_Load()
{
    m_limit.setupKind(this);
    m_defaults = ListCode::gWinDefaults().getdefaults(this);
    m_fitWindow = !ListCode::gWinDefaults().hasStoredSize(this);
    lastparent = QStringLiteral("-");
    // A step that fails is reported and loading goes on with the next.
    const auto step = [](const std::function<void()>& work) { EventGuard::run(lcMembers(), work); };
    step([this] { buildbars(); });
    step([this] { ListCode::memberlist_init(grid(), *m_defaults); });
    step([this] { DataLinks::fillartcombo(m_cmbArt); });
    step([this] { DataLinks::filldojangcombo(m_cmbdojang); });
    m_loading = false;
    retitle();
}

void frmStudents::buildbars()
{
    menus::buildMenuBar(menus::MemberListBar, m_menubar, this);
    PopupMenuView::fillMenuBar(m_menubar, m_ctbmenu);

    m_ctb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_ctb->addWidget(m_cmbArt);
    m_ctb->addWidget(m_cmbdojang);
    m_ctb->addSeparator();
    const auto add = [this](const char* key, const char* icon, const char* tip, bool checkable) {
        QAction* action =
            m_ctb->addAction(IconTheme::icon(QString::fromLatin1(icon)), QString::fromLatin1(tip));
        action->setObjectName(QString::fromLatin1(key));
        action->setToolTip(QString::fromLatin1(tip));
        action->setCheckable(checkable);
        return action;
    };
    m_inactive = add("inactive", "showhidden", "Show Inactive Students", true);
    m_collapse = add("collapse", "collapse", "Collapse all", false);
    m_find = add("find", "studentsearch", "Search", true);
    m_recommend = add("recommend", "promoteicon", "Show Recommended Promotions", true);
    // Recommendations come from gradings; without its check there is nothing to show.
    Routines::offerCommand(*m_recommend, PromotionCheck::shared() != nullptr);
    m_searchMode = false;

    m_txtSearch->setMinimumWidth(50);
    m_txtSearch->setVisible(false);
}

Grid& frmStudents::grid() const
{
    return m_list->grid();
}

QAction* frmStudents::button(const QString& key) const
{
    for (QAction* action : m_ctb->actions()) {
        if (action->objectName() == key)
            return action;
    }
    return nullptr;
}

QLabel* frmStudents::sbPanel(int panel) const
{
    return panel == 1 ? m_sbCount : panel == 2 ? m_sbOwing : nullptr;
}

// --- Caption, art and location ---------------------------------------------------------------

void frmStudents::retitle()
{
    if (m_searchMode)
        setWindowTitle(QStringLiteral("Search for '") + m_txtSearch->text() + QLatin1Char('\''));
    else
        setWindowTitle(m_cmbdojang->currentText() + QStringLiteral("-Students"));
}

void frmStudents::pickFirstDojang()
{
    if (m_cmbdojang->count() > 0)
        m_cmbdojang->setCurrentIndex(0);
}

void frmStudents::setart(const QString& artKey)
{
    ComboItems::selectKey(m_cmbArt, artKey);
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
    ComboItems::selectKey(m_cmbdojang, locationKey);
}

QString frmStudents::selectedart() const
{
    return ComboItems::currentKey(m_cmbArt);
}

QString frmStudents::selecteddojang() const
{
    return ComboItems::currentKey(m_cmbdojang);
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
    return Routines::trimBlanks(m_txtSearch->text()).toLower();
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
        const QString text = m_txtSearch->text().toLower();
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
    lastparent = QStringLiteral("-");
    cRedrawSort freeze;
    freeze.storedisable(grid());
    int currentRow = -1;
    m_expanded.recordListState(grid(), currentRow, kKey);
    // A refresh changes only some rows and leaves the selection alone.
    cSelections selected;
    if (!updateMode)
        selected.record(grid(), kKey);

    const QString location = m_searchMode ? QString() : selecteddojang();
    const auto members = updateMode ? ListCode::openBroadcastMembers(DBCalls::gConn(), location)
                                    : ListCode::openMemberList(DBCalls::gConn(), location);
    ListCode::memberlist_fill(grid(), *members, fillOptions(updateMode), m_totals);
    if (m_recommend->isChecked())
        promotionPass();
    applyfilter();

    m_expanded.resetListState(grid(), currentRow, kKey);
    if (!updateMode) {
        selected.reselect(grid(), kKey);
        fitToContents();
    }
    freeze.enable();
    showcounts();
}

void frmStudents::fitToContents()
{
    using namespace ListCode::MemberColumn;
    ListCode::fitcolumns(
        *m_list, m_defaults.get(),
        {kMemberNumber, kGrade, kFirstName, kLastName, kOrders, kBalance, kActive, kRating});
    // Once, on the first fill of a window whose kind had no size of its own when it opened.
    if (m_fitWindow)
        ListCode::fitwindow(*this, *m_list);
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

void frmStudents::promotionPass()
{
    const std::shared_ptr<PromotionCheck> check = PromotionCheck::shared();
    if (!check)
        return;
    check->reload();
    const QString art = selectedart();
    const int thisYear = Clock::today().year();
    const QIcon promote = IconTheme::icon(QStringLiteral("promoteicon"));
    Grid& g = grid();
    // Every member's answer is recorded, or none is.
    Db::Transaction tx(DBCalls::gConn());
    for (int i = 0; i < g.topRowCount(); ++i) {
        const int row = g.topRow(i);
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
    grid().setFilterHidden(kInactiveOther, !m_inactive->isChecked());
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
    m_sbCount->setText(prefix + QString::number(count) + suffix +
                       (count == 1 ? QStringLiteral(" Student") : QStringLiteral(" Students")));
    // What the active members listed owe: only those found, while searching.
    const Db::Currency owing = search ? m_totals.matchOwing : m_totals.totalOwing;
    m_sbOwing->setText(
        Db::jetFormat(QVariant::fromValue(owing), QStringLiteral("Currency")).toString() +
        QStringLiteral(" owing"));
}

// --- Toolbar and menu bar --------------------------------------------------------------------

void frmStudents::ctb_ButtonClick(QAction* button)
{
    if (button == m_inactive) {
        applyfilter();
    } else if (button == m_collapse) {
        grid().collapseAll();
    } else if (button == m_find) {
        m_txtSearch->setVisible(m_find->isChecked());
        if (m_find->isChecked()) {
            m_txtSearch->setFocus();
            m_txtSearch->selectAll();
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

void frmStudents::menubar_Click(int index)
{
    EventGuard::run(lcMembers(), [&] {
        QString parentKey;
        QString key;
        const bool handled = menus::menuClick(m_menubar, index, parentKey, key, this, &grid(),
                                              selectedart(), selecteddojang());
        if (!handled && parentKey == QLatin1String("mnuEditTOP") &&
            key == QLatin1String("selectall"))
            ListCode::selectAllRows(grid());
    });
}

void frmStudents::menubar_InitPopupMenu(int index)
{
    EventGuard::run(lcMembers(), [&] {
        if (menus::menuInitPopup(m_menubar, index, this, &grid()) ==
            QLatin1String("mnuStudentsTOP"))
            enablestudentitems(m_menubar);
    });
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

void frmStudents::Form_Resize()
{
    if (isMinimized() || !isVisible())
        return;
    EventGuard::runLogged(lcMembers(), QStringLiteral("storing the browser's size"),
                          [&] { ListCode::gWinDefaults().resize_event(this); });
}

void frmStudents::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        EventGuard::run(lcMembers(), [this] { Form_Activate(); });
    else if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmStudents::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmStudents::closeEvent(QCloseEvent* event)
{
    ListCode::closeMainList(*this, event, m_limit, lcMembers());
}
