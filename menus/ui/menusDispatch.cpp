/*
 * Routes a click in a menu bar to its command and refills certain menus as they open. A click
 * enters through menuClick, which runs dispatchClick under the runCommand guard; dispatchClick
 * reads the item's key and its parent's key, then either acts itself or hands over to the routine
 * for that menu. The returned bool tells the calling window whether to stop or to test the key
 * against its own commands. An opening menu enters through menuInitPopup, which runs refillOpening
 * under the same guard. Several commands reuse a loaded window of their kind, while others make a
 * new one each time.
 */
#include "menus/ui/menusDispatch.h"

#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/cComboData.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/ListWindows.h"
#include "core/ui/ModalDialog.h"
#include "core/ui/ReportParameters.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/frmLoadup.h"
#include "core/ui/help.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/SavedWindows.h"
#include "lists/ui/SliceRunner.h"
#include "menus/ui/menusCommands.h"
#include "menus/ui/menusNewStudent.h"
#include "menus/ui/menusPrint.h"
#include "menus/ui/menusRows.h"
#include "menus/ui/menusServices.h"
#include "menus/ui/menusShowMe.h"
#include "menus/ui/menusStudent.h"
#include "menus/ui/menusWindowList.h"
#include "platform/base/Clock.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace menus {
namespace {

using WindowFactory::NewWindow;

// Keys of the top-level menus. dispatchClick compares them with the key of the clicked item's
// parent, and refillOpening compares some of them with the key of the menu being opened.
const QString kFileTop = QStringLiteral("mnuFileTOP");
const QString kStudentsTop = QStringLiteral("mnuStudentsTOP");
const QString kPrintTop = QStringLiteral("mnuPrintTOP");
const QString kWindowTop = QStringLiteral("mnuWindowTOP");
const QString kSettingsTop = QStringLiteral("mnuSettingsTOP");
const QString kHelpTop = QStringLiteral("mnuHelpTOP");
const QString kReportTop = QStringLiteral("mnuReportTOP");

// Clears only the minimized bit, so a window that was maximized before it was minimized comes back
// maximized.
void bringForward(QWidget* window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->show();
    window->activateWindow();
}

// The one window of a kind: the loaded one, else a new one; null when the kind is missing.
template <class Interface, class Base> Base* single(const WindowKind<Interface, Base>& kind)
{
    // The cast relies on loadedOfKind returning only windows made for this kind. If several are
    // loaded, the first is taken.
    const QList<QWidget*> open = WindowFactory::loadedOfKind(kind);
    return open.isEmpty() ? WindowFactory::create(kind) : static_cast<Base*>(open.first());
}

// True when `window` is `other` or owns it, at any depth.
bool ownsOrIs(const QWidget* window, const QWidget* other)
{
    // Walks up from `other` through its parents. With a dialog owned by a list window, asking
    // whether the list owns the dialog succeeds on the second step; a null `other` gives false.
    for (const QWidget* w = other; w; w = w->parentWidget()) {
        if (w == window)
            return true;
    }
    return false;
}

// Shows the one window of a kind owned by the calling window. Called from that window itself or
// from one it owns, it keeps its owner: a window owned by itself would never be made.
void showOwned(const WindowKind<QWidget>& kind, QWidget* owner)
{
    QWidget* window = single(kind);
    if (!window)
        return;
    // Qt's setParent hides the widget, so bringForward must follow to show it again. Qt::Window
    // keeps it a separate window instead of embedding it in its new owner.
    if (owner && window->parentWidget() != owner && !ownsOrIs(window, owner))
        window->setParent(owner, window->windowFlags() | Qt::Window);
    bringForward(window);
}

// A new list window preset to the caller's art and location.
template <class Interface>
void openListWindow(const WindowKind<Interface>& kind, const QString& art, const QString& location)
{
    NewWindow window(kind);
    if (!window)
        return;
    window->setart(art);
    window->setdojang(location);
    window.show();
}

// The name of a location from the cached location list; none when it is not there.
std::optional<QString> locationName(const QString& location)
{
    // This moves the cursor of the shared recordset and leaves it on the match, or past the end
    // when nothing matches.
    Db::Recordset& rs = DataLinks::gDojangs().Recordset();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.textOr(QStringLiteral("k"), QString()) == location)
            return rs.textOr(QStringLiteral("dojang"), QString());
    }
    return std::nullopt;
}

// Keys that are not listed fall through without effect, since the window still gets the chance to
// handle them: dispatchClick returns false after this call.
void runMemberCommand(const QString& key, Grid* grid, const QString& art, const QString& location)
{
    if (key == QLatin1String("newstud")) {
        newStudent(location, art);
    } else if (key == QLatin1String("newstudfam")) {
        newStudentInFamily(grid, location, art);
    } else if (key == QLatin1String("editstud")) {
        if (!grid)
            return;
        // Opens one window call per selected row, so three selected rows give three openstudent
        // calls and an empty selection gives none.
        for (int i = 0; i < grid->selectedCount(); ++i)
            Routines::openstudent(rowMemberKey(*grid, grid->selectedRow(i)), art);
    } else if (key == QLatin1String("newtrans")) {
        Routines::openpayment(QString(), grid, -1, nullptr, QString());
    }
}

// Declared ahead because menuInitPopup calls it before its definition further down.
void refillOpening(PopupMenu& menubar, const QString& key, QWidget* form, Grid* grid);

// Fills key and parentKey before running anything, as the window may need them afterwards. The
// order of the tests matters: prefixed keys such as "crel." and "report." are recognised before
// the Print, Windows and later parent tests, so they work under whichever of those menus they
// hang.
bool dispatchClick(PopupMenu& menubar, int index, QString& parentKey, QString& key, QWidget* form,
                   Grid* grid, const QString& art, const QString& location)
{
    key = menubar.keyOfIndex(index);
    const int parent = menubar.parentOf(index);
    // Parent 0 means the item sits at the top level, which is reported as an empty parent key.
    parentKey = parent == 0 ? QString() : menubar.keyOfIndex(parent);

    if (parentKey == kFileTop) {
        doFileMenu(menubar, key, form);
        return true;
    }
    // Every window with an Edit menu selects the rows of the list it hands over.
    if (parentKey == QLatin1String("mnuEditTOP") && key == QLatin1String("selectall") && grid) {
        ListCode::selectAllRows(*grid);
        return true;
    }
    if (key.startsWith(QLatin1String("crel."))) {
        // Drops the five characters of "crel.", so "crel.12" opens the configuration for "12". The
        // "newcontractrel" branch passes an empty string instead.
        Routines::opencontractconfig(key.mid(5), grid);
        return false;
    }
    if (parentKey == kStudentsTop) {
        runMemberCommand(key, grid, art, location);
        return false;
    }
    if (key == QLatin1String("newcontractrel")) {
        Routines::opencontractconfig(QString(), grid);
    } else if (key.startsWith(QLatin1String("report."))) {
        // Only a window that answers report parameters is offered reports (fillPrintMenu).
        const QString report = key.mid(7);
        // The cast gives null when the window does not implement ReportParameterSource; the report
        // then is not run. The service hook may also be unset, so it is tested before the call.
        auto* parameters = qobject_cast<ReportParameterSource*>(form);
        if (parameters && !report.isEmpty() && services().runreport)
            services().runreport(report, form, *parameters, false);
    } else if (parentKey == kPrintTop) {
        if (key == QLatin1String("printlist") && services().printlist)
            services().printlist(grid);
    } else if (parentKey == kWindowTop) {
        doWindowMenu(menubar, key, form, art, location);
        return true;
    } else if (parentKey == kSettingsTop) {
        doSettingsMenu(menubar, key, form, location);
        return true;
    } else if (parentKey == kHelpTop) {
        doHelpMenu(menubar, key, form);
        return true;
    } else if (parentKey == kReportTop) {
        // This handler takes the index instead of the key and looks the key up itself.
        doReportEditMenu(index, menubar, grid);
        return true;
    } else if (key.startsWith(QLatin1String("showme_"))) {
        openShowMe(key.mid(7));
    }
    return false;
}

} // namespace

bool runCommand(const std::function<void()>& command)
{
    return EventGuard::run(lcMenus(), command);
}

void memberListMenuClick(PopupMenu& menubar, int index, QWidget* form, Grid& grid,
                         const QString& art, const QString& location)
{
    QString parentKey;
    QString key;
    menuClick(menubar, index, parentKey, key, form, &grid, art, location);
}

bool menuClick(PopupMenu& menubar, int index, QString& parentKey, QString& key, QWidget* form,
               Grid* grid, const QString& art, const QString& location)
{
    // Starts as true because a command that throws never reaches the assignment below, and the
    // window must then treat the click as finished.
    bool dispatched = true;
    // A failed command has been handled: the window does not go on to its own commands.
    runCommand([&] {
        dispatched = dispatchClick(menubar, index, parentKey, key, form, grid, art, location);
    });
    return dispatched;
}

QString menuInitPopup(PopupMenu& menubar, int index, QWidget* form, Grid* grid)
{
    // Read outside the guarded call, so the key is returned even when the refill fails.
    const QString key = menubar.keyOfIndex(index);
    runCommand([&] { refillOpening(menubar, key, form, grid); });
    return key;
}

namespace {
void refillOpening(PopupMenu& menubar, const QString& key, QWidget* form, Grid* grid)
{
    if (key == kWindowTop) {
        fillWindowMenu(menubar, form);
    } else if (key == kPrintTop) {
        fillPrintMenu(menubar, form);
    } else if (key == kHelpTop) {
        // Index 0 means the menu bar has no such item, in which case there is nothing to tick.
        // Setting the tick at each opening means doHelpMenu need not touch it when the setting
        // changes.
        const int tick = menubar.indexOfKey(QStringLiteral("hlpupdatecheck"));
        if (tick != 0)
            menubar.setChecked(tick, DBCalls::settings().gCheckUpdates);
        fillShowMeMenu(menubar);
    } else if (key == QLatin1String("contractrelhead")) {
        fillContractReqMenu(menubar, grid);
    }
}
} // namespace

// The two exit commands call the same routine with opposite flags: "exitsave" passes true, false
// and "exit" passes false, true.
void doFileMenu(PopupMenu&, const QString& key, QWidget*)
{
    if (key == QLatin1String("savelayout"))
        Routines::savelayout(false);
    else if (key == QLatin1String("exitsave"))
        Routines::closeallLater(true, false);
    else if (key == QLatin1String("exit"))
        Routines::closeallLater(false, true);
}

void doWindowMenu(PopupMenu&, const QString& key, QWidget*, const QString& art,
                  const QString& location)
{
    if (key == QLatin1String("browse")) {
        openListWindow(MemberListKind, art, location);
    } else if (key == QLatin1String("attend")) {
        NewWindow window(MonthKind);
        if (!window)
            return;
        // Its art, location, month and class chosen together and its month read a slice at a
        // time once shown, as the start restores it: a large month read whole froze the desk.
        ListCode::showFillingInSlices(
            window.get(), [&] { window->showSaved(art, location, Clock::today(), QString()); });
        // The other new windows here are shown through window.show(). This one is shown by
        // showFillingInSlices, so keep() is called separately, after that call returns.
        window.keep();
    } else if (key == QLatin1String("event")) {
        NewWindow window(EventKind);
        if (!window)
            return;
        window->setart(art);
        window->setdojang(location);
        window.show();
        window->inited();
        // Qt stacks override cursors and each restore removes one, so the loop runs until none is
        // left: two pushed cursors take two passes.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else if (key == QLatin1String("contracts")) {
        openListWindow(ContractsKind, art, location);
    } else if (key == QLatin1String("account")) {
        NewWindow window(AccountKind);
        if (window)
            window.show();
    } else if (key == QLatin1String("stock") || key == QLatin1String("suppliers") ||
               key == QLatin1String("todo")) {
        // The last choice needs no test of its own, because the enclosing condition admits only
        // these three keys.
        const WindowKind<QWidget>& kind = key == QLatin1String("stock")       ? StockLibraryKind
                                          : key == QLatin1String("suppliers") ? SuppliersKind
                                                                              : TodoKind;
        if (QWidget* window = single(kind))
            bringForward(window);
    } else if (key.startsWith(QLatin1String("wind."))) {
        bool ok = false;
        // The number after "wind." is a window handle, so "wind.4711" looks up 4711. Text that is
        // not a number clears ok, and then, as with a handle that finds no window, nothing
        // happens.
        const qint64 handle = key.mid(5).toLongLong(&ok);
        if (QWidget* window = ok ? windowOfHandle(handle) : nullptr)
            bringForward(window);
    }
}

void doSettingsMenu(PopupMenu&, const QString& key, QWidget* form, const QString& location)
{
    if (key == QLatin1String("options")) {
        ModalDialog::run(OptionsKind, form);
    } else if (key == QLatin1String("manfees")) {
        showOwned(FeesKind, form);
    } else if (key == QLatin1String("venues")) {
        showOwned(DojangsKind, form);
    } else if (key == QLatin1String("sched")) {
        // An already loaded schedule is reused, so the location is offered to the window the user
        // has open. An empty location skips that step and just brings the schedule forward.
        QWidget* schedule = single(ScheduleKind);
        if (!schedule)
            return;
        if (!location.isEmpty()) {
            // A location missing from the list opens the schedule without adding it.
            if (const auto name = locationName(location))
                WindowFactory::offerOf(ScheduleKind, schedule)
                    ->add_display(location, *name, QStringLiteral("dojang"));
        }
        bringForward(schedule);
    } else if (key == QLatin1String("reports")) {
        if (QWidget* library = single(ReportsKind))
            bringForward(library);
    }
}

void doHelpMenu(PopupMenu&, const QString& key, QWidget* form)
{
    if (key == QLatin1String("hlpcontents")) {
        help::showcontents();
    } else if (key == QLatin1String("hlpindex")) {
        help::showindex();
    } else if (key == QLatin1String("hlpsearch")) {
        help::showsearch();
    } else if (key == QLatin1String("hlptip")) {
        ModalDialog::run(TipKind, form);
    } else if (key == QLatin1String("hlpupdatecheck")) {
        // The stored setting is written before the matching hook is called, and each hook is
        // optional. The two hooks come from different places: disabling from services(), enabling
        // from StartupHooks.
        if (DBCalls::settings().gCheckUpdates) {
            DBCalls::setsysvar(QStringLiteral("Check for Updates"), QStringLiteral("0"));
            if (services().disableupdatecheck)
                services().disableupdatecheck();
        } else {
            DBCalls::setsysvar(QStringLiteral("Check for Updates"), QStringLiteral("1"));
            if (StartupHooks::hooks().enableupdatecheck)
                StartupHooks::hooks().enableupdatecheck();
        }
    } else if (key == QLatin1String("hlpabout")) {
        // The window lives on the stack and is destroyed as soon as showAbout() returns.
        frmLoadup about;
        about.showAbout();
    }
}

} // namespace menus
