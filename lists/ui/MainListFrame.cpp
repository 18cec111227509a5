#include "lists/ui/MainListFrame.h"

#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/WindowKind.h"
#include "lists/DragSource.h"
#include "lists/IconTheme.h"
#include "lists/cformdefault.h"
#include "lists/ui/ColumnFit.h"
#include "lists/ui/cDrag.h"
#include "lists/ui/cToolTip.h"
#include "lists/ui/cWindowDefaults.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The widest an art or location box of the toolbar gets: room for an ordinary name.
constexpr int kToolbarComboCharacters = 24;

int toolbarComboWidth(const QComboBox& box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    const QSize text(box.fontMetrics().averageCharWidth() * kToolbarComboCharacters,
                     box.fontMetrics().height());
    return box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &box).width();
}

bool ctrlAlone(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
           Qt::ControlModifier;
}

// The member photo's keys and leave over the list. Only a window that shows photos gets one, so
// a window without photos that filters its list itself and hands every event to the frame never
// reaches a photo it does not have.
class PhotoOnCtrl : public QObject
{
public:
    PhotoOnCtrl(MainListFrame& window, GridView& list, const MainListFrame::MemberPhoto& photo,
                const QLoggingCategory& log)
        : QObject(&window), m_window(window), m_list(list), m_photo(photo), m_log(log)
    {
        list.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_list)
            return false;
        // The photo belongs to the row under the pointer: it goes once the pointer is off the
        // list. A photo that opens under the pointer takes it from the list too, but closes on
        // its own.
        if (event->type() == QEvent::Leave && m_photo.hide &&
            !m_list.rect().contains(m_list.mapFromGlobal(QCursor::pos())))
            EventGuard::run(m_log, [this] { m_photo.hide(); });
        // Nor does it outlive the list: the photo never takes the focus, so nothing else closes it.
        if (event->type() == QEvent::Hide && m_photo.hide)
            EventGuard::run(m_log, [this] { m_photo.hide(); });
        // Ctrl alone over the list shows the member's photo; letting go of it closes the photo.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            EventGuard::run(m_log, [&] {
                if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Control &&
                    m_photo.show)
                    m_photo.show(&m_list.grid(), &m_window, key->modifiers());
                else if (event->type() == QEvent::KeyRelease && ctrlAlone(key->modifiers()) &&
                         m_photo.hide)
                    m_photo.hide();
            });
        }
        return false;
    }

private:
    MainListFrame& m_window;
    GridView& m_list;
    const MainListFrame::MemberPhoto m_photo;
    const QLoggingCategory& m_log;
};

} // namespace

MainListFrame::MainListFrame(const WindowKindBase& kind, const QLoggingCategory& log,
                             const Parts& parts, QWidget* parent)
    : QWidget(parent, Qt::Window), m_log(log), m_photo(parts.photo),
      m_columnsFitted(!parts.fitColumns), m_cbar(new QWidget(this)),
      m_ctbmenu(new QMenuBar(m_cbar)), m_ctb(new QToolBar(m_cbar)), m_list(new GridView(this)),
      m_sb(new QStatusBar(this)), m_drag(new cDrag(this))
{
    WindowKinds::detail::stamp(this, kind);
    buildBands(parts);
    resize(parts.size);
    m_limit.setupKind(this);
    // A stored size replaces the design size.
    if (parts.savedLayout)
        m_defaults = ListCode::gWinDefaults().getdefaults(this);
    wireList(parts);
}

MainListFrame::~MainListFrame()
{
    if (m_limit.holdsWindow())
        m_limit.unSet();
}

void MainListFrame::buildBands(const Parts& parts)
{
    m_cbar->setObjectName(QStringLiteral("cbar"));
    m_ctbmenu->setObjectName(QStringLiteral("ctbmenu"));
    m_ctbmenu->setNativeMenuBar(false);
    m_ctb->setObjectName(QStringLiteral("ctb"));
    m_ctb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (parts.artAndLocation) {
        m_cmbArt = new QComboBox(m_ctb);
        m_cmbArt->setObjectName(QStringLiteral("cmbArt"));
        m_cmbdojang = new QComboBox(m_ctb);
        m_cmbdojang->setObjectName(QStringLiteral("cmbdojang"));
        // However long an art's or a venue's name, the window's tools stay in sight beside the
        // boxes; their lists show the names whole.
        for (QComboBox* box : {m_cmbArt, m_cmbdojang}) {
            box->setMaximumWidth(toolbarComboWidth(*box));
            m_ctb->addWidget(box);
        }
        m_ctb->addSeparator();
    }
    m_list->setObjectName(parts.listName);
    m_sb->setObjectName(QStringLiteral("sb"));
    m_sb->setSizeGripEnabled(true);
    for (const QString& name : parts.panels) {
        auto* panel = new QLabel(m_sb);
        panel->setObjectName(name);
        m_sb->addWidget(panel, 1);
        // A click on a panel offers the menu bar's menus.
        panel->installEventFilter(this);
        m_panels << panel;
    }

    auto* bands = new QVBoxLayout(m_cbar);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(1);
    bands->addWidget(m_ctbmenu);
    bands->addWidget(m_ctb);
    if (parts.searchRow) {
        m_txtSearch = new QLineEdit(m_cbar);
        m_txtSearch->setObjectName(QStringLiteral("txtSearch"));
        m_txtSearch->setMinimumWidth(50);
        m_txtSearch->setVisible(false);
        bands->addWidget(m_txtSearch);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(1);
    layout->addWidget(m_cbar);
    layout->addWidget(m_list, 1);
    // Takes the room of a list the window hides, so the bars stay at the top and the status
    // bar at the bottom; a shown list takes it all.
    layout->addStretch(0);
    layout->addWidget(m_sb);

    connect(&m_menubar, &PopupMenu::click, this,
            [this](int index) { guard([&] { menuClicked(index); }); });
    connect(&m_menubar, &PopupMenu::initPopupMenu, this,
            [this](int index) { guard([&] { menuOpening(index); }); });
    connect(m_ctb, &QToolBar::actionTriggered, this,
            [this](QAction* tool) { guard([&] { toolClicked(tool); }); });
}

void MainListFrame::wireList(const Parts& parts)
{
    if (parts.tips) {
        // The cell holding the member key, as the kind names it.
        m_tipKey = WindowKinds::traitsOf(this).memberKeyCell;
        m_tips = new cToolTip(this);
        m_tips->setup(this);
    }
    m_drag->tlist(m_list);
    // Any move over the list first closes the photo; a move that starts no drag shows it
    // again while Ctrl is held.
    if (m_photo.hide)
        connect(m_list, &GridView::mouseMove, this, [this] { m_photo.hide(); });
    m_drag->forwardEvents();
    if (m_photo.show || m_tips) {
        connect(m_drag, &cDrag::hoverMove, this,
                [this](Qt::MouseButtons, Qt::KeyboardModifiers modifiers, double x, double y) {
                    guard([&] {
                        if (m_photo.show)
                            m_photo.show(&grid(), this, modifiers);
                        if (m_tips)
                            m_tips->mouseover(*m_list, x, y, m_tipKey);
                    });
                });
    }
    // After the drag's own press, which has already selected the row under a right click.
    connect(m_list, &GridView::mouseDown, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y) {
                guard([&] { listMouseDown(buttons, modifiers, x, y); });
            });
    connect(m_list, &GridView::dropped, this,
            [this](const QMimeData* data, Qt::DropAction effect, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers, double x, double y) {
                guard([&] {
                    if (!m_drag->processexternaldrop(data, effect, buttons, modifiers, x, y))
                        listDropped(data, effect, buttons, modifiers, x, y);
                });
            });
    connect(m_list, &GridView::rowDoubleClicked, this,
            [this](int row, int) { guard([&] { listDoubleClicked(row); }); });
    connect(m_list, &GridView::rowExpanded, this,
            [this](int row) { guard([&] { listExpanded(row); }); });
    connect(&grid(), &Grid::cellEdited, this,
            [this](int row, int column) { guard([&] { listCellEdited(row, column); }); });
    connect(m_list, &GridView::columnResized, this,
            [this](GridLevel* level, int column, int widthPixels) {
                if (!level)
                    return;
                if (m_defaults) {
                    EventGuard::runLogged(m_log, QStringLiteral("storing a column width"),
                                          [&] { storeColumnWidth(*level, column, widthPixels); });
                }
                guard([&] { listColumnResized(level, column); });
            });
    connect(m_list, &GridView::headerClicked, this,
            [this](GridLevel* level, int column, GridHeaderClick kind) {
                if (!level || !m_defaults)
                    return;
                EventGuard::runLogged(m_log, QStringLiteral("sorting the list"),
                                      [&] { listHeaderClicked(*level, column, kind); });
            });
    if (m_photo.show || m_photo.hide)
        new PhotoOnCtrl(*this, *m_list, m_photo, m_log);
}

void MainListFrame::guard(const std::function<void()>& work)
{
    EventGuard::run(m_log, work);
}

void MainListFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_columnsFitted)
        return;
    m_columnsFitted = true;
    // A window its user never sized grows to show its columns, within the screen; one of a
    // stored size keeps it, and its columns fit within it.
    const bool sized = ListCode::gWinDefaults().hasStoredSize(this);
    fitUnsizedColumns(sized ? ListCode::FitRoom::WithinList : ListCode::FitRoom::WindowGrows);
    if (!sized) {
        const QSize before = size();
        ListCode::fitwindow(*this, *m_list);
        if (size() != before)
            ScreenFit::fit(this);
    }
}

void MainListFrame::fitUnsizedColumns(ListCode::FitRoom room)
{
    ListCode::fitshowncolumns(*m_list, m_defaults.get(), room);
}

Grid& MainListFrame::grid() const
{
    return m_list->grid();
}

GridView* MainListFrame::droppedFromList() const
{
    auto* source = qobject_cast<GridView*>(DragSource::current());
    return source == m_list ? nullptr : source;
}

QAction* MainListFrame::addTool(const QString& key, const QString& icon, const QString& tip,
                                bool checkable)
{
    QAction* action = m_ctb->addAction(IconTheme::icon(icon), tip);
    action->setObjectName(key);
    action->setToolTip(tip);
    action->setCheckable(checkable);
    m_tools.insert(key, action);
    return action;
}

QAction* MainListFrame::tool(const QString& key) const
{
    return m_tools.value(key);
}

QLabel* MainListFrame::panel(int number) const
{
    return number >= 1 && number <= m_panels.size() ? m_panels.at(number - 1) : nullptr;
}

void MainListFrame::showMenuBar()
{
    PopupMenuView::fillMenuBar(m_menubar, m_ctbmenu);
}

// --- Art and location --------------------------------------------------------------------------

QString MainListFrame::artKey() const
{
    return m_cmbArt ? ComboItems::currentKey(m_cmbArt) : QString();
}

QString MainListFrame::locationKey() const
{
    return m_cmbdojang ? ComboItems::currentKey(m_cmbdojang) : QString();
}

void MainListFrame::chooseArt(const QString& artKey)
{
    if (m_cmbArt)
        ComboItems::selectKey(m_cmbArt, artKey);
}

void MainListFrame::chooseLocation(const QString& locationKey)
{
    if (m_cmbdojang)
        ComboItems::selectKey(m_cmbdojang, locationKey);
}

// --- What a window adds --------------------------------------------------------------------------

void MainListFrame::listDropped(const QMimeData*, Qt::DropAction, Qt::MouseButtons,
                                Qt::KeyboardModifiers, double, double)
{}

void MainListFrame::listMouseDown(Qt::MouseButtons, Qt::KeyboardModifiers, double, double) {}

void MainListFrame::listDoubleClicked(int) {}

void MainListFrame::listExpanded(int) {}

void MainListFrame::listCellEdited(int, int) {}

void MainListFrame::listColumnResized(GridLevel*, int) {}

void MainListFrame::listHeaderClicked(GridLevel& level, int column, GridHeaderClick kind)
{
    ListCode::gWinDefaults().headerclicked(this, *m_defaults, grid(), level, column, kind);
}

void MainListFrame::storeColumnWidth(GridLevel& level, int column, int widthPixels)
{
    ListCode::gWinDefaults().columnresized(this, *m_defaults, grid(), level, column, widthPixels);
}

void MainListFrame::menuClicked(int) {}

void MainListFrame::menuOpening(int) {}

void MainListFrame::toolClicked(QAction*) {}

void MainListFrame::closed() {}

// --- Window events -------------------------------------------------------------------------------

void MainListFrame::Form_Resize()
{
    if (!m_defaults || isMinimized() || !isVisible())
        return;
    EventGuard::runLogged(m_log, QStringLiteral("storing the window's size"),
                          [&] { ListCode::gWinDefaults().resize_event(this); });
}

bool MainListFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a status panel offers the menu bar's menus.
    if (event->type() == QEvent::MouseButtonRelease &&
        m_panels.contains(qobject_cast<QLabel*>(watched))) {
        guard([&] { PopupMenuView::show(m_menubar, this, QPoint(x(), y())); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainListFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void MainListFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void MainListFrame::closeEvent(QCloseEvent* event)
{
    // Only the user's own close of a window that keeps the program running asks the exit
    // question: closing the item or report library never ends the program.
    int cancel = 0;
    const int unloadMode = event->spontaneous() ? 0 : 1;
    if (WindowKinds::traitsOf(this).asksExit)
        guard([&] { Routines::confirmexit(cancel, unloadMode); });
    if (cancel) {
        event->ignore();
        return;
    }
    if (m_limit.holdsWindow())
        m_limit.unSet();
    Routines::markUnloaded(this);
    deleteLater();
    event->accept();
    guard([this] { closed(); });
}
