/*
 * Builds the settings window with its menu bar and three tabs, fills the tabs' lists, and keeps
 * the delete buttons in step with what is selected. The constructor creates the controls, connects
 * the signals and then runs Form_Load, which fills one tab after another. Each tab reports changes
 * through rowsChanged, which leads back to enablebuttons, and menu clicks go on to the menus
 * functions together with this window. Closing completes open edits first, then releases the size
 * limit and deletes the window.
 */
#include "billing/ui/frmFees.h"

#include "billing/ui/ContractTypesTab.h"
#include "billing/ui/DiscountsTab.h"
#include "billing/ui/FeeLists.h"
#include "billing/ui/FeePackagesTab.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/GridRedrawOff.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "platform/base/LogCategories.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

frmFees::frmFees(QWidget* parent) : QWidget(parent)
{
    WindowKinds::mark(this, FeesKind);
    setWindowTitle(QStringLiteral("Packages, Discounts and Contract Types"));
    ctbmenu = new QMenuBar(this);
    ctbmenu->setObjectName(QStringLiteral("ctbmenu"));
    ctbmenu->setNativeMenuBar(false);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    ppack = new FeePackagesTab(tabs);
    pdisc = new DiscountsTab(tabs);
    pContractType = new ContractTypesTab(tabs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setMenuBar(ctbmenu);
    layout->addWidget(tabs);
    resize(520, 420);

    // Connected before Form_Load runs, so a rowsChanged raised while the lists fill already finds
    // its slot.
    connect(ppack, &FeePackagesTab::rowsChanged, this, &frmFees::enablebuttons);
    connect(pdisc, &DiscountsTab::rowsChanged, this, &frmFees::enablebuttons);
    connect(pContractType, &ContractTypesTab::rowsChanged, this, &frmFees::enablebuttons);
    connect(&menubar, &PopupMenu::click, this, &frmFees::menubar_Click);
    connect(&menubar, &PopupMenu::initPopupMenu, this, &frmFees::menubar_InitPopupMenu);
    Form_Load();
}

frmFees::~frmFees()
{
    // Covers a window that is destroyed without passing through closeEvent, for example together
    // with its parent.
    if (m_limit.holdsWindow())
        m_limit.unSet();
}

void frmFees::Form_Load()
{
    m_limit.setupKind(this);
    // A step that fails is reported and loading goes on with the next.
    const auto step = [](const std::function<void()>& work) { EventGuard::run(lcFees(), work); };
    step([this] { init_menubar(); });
    init_tabs();
    step([this] {
        // The guard lives until the lambda is left, so it also ends when init_fees or fill_fees
        // throws.
        GridRedrawOff redrawOff(ppack->list()->grid());
        ppack->init_fees();
        ppack->fill_fees();
    });
    step([this] {
        GridRedrawOff redrawOff(pdisc->list()->grid());
        pdisc->init_discounts();
        pdisc->fill_discounts();
    });
    step([this] {
        pContractType->init_contracttypes();
        pContractType->fill_contracttypes();
    });
    // Called directly as well, so the buttons match the lists even when a step failed before its
    // tab reported anything.
    enablebuttons();
}

void frmFees::init_menubar()
{
    menus::buildMenuBar(menus::FeesBar, menubar, this);
    PopupMenuView::fillMenuBar(menubar, ctbmenu);
}

void frmFees::init_tabs()
{
    tabs->addTab(ppack, QStringLiteral("&Packages"));
    tabs->addTab(pdisc, QStringLiteral("Family &Discounts"));
    tabs->addTab(pContractType, QStringLiteral("&Contract Types"));
    tabs->setCurrentWidget(ppack);
}

void frmFees::enablebuttons()
{
    // With no row selected there is nothing to delete, so the button is off. The discounts tab
    // works out its own buttons.
    ppack->deleteButton()->setEnabled(ppack->list()->grid().selectedCount() > 0);
    pContractType->deleteButton()->setEnabled(pContractType->list()->grid().selectedCount() > 0);
    pdisc->enablebuttons();
}

void frmFees::menubar_Click(int index)
{
    QString parentKey;
    QString key;
    menus::menuClick(menubar, index, parentKey, key, this, nullptr, QString(), QString());
}

void frmFees::menubar_InitPopupMenu(int index)
{
    menus::menuInitPopup(menubar, index, this, nullptr);
}

void frmFees::closeEvent(QCloseEvent* event)
{
    // What is being typed is stored before the window goes; the window closes whatever the
    // outcome.
    for (GridView* list : {ppack->list(), pdisc->list()})
        EventGuard::run([list] { FeeLists::completeEdit(*list); });
    if (m_limit.holdsWindow())
        m_limit.unSet();
    Routines::markUnloaded(this);
    // Deletion waits for the event loop, because this object is still handling its own close
    // event.
    deleteLater();
    event->accept();
}
