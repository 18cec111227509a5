#include "billing/ui/frmContracts.h"

#include "core/DBCalls.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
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
#include "lists/ui/MainListClose.h"
#include "lists/ui/appIcon.h"
#include "lists/ui/cToolTip.h"
#include "lists/ui/cWindowDefaults.h"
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
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kKey = QStringLiteral("k");
const QString kIs = QStringLiteral("is");

} // namespace

frmContracts::frmContracts(QWidget* parent)
    : QWidget(parent, Qt::Window), m_cbar(new QWidget(this)), m_ctbmenu(new QMenuBar(m_cbar)),
      m_ctb(new QToolBar(m_cbar)), m_cmbArt(new QComboBox(m_ctb)),
      m_cmbdojang(new QComboBox(m_ctb)), m_list(new GridView(this)), m_sb(new QStatusBar(this)),
      m_sbStudents(new QLabel(m_sb)), m_sbOwing(new QLabel(m_sb))
{
    WindowKinds::mark(this, ContractsKind);
    setWindowTitle(QStringLiteral("Students"));
    m_cbar->setObjectName(QStringLiteral("cbar"));
    m_ctbmenu->setObjectName(QStringLiteral("ctbmenu"));
    m_ctbmenu->setNativeMenuBar(false);
    m_ctb->setObjectName(QStringLiteral("ctb"));
    m_cmbArt->setObjectName(QStringLiteral("cmbArt"));
    m_cmbdojang->setObjectName(QStringLiteral("cmbdojang"));
    m_list->setObjectName(QStringLiteral("tlstContracts"));
    m_sb->setObjectName(QStringLiteral("sb"));
    m_sbStudents->setObjectName(QStringLiteral("students"));
    m_sbOwing->setObjectName(QStringLiteral("owing"));
    m_sb->addWidget(m_sbStudents, 1);
    m_sb->addWidget(m_sbOwing, 1);
    m_sb->setSizeGripEnabled(true);
    m_sbStudents->installEventFilter(this);
    m_sbOwing->installEventFilter(this);

    auto* bands = new QVBoxLayout(m_cbar);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(1);
    bands->addWidget(m_ctbmenu);
    bands->addWidget(m_ctb);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(1);
    layout->addWidget(m_cbar);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_sb);
    resize(560, 520);

    connect(&m_menubar, &PopupMenu::click, this, &frmContracts::menubar_Click);
    connect(&m_menubar, &PopupMenu::initPopupMenu, this, &frmContracts::menubar_InitPopupMenu);
    connect(&m_pop, &PopupMenu::initPopupMenu, this, [this](int index) {
        EventGuard::run(lcContracts(), [&] { menus::menuInitPopup(m_pop, index, this, &grid()); });
    });
    connect(m_cmbArt, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmContracts::cmbArt_Click));
    connect(m_cmbdojang, &QComboBox::currentIndexChanged, this,
            EventGuard::guarded(this, &frmContracts::combo_Click));
    connect(m_ctb, &QToolBar::actionTriggered, this,
            EventGuard::guarded(this, &frmContracts::ctb_ButtonClick));
    Form_Load();
}

frmContracts::~frmContracts()
{
    if (m_limit.holdsWindow())
        m_limit.unSet();
}

void frmContracts::Form_Load()
{
    m_limit.setupKind(this);
    appIcon::setWindowIcon(this, QStringLiteral("contracts"));
    m_tips = new cToolTip(this);
    m_tips->setup(this);
    m_drag.tlist(m_list);
    m_defaults = ListCode::gWinDefaults().getdefaults(this);
    // A step that fails is reported and loading goes on with the next.
    const auto step = [](const std::function<void()>& work) {
        EventGuard::run(lcContracts(), work);
    };
    step([this] { menus::setupStudentMenu(m_pop, this, m_list); });
    step([this] { setupbars(); });
    step([this] { contracts_init(grid(), *m_defaults); });
    step([this] { DataLinks::fillartcombo(m_cmbArt); });
    step([this] { DataLinks::filldojangcombo(m_cmbdojang); });
    connectList();
    m_loading = false;
    retitle();
}

void frmContracts::setupbars()
{
    menus::buildMenuBar(menus::MemberListBar, m_menubar, this);
    PopupMenuView::fillMenuBar(m_menubar, m_ctbmenu);

    m_ctb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_ctb->addWidget(m_cmbArt);
    m_ctb->addWidget(m_cmbdojang);
    m_ctb->addSeparator();
    m_collapse = m_ctb->addAction(IconTheme::icon(QStringLiteral("collapse")),
                                  QStringLiteral("Collapse all"));
    m_collapse->setObjectName(QStringLiteral("collapse"));
    m_collapse->setToolTip(QStringLiteral("Collapse all"));
}

void frmContracts::connectList()
{
    // Any move over the list first closes the photo; a move that starts no drag shows it
    // again while Ctrl is held.
    connect(m_list, &GridView::mouseMove, this, [] { frmstudentpopup::unload(); });
    m_drag.forwardEvents();
    connect(m_list, &GridView::mouseDown, this, &frmContracts::tlstContracts_MouseDown);
    connect(&m_drag, &cDrag::hoverMove, this, [this](int, int shift, double x, double y) {
        EventGuard::run(lcContracts(), [&] {
            frmstudentpopup::showstudent(&grid(), this, shift);
            m_tips->mouseover(*m_list, x, y, kKey);
        });
    });
    m_list->installEventFilter(this);
    connect(m_list, &GridView::rowDoubleClicked, this, [this](int row, int) {
        EventGuard::run(lcContracts(), [&] { tlstContracts_DblClick(row); });
    });
    connect(&grid(), &Grid::cellEdited, this, [this](int row, int column) {
        EventGuard::run(lcContracts(), [&] { tlstContracts_CellEdited(row, column); });
    });
    connect(m_list, &GridView::rowExpanded, this, [this](int row) {
        EventGuard::run(lcContracts(), [&] { tlstContracts_Expand(row); });
    });
    connect(m_list, &GridView::columnResized, this,
            EventGuard::guarded(this, &frmContracts::tlstContracts_ColumnResized));
    connect(m_list, &GridView::headerClicked, this,
            EventGuard::guarded(this, &frmContracts::tlstContracts_HeaderClick));
    connect(m_list, &GridView::dropped, this,
            [this](const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers, double x, double y) {
                EventGuard::run(lcContracts(), [&] {
                    tlstContracts_Drop(data, effect, cDrag::buttonCode(buttons),
                                       cDrag::shiftCode(modifiers), x, y);
                });
            });
}

Grid& frmContracts::grid() const
{
    return m_list->grid();
}

QLabel* frmContracts::sbPanel(int panel) const
{
    return panel == 1 ? m_sbStudents : panel == 2 ? m_sbOwing : nullptr;
}

// --- Caption, art and location ---------------------------------------------------------------

void frmContracts::retitle()
{
    setWindowTitle(m_cmbdojang->currentText() + QStringLiteral("-Contracts"));
}

void frmContracts::setart(const QString& artKey)
{
    ComboItems::selectKey(m_cmbArt, artKey);
}

void frmContracts::setdojang(const QString& locationKey)
{
    const bool unchanged = ComboItems::currentKey(m_cmbdojang) == locationKey;
    ComboItems::selectKey(m_cmbdojang, locationKey);
    // The opener's choice fills a new window even when the combo already showed it.
    if (unchanged && !m_filled && !m_loading)
        combo_Click();
}

QString frmContracts::selectedart() const
{
    return ComboItems::currentKey(m_cmbArt);
}

QString frmContracts::selecteddojang() const
{
    return ComboItems::currentKey(m_cmbdojang);
}

void frmContracts::cmbArt_Click()
{
    // A new window is preset art first, then location: one fill, for both.
    if (!m_filled && !isVisible())
        return;
    combo_Click();
}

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
    DataLinks::fillartcombo(m_cmbArt);
    repopulate();
}

void frmContracts::updateart(const QString&, const QString&)
{
    updateart();
}

// --- Refill ----------------------------------------------------------------------------------

void frmContracts::repopulate()
{
    cRedrawSort freeze;
    freeze.storedisable(grid());
    int currentRow = -1;
    m_expanded.recordListState(grid(), currentRow, kKey);
    contracts_init(grid(), *m_defaults);

    const QString location = selecteddojang();
    const QString art = selectedart();
    const auto view =
        location.isEmpty()
            ? DBCalls::gConn().openRecordset(
                  QStringLiteral("select * from [Contracts View] where artk=? or artk is null"),
                  {art})
            : DBCalls::gConn().openRecordset(
                  QStringLiteral("select * from [Contracts View] where Dojang=? and "
                                 "(artk=? or artk is null)"),
                  {location, art});
    contracts_repopulate(grid(), *view, m_membercount, art);

    m_expanded.resetListState(grid(), currentRow, kKey);
    freeze.enable();
    m_filled = true;
    showstatus();
}

void frmContracts::updateMembers()
{
    repopulate();
}

void frmContracts::expandchild(int row)
{
    GridRedrawOff redrawOff(grid());
    tlstContracts_Expand(row);
    grid().setExpanded(row, true);
}

void frmContracts::showstatus()
{
    m_sbStudents->setText(
        QString::number(m_membercount) + QStringLiteral(" Active") +
        (m_membercount == 1 ? QStringLiteral(" Student") : QStringLiteral(" Students")));
    // Nothing sums what the listed members owe, so the panel claims no amount.
    m_sbOwing->clear();
}

// --- Report parameters -----------------------------------------------------------------------

QString frmContracts::makesqlparam(const QString& kind, const QString& field) const
{
    if (kind == QLatin1String("Student")) {
        QStringList keys;
        const Grid& g = grid();
        for (int i = 0; i < g.selectedCount(); ++i) {
            const int row = g.selectedRow(i);
            if (g.text(row, kIs) == QLatin1String("Student"))
                keys << QLatin1Char('\'') + DBCalls::sqlquote(g.text(row, kKey)) +
                            QLatin1Char('\'');
        }
        if (keys.isEmpty())
            return QStringLiteral("(FALSE)");
        return QStringLiteral("((") + field + QStringLiteral(") in (") + keys.join(u',') +
               QStringLiteral("))");
    }
    if (kind == QLatin1String("Art"))
        return QStringLiteral("((") + field + QStringLiteral(") = '") +
               DBCalls::sqlquote(selectedart()) + QStringLiteral("')");
    if (kind == QLatin1String("Venue"))
        return QStringLiteral("((") + field + QStringLiteral(") = '") +
               DBCalls::sqlquote(selecteddojang()) + QStringLiteral("')");
    return QStringLiteral("(TRUE)");
}

// --- Toolbar, menus --------------------------------------------------------------------------

void frmContracts::ctb_ButtonClick(QAction* button)
{
    if (button == m_collapse)
        grid().collapseAll();
    retitle();
}

void frmContracts::menubar_Click(int index)
{
    EventGuard::run(lcContracts(), [&] {
        QString parentKey;
        QString key;
        const bool done = menus::menuClick(m_menubar, index, parentKey, key, this, &grid(),
                                           selectedart(), selecteddojang());
        if (!done && parentKey == QLatin1String("mnuEditTOP") && key == QLatin1String("selectall"))
            ListCode::selectAllRows(grid());
    });
}

void frmContracts::menubar_InitPopupMenu(int index)
{
    EventGuard::run(lcContracts(), [&] {
        const QString key = menus::menuInitPopup(m_menubar, index, this, &grid());
        if (key == QLatin1String("mnuStudentsTOP"))
            enablestudentitems(m_menubar);
    });
}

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

void frmContracts::tlstContracts_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers, double,
                                           double)
{
    if (!(buttons & Qt::RightButton))
        return;
    EventGuard::run(lcContracts(), [&] {
        enablestudentitems(m_pop);
        QWidget* owner = m_list->viewport();
        const int chosen = PopupMenuView::show(m_pop, owner, owner->mapFromGlobal(QCursor::pos()));
        menus::doStudentMenu(chosen, m_pop, &grid(), selectedart(), selecteddojang());
    });
}

void frmContracts::tlstContracts_DblClick(int row)
{
    if (row < 0)
        return;
    Grid& g = grid();
    const QString kind = g.text(row, kIs);
    // A window that fails to open leaves the list as it was; the failure goes to the log.
    try {
        if (kind == QLatin1String("Student")) {
            Routines::openstudent(g.text(row, kKey), selectedart());
        } else if (kind == QLatin1String("Contractrel")) {
            Routines::opencontractconfig(g.text(row, kKey), m_list);
        } else if (kind == QLatin1String("Contract")) {
            Routines::opencoverageeditor(g.text(row, QStringLiteral("contractk")), this);
            Routines::reloadall();
        }
    } catch (const talvora::Error& error) {
        qCWarning(lcContracts).noquote()
            << "Nothing opened from the contracts list:" << error.message();
    }
}

void frmContracts::tlstContracts_CellEdited(int row, int column)
{
    Grid& g = grid();
    if (column != kActive || g.rowDepth(row) != 0 || g.text(row, kIs) != QLatin1String("Student"))
        return;
    const bool active = g.cell(row, column).check() == Qt::Checked;
    DBCalls::gConn().execute(QStringLiteral("update members set active=? where [k]=?"),
                             {active, g.text(row, kKey)});
    g.setFilterValue(row, active ? g.filterValue(row) & ~kInactiveFlag
                                 : g.filterValue(row) | kInactiveFlag);
    Routines::reloadall();
}

void frmContracts::tlstContracts_Expand(int row)
{
    Grid& g = grid();
    if (g.childState(row) != Grid::ChildrenToLoad)
        return;
    GridRedrawOff redrawOff(g);
    contractlist_init(g.childLevel(row), m_defaults.get());
    contractlist_repopulate(g, row, g.text(row, kKey));
}

void frmContracts::tlstContracts_ColumnResized(GridLevel* level, int column, int widthPixels)
{
    if (!level)
        return;
    ListCode::gWinDefaults().columnresized(this, *m_defaults, grid(), *level, column, widthPixels);
    contractlist_syncwidth(grid(), column);
}

void frmContracts::tlstContracts_HeaderClick(GridLevel* level, int column, GridHeaderClick kind)
{
    if (level)
        ListCode::gWinDefaults().headerclicked(this, *m_defaults, grid(), *level, column, kind);
}

void frmContracts::tlstContracts_Drop(const QMimeData* data, Qt::DropAction effect, int button,
                                      int shift, double x, double y)
{
    if (m_drag.processexternaldrop(data, effect, button, shift, x, y))
        return;
    auto* sourceView = qobject_cast<GridView*>(DragSource::current());
    const QString location = selecteddojang();
    if (!sourceView || sourceView == m_list || location.isEmpty())
        return;
    Grid& source = sourceView->grid();
    Grid& target = grid();
    const int targetRow = m_drag.finditem(x, y);
    bool stockTaken = false;
    // The source rows are read before anything reloads the lists.
    QStringList movedMembers;
    for (int i = 0; i < source.selectedCount(); ++i) {
        const int row = source.selectedRow(i);
        const QString kind = source.text(row, kIs);
        if (kind == QLatin1String("Student")) {
            movedMembers << menus::rowMemberKey(source, row);
        } else if ((kind == QLatin1String("StockItem") || kind == QLatin1String("StockFamily")) &&
                   !stockTaken && targetRow >= 0) {
            stockTaken = true;
            if (target.text(targetRow, kIs) == QLatin1String("Student"))
                Routines::openpayment(target.text(targetRow, kKey), nullptr, targetRow, sourceView,
                                      QString());
        }
    }
    for (const QString& member : movedMembers)
        DBCalls::gConn().execute(QStringLiteral("update members set dojang=? where [k]=?"),
                                 {location, member});
    source.clearSelection();
    Routines::reloadall();
}

// --- Window events ---------------------------------------------------------------------------

void frmContracts::Form_Resize()
{
    if (isMinimized() || !isVisible())
        return;
    EventGuard::runLogged(lcContracts(), QStringLiteral("storing the contracts window's size"),
                          [&] { ListCode::gWinDefaults().resize_event(this); });
}

bool frmContracts::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl alone over the list shows the member's photo; letting go of it closes the photo.
    if (watched == m_list &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int shift = cDrag::shiftCode(key->modifiers());
        EventGuard::run(lcContracts(), [&] {
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Control)
                frmstudentpopup::showstudent(&grid(), this, shift);
            else if (event->type() == QEvent::KeyRelease && shift == 2)
                frmstudentpopup::unload();
        });
    }
    // A click on a status panel offers the menu bar's menus where it was clicked.
    if ((watched == m_sbStudents || watched == m_sbOwing) &&
        event->type() == QEvent::MouseButtonPress) {
        auto* panel = static_cast<QWidget*>(watched);
        EventGuard::run(lcContracts(), [&] {
            PopupMenuView::show(m_menubar, panel,
                                static_cast<QMouseEvent*>(event)->position().toPoint());
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmContracts::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_filled)
        EventGuard::run(lcContracts(), [this] { combo_Click(); });
}

void frmContracts::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmContracts::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmContracts::closeEvent(QCloseEvent* event)
{
    ListCode::closeMainList(*this, event, m_limit, lcContracts());
}
