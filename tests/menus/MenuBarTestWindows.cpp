/*
 * Builds windows with live menu bars and records what is called on them, so menu commands can be
 * checked without the real windows. A derived constructor marks its kind and then runs build,
 * which fills a PopupMenu model and mirrors it into a QMenuBar. A click goes to the shared
 * dispatcher first and reaches the window's ownCommand only if the dispatcher answers false. Calls
 * coming back into the windows are appended to one shared list of strings. registerWindows has to
 * run before code that creates these windows through WindowFactory.
 */
#include "tests/menus/MenuBarTestWindows.h"

#include "core/ui/ComboItems.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusCommands.h"
#include "menus/ui/menusDispatch.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/MenuCaption.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

namespace bartest {

// The list lives for the whole process and is shared by all windows, so entries from one test stay
// until a caller clears them through the returned reference.
QStringList& callLog()
{
    static QStringList log;
    return log;
}

// Runs once per window. The grid exists before buildMenuBar receives this window, and fillMenuBar
// comes last because it reads the finished menubar model.
void BarWindow::build(menus::MenuBarKind kind)
{
    setWindowIcon(IconTheme::icon(kind == menus::MemberRecordBar ? QStringLiteral("students")
                                                                 : QStringLiteral("fist")));
    m_bar = new QMenuBar(this);
    m_bar->setObjectName(QStringLiteral("ctbmenu"));
    m_bar->setNativeMenuBar(false);
    m_view = new GridView(this);
    m_view->setObjectName(QStringLiteral("tlst"));
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_bar);
    layout->addWidget(m_view);
    connect(&menubar, &PopupMenu::click, this, &BarWindow::menubar_Click);
    connect(&menubar, &PopupMenu::initPopupMenu, this, &BarWindow::menubar_InitPopupMenu);
    menus::buildMenuBar(kind, menubar, this);
    PopupMenuView::fillMenuBar(menubar, m_bar);
}

// Valid only after build, since m_view is null until then.
Grid& BarWindow::grid()
{
    return m_view->grid();
}

// The prefix is the marked kind, not the class name, so the kind must be marked before anything is
// logged.
void BarWindow::log(const QString& call) const
{
    callLog() << WindowFactory::kindOf(this) + QLatin1Char('.') + call;
}

// The dispatcher call must come first: the ownCommand overrides choose their menu by
// lastParentKey, which is passed to that call.
void BarWindow::menubar_Click(int index)
{
    lastAnswer =
        menus::menuClick(menubar, index, lastParentKey, lastKey, this, &grid(), art, location);
    // The lambda captures index by reference, so it may only run while this slot is still active.
    if (!lastAnswer)
        menus::runCommand([&] { ownCommand(index); });
}

void BarWindow::menubar_InitPopupMenu(int index)
{
    menus::menuInitPopup(menubar, index, this, &grid());
}

// Matches by shown label, because the QAction is compared by text and not by key; with equal
// labels the first one wins. popup() returns without waiting, so the menu can be hidden at once
// and its actions read afterwards. Returns null when no action with a submenu has that label.
QMenu* BarWindow::openMenu(const QString& key)
{
    const QString label = menubar.shownCaption(menubar.indexOfKey(key)).label;
    for (QAction* action : m_bar->actions()) {
        if (action->text() == label && action->menu()) {
            QMenu* menu = action->menu();
            menu->popup(QPoint(0, 0));
            menu->hide();
            return menu;
        }
    }
    return nullptr;
}

// A plain separator becomes "-", while a separator with the text "Lists" becomes "-Lists".
QStringList BarWindow::captions(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            texts << (action->text().isEmpty() ? QStringLiteral("-")
                                               : QLatin1Char('-') + action->text());
        else
            texts << action->text();
    }
    return texts;
}

// The key must name an item below a top-level menu, because chain.first() needs at least one
// parent.
void BarWindow::choose(const QString& key)
{
    // The item's action, found in the menu that holds it after that menu has opened.
    const int index = menubar.indexOfKey(key);
    QList<int> chain;
    // Collects the parents from the outermost inwards, without the item itself: for an item in
    // submenu B of menu A, chain holds A, B. Index 0 marks the end of the walk.
    for (int at = menubar.parentOf(index); at != 0; at = menubar.parentOf(at))
        chain.prepend(at);
    QMenu* menu = openMenu(menubar.keyOfIndex(chain.first()));
    for (qsizetype i = 1; i < chain.size() && menu; ++i) {
        const QString label = menubar.shownCaption(chain.at(i)).label;
        QMenu* next = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->menu() && action->text() == label)
                next = action->menu();
        }
        // Each submenu is opened in turn before the search goes deeper, as a user would do. If a
        // level has no match, menu becomes null and nothing is triggered.
        if (next) {
            next->popup(QPoint(0, 0));
            next->hide();
        }
        menu = next;
    }
    if (!menu)
        return;
    const MenuCaption caption = menubar.shownCaption(menubar.indexOfKey(key));
    // Caption and shortcut are joined by a tab in the action text, so "Open" with "Ctrl+O" is
    // looked up as "Open\tCtrl+O".
    QString text = caption.label;
    if (!caption.shortcut.isEmpty())
        text += QLatin1Char('\t') + caption.shortcut;
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
}

PresetWindow::PresetWindow()
{
    cmbArt = new QComboBox(this);
    ComboItems::addItem(cmbArt, QStringLiteral("Taekwondo"), QStringLiteral("HQ.1"));
    ComboItems::addItem(cmbArt, QStringLiteral("Hapkido"), QStringLiteral("HQ.2"));
    // QComboBox selects the first item added to an empty list; resetting to -1 lets a test tell a
    // preset art from the default.
    cmbArt->setCurrentIndex(-1);
}

// Writes no log entry and leaves the art member alone; the result shows only in cmbArt.
void PresetWindow::presetArt(const QString& key)
{
    ComboItems::selectKey(cmbArt, key);
}

// The stored location is also what the next click hands to the dispatcher.
void PresetWindow::presetDojang(const QString& key)
{
    location = key;
    log(QStringLiteral("setdojang(%1)").arg(key));
}

frmStudents::frmStudents()
{
    WindowKinds::mark(this, MemberListKind);
    build(menus::MemberListBar);
}

// Shares its bar with frmStudents; the marked kind is what sets the two apart in the log.
frmContracts::frmContracts()
{
    WindowKinds::mark(this, ContractsKind);
    build(menus::MemberListBar);
}

frmMonth::frmMonth()
{
    WindowKinds::mark(this, MonthKind);
    // Created before build, because setmonth, month and timeclick all dereference vmonth, which
    // has no initial value.
    vmonth = new QDateEdit(this);
    build(menus::MonthBar);
}

// Leaves two log entries, setdojang first and then showSaved. The art key appears in neither and
// has to be checked in cmbArt.
void frmMonth::showSaved(const QString& artKey, const QString& locationKey, const QDate& day,
                         const QString& classKey)
{
    presetArt(artKey);
    presetDojang(locationKey);
    setmonth(day);
    log(QStringLiteral("showSaved(%1, %2)").arg(day.toString(Qt::ISODate), classKey));
}

void frmMonth::timeclick()
{
    log(QStringLiteral("timeclick(%1)").arg(vmonth->date().toString(Qt::ISODate)));
}

frmEvent::frmEvent()
{
    WindowKinds::mark(this, EventKind);
    build(menus::EventsBar);
}

// Logging the visibility lets a test check whether the call came before or after the window was
// shown.
void frmEvent::inited()
{
    log(QStringLiteral("inited(%1)").arg(isVisible() ? "shown" : "hidden"));
}

frmStudent::frmStudent()
{
    WindowKinds::mark(this, StudentKind);
    build(menus::MemberRecordBar);
}

frmReports::frmReports()
{
    WindowKinds::mark(this, ReportsKind);
    build(menus::ReportLibraryBar);
}

frmSched::frmSched()
{
    WindowKinds::mark(this, ScheduleKind);
    build(menus::ScheduleBar);
}

void frmSched::add_display(const QString& key, const QString& name, const QString& kind)
{
    log(QStringLiteral("add_display(%1,%2,%3)").arg(key, name, kind));
}

frmStockLibrary::frmStockLibrary()
{
    WindowKinds::mark(this, StockLibraryKind);
    build(menus::StockLibraryBar);
    // Must follow build, which creates the view behind grid().
    grid().allLevels().setColumnCount(5);
}

// The id only reaches the log; a row is added whatever its value, and the caller gets addRow's
// result.
int frmStockLibrary::newfolder(int id, const QString& name)
{
    log(QStringLiteral("newfolder(%1,%2)").arg(id).arg(name));
    return grid().addRow(name);
}

// Clicks under any other parent key are ignored here.
void frmStockLibrary::ownCommand(int index)
{
    if (lastParentKey == QLatin1String("mnuItemTOP"))
        menus::doItemMenu(index, menubar, &grid(), this);
}

void frmSuppliers::ownCommand(int index)
{
    if (lastParentKey == QLatin1String("mnuSupplierTOP"))
        menus::doSupplierMenu(index, menubar, &grid());
}

// Only records the call; the grid keeps its rows.
void frmStockLibrary::delete_selected()
{
    log(QStringLiteral("delete_selected()"));
}

frmSuppliers::frmSuppliers()
{
    WindowKinds::mark(this, SuppliersKind);
    build(menus::SuppliersBar);
}

frmAccount::frmAccount()
{
    WindowKinds::mark(this, AccountKind);
    build(menus::AccountsBar);
}

frmFees::frmFees()
{
    WindowKinds::mark(this, FeesKind);
    build(menus::FeesBar);
}

// The zero timer fires once an event loop runs, after the constructor has returned, so the owner
// is read as it stands then. Calling reject() directly here would come too early to end a later
// exec().
frmOptions::frmOptions()
{
    WindowKinds::mark(this, OptionsKind);
    // Modal: closes itself once the dialog loop runs.
    QTimer::singleShot(0, this, [this] {
        callLog() << QStringLiteral("frmOptions.shown(owner %1)")
                         .arg(parentWidget() ? WindowFactory::kindOf(parentWidget()) : "none");
        reject();
    });
}

dlgfee::dlgfee()
{
    WindowKinds::mark(this, FeeKind);
    QTimer::singleShot(0, this, &QDialog::reject);
}

// Writes to callLog() directly, since this dialog is no BarWindow and has no log(); the class name
// is therefore spelled out in the text.
void dlgfee::set_fee(const QString& fee, QWidget* owner, const QString& category)
{
    callLog() << QStringLiteral("dlgfee.set_fee(%1,%2,%3)")
                     .arg(fee, WindowFactory::kindOf(owner), category);
}

void frmPurchaseOrder::set_PO(const QString& order, const QString& supplier)
{
    callLog() << QStringLiteral("frmPurchaseOrder.set_PO(%1,%2)").arg(order, supplier);
}

// Needs a non-null source, which is identified in the log by its object name.
void frmPurchaseOrder::addDropItems(QObject* source)
{
    callLog() << QStringLiteral("frmPurchaseOrder.addDropItems(%1)").arg(source->objectName());
}

// Reports success for any item and category.
bool frmItemEdit::set_icon(const QString& item, const QString& category)
{
    callLog() << QStringLiteral("frmItemEdit.set_icon(%1,%2)").arg(item, category);
    return true;
}

void frmItemEdit::selectSize(const QString& item)
{
    callLog() << QStringLiteral("frmItemEdit.selectSize(%1)").arg(item);
}

// Each factory call allocates a new window without a parent, so whoever receives it must see to
// its deletion.
void registerWindows()
{
    WindowFactory::registerKind(PurchaseOrderKind, [] { return new frmPurchaseOrder; });
    WindowFactory::registerKind(StockItemKind, [] { return new frmItemEdit; });
    WindowFactory::registerKind(FeeKind, [] { return new dlgfee; });
    WindowFactory::registerKind(MemberListKind, [] { return new frmStudents; });
    WindowFactory::registerKind(ContractsKind, [] { return new frmContracts; });
    WindowFactory::registerKind(MonthKind, [] { return new frmMonth; });
    WindowFactory::registerKind(EventKind, [] { return new frmEvent; });
    WindowFactory::registerKind(StudentKind, [] { return new frmStudent; });
    WindowFactory::registerKind(ReportsKind, [] { return new frmReports; });
    WindowFactory::registerKind(ScheduleKind, [] { return new frmSched; });
    WindowFactory::registerKind(StockLibraryKind, [] { return new frmStockLibrary; });
    WindowFactory::registerKind(SuppliersKind, [] { return new frmSuppliers; });
    WindowFactory::registerKind(AccountKind, [] { return new frmAccount; });
    WindowFactory::registerKind(FeesKind, [] { return new frmFees; });
    WindowFactory::registerKind(TodoKind, [] { return new frmtodo; });
    WindowFactory::registerKind(OptionsKind, [] { return new frmOptions; });
}

} // namespace bartest
