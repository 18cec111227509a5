// The menu bars: the menus each window kind gets, commands whose windows are missing, the
// dispatcher's answers, and the File, Windows, Settings and Help commands driven through the
// bar's actions and shortcut keys.
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/Log.h"
#include "core/RoutinesUser.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/frmLoadup.h"
#include "core/ui/help.h"
#include "menus/menusIcons.h"
#include "menus/ui/menusBar.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusServices.h"
#include "platform/base/Error.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/menus/MenuBarFixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

using namespace bartest;

// Adds helpers that read a bar through its PopupMenu model. Index 0 is the root, so its children
// are the top menus; any other item is found by its key. Tests that need the real Qt menus use the
// window's openMenu() instead.
class MenuBarTest : public MenuBarFixture
{
protected:
    static QStringList topCaptions(PopupMenu& bar)
    {
        QStringList captions;
        for (int index : bar.children(0))
            captions << bar.caption(index);
        return captions;
    }

    // Includes the separators, which have keys of their own here, so a missing or misplaced one
    // shows in the comparison.
    static QStringList childKeys(PopupMenu& bar, const QString& parentKey)
    {
        QStringList keys;
        for (int index : bar.children(bar.indexOfKey(parentKey)))
            keys << bar.keyOfIndex(index);
        return keys;
    }

    static QList<QWidget*> windowsOf(const WindowKindBase& kind)
    {
        return WindowFactory::loadedOfKind(kind);
    }
};

// Builds every listed kind of bar on a plain widget, so the menus depend on the kind passed in and
// not on the class of the window.
TEST_F(MenuBarTest, EachKindGetsItsMenusInOrder)
{
    struct Case
    {
        menus::MenuBarKind kind;
        QStringList tops;
    };
    const QString file = QStringLiteral("&File"), edit = QStringLiteral("&Edit"),
                  print = QStringLiteral("&Print"), settings = QStringLiteral("Settings"),
                  windows = QStringLiteral("&Windows"), help = QStringLiteral("&Help");
    const Case cases[] = {
        {menus::MemberListBar,
         {file, edit, print, QStringLiteral("&Student"), settings, windows, help}},
        {menus::MonthBar, {file, edit, print, QStringLiteral("&Student"), settings, windows, help}},
        {menus::MemberRecordBar, {file, QStringLiteral("Picture"), print, settings, windows, help}},
        {menus::ReportLibraryBar,
         {file, edit, QStringLiteral("&Reports"), settings, windows, help}},
        {menus::ScheduleBar,
         {file, print, QStringLiteral("&Schedule"), QStringLiteral("&Views"), settings, windows,
          help}},
        {menus::SuppliersBar,
         {file, edit, print, QStringLiteral("&Supplier"), settings, windows, help}},
        {menus::PurchaseOrderBar,
         {file, edit, print, QStringLiteral("&Supplier"), settings, windows, help}},
        {menus::StockLibraryBar, {file, print, QStringLiteral("&Item"), settings, windows, help}},
        {menus::FeesBar, {file, settings, windows, help}},
        {menus::AccountsBar, {file, print, settings, windows, help}},
    };
    QWidget form;
    for (const Case& c : cases) {
        // Names the failing kind in the test output, since all cases share the same checks.
        SCOPED_TRACE(c.kind);
        PopupMenu bar;
        menus::buildMenuBar(c.kind, bar, &form);
        EXPECT_EQ(topCaptions(bar), c.tops);
        // Built again on the same object, nothing is added twice.
        const int count = bar.count();
        // count() takes in the items inside the menus as well, so a doubled command is noticed
        // even when the top captions are the same.
        menus::buildMenuBar(c.kind, bar, &form);
        EXPECT_EQ(bar.count(), count);
    }
}

// Shows where the kinds differ inside menus of the same name. The member record puts memnum, save
// and a separator in front of the File items it shares with the browser.
TEST_F(MenuBarTest, FileEditAndPrintMenusByKind)
{
    auto* list = open<frmStudents>();
    EXPECT_EQ(childKeys(list->menubar, QStringLiteral("mnuFileTOP")),
              (QStringList{"savelayout", "filesep2", "exitsave", "exit"}));
    const int exitSave = list->menubar.indexOfKey(QStringLiteral("exitsave"));
    EXPECT_EQ(list->menubar.caption(exitSave), QStringLiteral("Exi&t and Save Window Layout"));
    EXPECT_EQ(list->menubar.helpText(exitSave),
              QStringLiteral("Exit the program and save window layout"));
    const int selectAll = list->menubar.indexOfKey(QStringLiteral("selectall"));
    EXPECT_EQ(list->menubar.caption(selectAll), QStringLiteral("Select &All\tCtrl+A"));
    // Only the first two are compared, because reports may follow them in this menu.
    EXPECT_EQ(childKeys(list->menubar, QStringLiteral("mnuPrintTOP")).mid(0, 2),
              (QStringList{"printlist", "reportsep"}));

    auto* record = open<frmStudent>();
    EXPECT_EQ(
        childKeys(record->menubar, QStringLiteral("mnuFileTOP")),
        (QStringList{"memnum", "save", "filesep1", "savelayout", "filesep2", "exitsave", "exit"}));
    const int save = record->menubar.indexOfKey(QStringLiteral("save"));
    EXPECT_EQ(record->menubar.caption(save), QStringLiteral("&Save Student Details\tCtrl+S"));
    EXPECT_EQ(record->menubar.iconIndex(save), menus::iconIndex(QStringLiteral("disk")));
    EXPECT_EQ(childKeys(record->menubar, QStringLiteral("mnuPrintTOP")), QStringList{"report."});

    // The grading events window's &Student menu ends with Cancel Promotion.
    auto* events = open<frmEvent>();
    EXPECT_EQ(childKeys(events->menubar, QStringLiteral("mnuStudentsTOP")).last(),
              QStringLiteral("cancelpromotion"));
    // The same top menu in the browser must not offer the command, so the difference lies in the
    // kind of window.
    EXPECT_NE(childKeys(list->menubar, QStringLiteral("mnuStudentsTOP")).last(),
              QStringLiteral("cancelpromotion"));
}

// Reads the QMenus the user sees rather than the model, which proves that captions, shortcuts and
// icons get across. Separators appear as "-".
TEST_F(MenuBarTest, TheBarShowsCaptionsShortcutsAndIcons)
{
    auto* list = open<frmStudents>();
    QMenu* windows = list->openMenu(QStringLiteral("mnuWindowTOP"));
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(BarWindow::captions(windows),
              (QStringList{"Student &Browser...\tF2", "&Attendance...\tF3", "&Events...\tF4", "-",
                           "&Contracts...\tF5", "&Items...\tF6", "A&ccounts...\tF7",
                           "S&uppliers and Purchase Orders...\tF8", "&Todo List...\tF9"}));
    EXPECT_FALSE(windows->actions().first()->icon().isNull());

    QMenu* settings = list->openMenu(QStringLiteral("mnuSettingsTOP"));
    // In Qt a single & marks the access key and a doubled one shows as a plain ampersand, so
    // "&Packages, Discounts && Contract Types..." is shown with one ampersand.
    EXPECT_EQ(BarWindow::captions(settings),
              (QStringList{"&Planner (Classes, Events, and Holidays)...",
                           "&Packages, Discounts && Contract Types...", "&Reports...", "&Venues...",
                           "-", "&Options..."}));
    QMenu* help = list->openMenu(QStringLiteral("mnuHelpTOP"));
    // Only the first three entries and the last one are fixed here; what lies between them is left
    // open.
    EXPECT_EQ(BarWindow::captions(help).mid(0, 3),
              (QStringList{"&Contents...\tF1", "&Index...", "&Search..."}));
    EXPECT_EQ(BarWindow::captions(help).last(), QStringLiteral("&About Talvora..."));
}

// A command without its window or service stays in the menu but is greyed out. The kinds are
// removed before the browser opens because its bar takes the enabled states when it is built.
TEST_F(MenuBarTest, CommandsWhoseWindowsAreMissingAreDisabled)
{
    WindowFactory::unregisterKind(MonthKind);
    WindowFactory::unregisterKind(OptionsKind);
    auto* list = open<frmStudents>();
    PopupMenu& bar = list->menubar;
    auto enabled = [&bar](const char* key) {
        return bar.isEnabled(bar.indexOfKey(QLatin1String(key)));
    };
    EXPECT_TRUE(enabled("browse"));
    EXPECT_FALSE(enabled("attend"));
    EXPECT_FALSE(enabled("options"));
    // Compares with the factory's own answer, so the check holds whether or not a venues window is
    // registered.
    EXPECT_TRUE(enabled("venues") == WindowFactory::has(DojangsKind));
    EXPECT_FALSE(enabled("hlptip")) << "no tip window in this program yet";
    EXPECT_FALSE(enabled("printlist")) << "no list printing installed";
    EXPECT_TRUE(enabled("hlpcontents"));
    EXPECT_TRUE(enabled("exit"));

    // A disabled command says, when the pointer rests on it, that it is not available yet.
    QMenu* windows = list->openMenu(QStringLiteral("mnuWindowTOP"));
    EXPECT_TRUE(windows->toolTipsVisible());
    for (const QAction* action : windows->actions()) {
        if (action->isSeparator())
            continue;
        SCOPED_TRACE(action->text().toStdString());
        // Works in both directions: a disabled command must carry the notice and an enabled one
        // must not.
        EXPECT_EQ(action->toolTip().contains(QStringLiteral("Not available yet")),
                  !action->isEnabled());
    }
    QMenu* print = list->openMenu(QStringLiteral("mnuPrintTOP"));
    EXPECT_EQ(print->actions().first()->toolTip(), Routines::notAvailableTip());

    // The browser's own bar was built before this service existed. A second bar is built to see
    // the item enabled.
    menus::services().printlist = [](Grid*) {};
    PopupMenu again;
    menus::buildMenuBar(menus::MemberListBar, again, list);
    EXPECT_TRUE(again.isEnabled(again.indexOfKey(QStringLiteral("printlist"))));
}

// The answer tells the window whether the command was dealt with as one of the shared menus. False
// does not mean that nothing ran: Print commands run here and still answer false, so a window
// can't take the answer as a sign of failure.
TEST_F(MenuBarTest, MenuClickAnswersTrueOnlyForTheSharedMenus)
{
    // Replaces the real report and list printing with entries in the log. Both are installed
    // before the window opens, so that its bar enables the commands.
    menus::services().runreport = [](const QString& key, QWidget* form, ReportParameterSource&,
                                     bool direct) {
        callLog() << QStringLiteral("runreport(%1,%2,%3)")
                         .arg(key, WindowFactory::kindOf(form), direct ? "direct" : "preview");
    };
    menus::services().printlist = [](Grid*) { callLog() << QStringLiteral("printlist"); };
    auto* list = open<frmStudents>();
    PopupMenu& bar = list->menubar;
    // Adds a report by hand below the Print menu. Its key is "report." followed by the report's
    // own key, and the log later shows HQ.7 alone being handed to the service.
    const int report = bar.addItem(QStringLiteral("Roll"), QString(), 0,
                                   bar.indexOfKey(QStringLiteral("mnuPrintTOP")), -1, false, true,
                                   QStringLiteral("report.HQ.7"));
    struct Case
    {
        QString key;
        bool answer;
        QString parent;
    };
    const Case cases[] = {
        {QStringLiteral("selectall"), true, QStringLiteral("mnuEditTOP")},
        {QStringLiteral("printlist"), false, QStringLiteral("mnuPrintTOP")},
        {QStringLiteral("report.HQ.7"), false, QStringLiteral("mnuPrintTOP")},
        {QStringLiteral("editstud"), false, QStringLiteral("mnuStudentsTOP")},
        {QStringLiteral("account"), true, QStringLiteral("mnuWindowTOP")},
        {QStringLiteral("reports"), true, QStringLiteral("mnuSettingsTOP")},
        {QStringLiteral("hlpsearch"), true, QStringLiteral("mnuHelpTOP")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        list->lastAnswer = !c.answer;
        QString parentKey, key;
        // parentKey and key are filled in by the call, so the window learns which command was
        // chosen and from which top menu.
        const bool answer = menus::menuClick(bar, bar.indexOfKey(c.key), parentKey, key, list,
                                             &list->grid(), QString(), QString());
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(parentKey, c.parent);
    }
    // Confirms that the two Print commands ran although both answered false.
    EXPECT_TRUE(callLog().contains(QStringLiteral("printlist")));
    EXPECT_TRUE(callLog().contains(QStringLiteral("runreport(HQ.7,frmStudents,preview)")));
    Q_UNUSED(report);

    // The report library's &Reports menu answers True too.
    auto* library = open<frmReports>();
    QString parentKey, key;
    EXPECT_TRUE(menus::menuClick(library->menubar,
                                 library->menubar.indexOfKey(QStringLiteral("editreport")),
                                 parentKey, key, library, &library->grid(), QString(), QString()));
    EXPECT_EQ(parentKey, QStringLiteral("mnuReportTOP"));
}

TEST_F(MenuBarTest, ListWindowsOpenNewAndPresetSingleWindowsOnce)
{
    auto* list = open<frmStudents>();
    list->art = QStringLiteral("HQ.2");
    list->location = QStringLiteral("HQ.9");
    list->choose(QStringLiteral("browse"));
    list->choose(QStringLiteral("browse"));
    const auto browsers = windowsOf(MemberListKind);
    // The first window and one for each of the two choices: 1 + 2 = 3.
    ASSERT_EQ(browsers.size(), 3) << "one more browser for each choice";
    for (QWidget* w : browsers) {
        if (w == list)
            continue;
        // The cast relies on the test factory making frmStudents for this kind.
        auto* browser = static_cast<frmStudents*>(w);
        EXPECT_TRUE(browser->isVisible());
        // The caller holds the art's key, HQ.2, while the new browser shows its name, so the key
        // was looked up on the way.
        EXPECT_EQ(browser->cmbArt->currentText(), QStringLiteral("Hapkido"));
        EXPECT_EQ(browser->location, QStringLiteral("HQ.9"));
    }

    list->choose(QStringLiteral("attend"));
    // The attendance window opens at the current day of the test, 2024-11-15, with an empty second
    // argument.
    EXPECT_TRUE(callLog().contains(QStringLiteral("frmMonth.showSaved(2024-11-15, )")));
    list->choose(QStringLiteral("event"));
    EXPECT_TRUE(callLog().contains(QStringLiteral("frmEvent.inited(shown)")));

    list->choose(QStringLiteral("stock"));
    list->choose(QStringLiteral("stock"));
    list->choose(QStringLiteral("suppliers"));
    list->choose(QStringLiteral("todo"));
    list->choose(QStringLiteral("todo"));
    EXPECT_EQ(windowsOf(StockLibraryKind).size(), 1);
    EXPECT_EQ(windowsOf(SuppliersKind).size(), 1);
    EXPECT_EQ(windowsOf(TodoKind).size(), 1);
    EXPECT_TRUE(windowsOf(TodoKind).first()->isVisible());
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

// The planner needs the location's name as well as its key, and gets it from the loaded lists. A
// key that is not there, or an empty one, skips that step without an error.
TEST_F(MenuBarTest, PlannerAddsTheCallersLocationOnlyWhenItIsKnown)
{
    db().execute(
        QStringLiteral("insert into dojangs (db, k, dojang) values ('HQ','HQ.5','Northside')"));
    // The lists are held in memory, so the location inserted above is not known until they are
    // loaded again.
    DataLinks::reloadlists();
    auto* list = open<frmStudents>();
    struct Case
    {
        QString location;
        QStringList calls;
    };
    const Case cases[] = {
        {QStringLiteral("HQ.5"), {QStringLiteral("frmSched.add_display(HQ.5,Northside,dojang)")}},
        {QStringLiteral("HQ.404"), {}}, // not in the list: the planner opens all the same
        {QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        // Each case compares the whole log, so the calls of the case before must go.
        callLog().clear();
        list->location = c.location;
        list->choose(QStringLiteral("sched"));
        EXPECT_EQ(callLog(), c.calls);
        // The planner is a single window: it stays at one through all three cases.
        ASSERT_EQ(windowsOf(ScheduleKind).size(), 1);
        EXPECT_TRUE(windowsOf(ScheduleKind).first()->isVisible());
        EXPECT_TRUE(dialogs().asked().isEmpty()) << "no error reached the user";
    }
}

// A planner whose display cannot be added.
class FailingSched : public frmSched
{
    Q_OBJECT
public:
    void add_display(const QString&, const QString& name, const QString&) override
    {
        // The text, with the location's name filled in, is what the test looks for in both the
        // dialog and the log file.
        throw talvora::Error(QStringLiteral("The planner cannot show %1.").arg(name));
    }
};

// An error thrown inside a command must end at the menu: one message, one line in the log, and a
// program that still takes commands.
TEST_F(MenuBarTest, AFailingCommandIsShownOnceAndLoggedAndTheWindowGoesOn)
{
    Log::install();
    Log::reopen(); // into this test's home folder
    // A scope guard, because a failing ASSERT leaves the test early and the log would otherwise
    // stay installed for the tests after it.
    const auto stopLog = qScopeGuard([] { Log::uninstall(); });
    db().execute(
        QStringLiteral("insert into dojangs (db, k, dojang) values ('HQ','HQ.5','Northside')"));
    DataLinks::reloadlists();
    // Takes the place of the planner registered by the fixture. It has to happen before the
    // command, which makes the window through the factory.
    WindowFactory::registerKind(ScheduleKind, [] { return new FailingSched; });
    auto* list = open<frmStudents>();
    list->location = QStringLiteral("HQ.5");
    list->choose(QStringLiteral("sched"));

    const QList<Dialogs::Message> shown = dialogs().messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, QStringLiteral("The planner cannot show Northside."));
    EXPECT_TRUE(list->lastAnswer) << "the failed command is not run again as the window's own";

    QFile log(Log::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The location's name occurs in the error text, so filtering by it picks out the lines about
    // this failure.
    const QStringList lines = QString::fromUtf8(log.readAll())
                                  .split(QLatin1Char('\n'))
                                  .filter(QStringLiteral("Northside"));
    ASSERT_EQ(lines.size(), 1);
    // The line carries the menus' own logging category, which shows where the error was caught.
    EXPECT_TRUE(lines.first().contains(QLatin1String("talvora.menus")));

    list->choose(QStringLiteral("browse"));
    EXPECT_EQ(windowsOf(MemberListKind).size(), 2) << "the program goes on";
    EXPECT_EQ(dialogs().messages().size(), 1);
}

// Options and fees belong to the window they were chosen in, so they go when it goes, while the
// reports window stands on its own without a parent.
TEST_F(MenuBarTest, SettingsWindowsAreOwnedByTheCaller)
{
    auto* list = open<frmStudents>();
    list->choose(QStringLiteral("options"));
    EXPECT_EQ(callLog(), QStringList{QStringLiteral("frmOptions.shown(owner frmStudents)")});
    list->choose(QStringLiteral("manfees"));
    const auto fees = windowsOf(FeesKind);
    ASSERT_EQ(fees.size(), 1);
    EXPECT_EQ(fees.first()->parentWidget(), list);
    EXPECT_TRUE(fees.first()->isVisible());
    // Chosen in the fees window itself, or in a window it owns, it keeps its owner: owned by
    // itself, the window could never be made.
    auto* owned = new QWidget(fees.first(), Qt::Window);
    for (QWidget* from : {fees.first(), owned}) {
        PopupMenu bar;
        // Called directly, since choose() would pass the window it is called on, and here the
        // caller has to be the fees window or its child.
        menus::doSettingsMenu(bar, QStringLiteral("manfees"), from, QString());
        EXPECT_EQ(windowsOf(FeesKind), fees);
        EXPECT_EQ(fees.first()->parentWidget(), list);
        EXPECT_TRUE(fees.first()->isVisible());
    }
    list->choose(QStringLiteral("reports"));
    ASSERT_EQ(windowsOf(ReportsKind).size(), 1);
    EXPECT_EQ(windowsOf(ReportsKind).first()->parentWidget(), nullptr);
}

// The setting is kept in three places that must agree: the stored variable, the flag in memory and
// the tick in the Help menu. Each choice flips all of them and calls the matching hook or service.
TEST_F(MenuBarTest, UpdateCheckTickShowsAndFlipsTheSetting)
{
    QStringList steps;
    // Both functions capture a local list by reference. That is fine as long as the fixture's
    // TearDown resets the hooks and services before another test runs.
    StartupHooks::hooks().enableupdatecheck = [&] { steps << QStringLiteral("enable"); };
    menus::services().disableupdatecheck = [&] { steps << QStringLiteral("disable"); };
    // Sets a known start, so that the first choice has to switch the check on and the second has
    // to switch it off.
    DBCalls::setsysvar(QStringLiteral("Check for Updates"), QStringLiteral("0"));
    auto* list = open<frmStudents>();
    QAction* tick = nullptr;
    // Opens the menu anew each time, so the tick is read as the user would see it at that moment.
    // If the entry is not found the answer is false.
    auto tickShown = [&] {
        QMenu* help = list->openMenu(QStringLiteral("mnuHelpTOP"));
        for (QAction* a : help->actions())
            if (a->text() == QLatin1String("Check for &Updates..."))
                tick = a;
        return tick && tick->isChecked();
    };
    EXPECT_FALSE(tickShown());

    list->choose(QStringLiteral("hlpupdatecheck"));
    EXPECT_EQ(DBCalls::getsysvar(QStringLiteral("Check for Updates"), QString()),
              QStringLiteral("1"));
    EXPECT_TRUE(DBCalls::settings().gCheckUpdates);
    EXPECT_TRUE(tickShown());

    list->choose(QStringLiteral("hlpupdatecheck"));
    EXPECT_EQ(DBCalls::getsysvar(QStringLiteral("Check for Updates"), QString()),
              QStringLiteral("0"));
    EXPECT_FALSE(tickShown());
    // One call each and in this order, so opening the menu to look at the tick triggers neither.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("enable"), QStringLiteral("disable")}));
}

TEST_F(MenuBarTest, HelpCommandsOpenTheHelpWindowAndAboutShowsTheLoadupBox)
{
    help::inithelp();
    auto* list = open<frmStudents>();
    list->choose(QStringLiteral("hlpindex"));
    QWidget* main = nullptr;
    // The help window is not one the factory made, so it is found by its object name among the
    // visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Main") && w->isVisible())
            main = w;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(list->lastParentKey, QStringLiteral("mnuHelpTOP"));
    EXPECT_TRUE(list->lastAnswer);

    bool linkShown = false, barHidden = false;
    // The About box is modal, so choose() does not return until it is closed. The timer set
    // beforehand fires inside the box's own event loop, looks at it and closes it. Without it the
    // test would hang.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<frmLoadup*>(QApplication::activeModalWidget());
        if (!about)
            return;
        // isVisibleTo() asks whether the label would show whenever the box does, so the answer
        // does not depend on the box being on screen yet.
        linkShown = about->findChild<QLabel*>(QStringLiteral("lblKVURL"))->isVisibleTo(about);
        barHidden = !about->findChild<QProgressBar*>(QStringLiteral("pb"))->isVisibleTo(about);
        about->reject();
    });
    list->choose(QStringLiteral("hlpabout"));
    EXPECT_TRUE(linkShown);
    EXPECT_TRUE(barHidden);
}

// Follows three commands on the same windows, from the mildest to the last: save the layout and
// stay, exit but answer No, then exit for good with the layout saved.
TEST_F(MenuBarTest, FileCommandsSaveTheLayoutAndClose)
{
    QStringList steps;
    // The hooks only note their calls, so the order of the closing steps can be compared at the
    // end.
    StartupHooks::hooks().closehelp = [&] { steps << QStringLiteral("closehelp"); };
    StartupHooks::hooks().savelayout = [&](bool close) {
        steps << QStringLiteral("savelayout(%1)").arg(close);
    };
    Routines::setUser(QStringLiteral("HQ.3"));
    // A row from an earlier session. It has to be gone after the layout is saved, which shows that
    // the list is replaced and not added to.
    db().execute(QStringLiteral("insert into windows (k, [window]) values ('HQ.3', 1)"));
    auto* list = open<frmAccount>();
    // Held in a QPointer because the exit deletes the window, and the pointer turning null is how
    // the test sees that.
    QPointer<QWidget> other = open<frmAccount>();

    // Saving the layout replaces the user's saved list by the open list windows (none here)
    // and keeps the windows open.
    list->choose(QStringLiteral("savelayout"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from windows")).toInt(), 0);
    EXPECT_TRUE(dialogs().asked().isEmpty());

    // Exit asks as closing the last window does; No keeps everything.
    dialogs().answer(Dialogs::No);
    list->choose(QStringLiteral("exit"));
    // The question is asked only after the command has returned, so the queued events have to run
    // before the answer can be checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Are you sure you want to exit Talvora?")));
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(list->isVisible() && other);

    // The road runs once the command has returned: the window whose menu was chosen is not
    // closed under it.
    list->choose(QStringLiteral("exitsave"));
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(list->isVisible());
    QCoreApplication::processEvents();
    // Help is closed before the layout is saved. The 1 is the hook's close argument, which is true
    // for an exit.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("closehelp"), QStringLiteral("savelayout(1)")}));
    // processEvents() does not carry out deletions queued with deleteLater(), so they are sent
    // explicitly before the window is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull()) << "every window closed";
}

// Four windows are open together and share keys such as F1 and F2, so a key must reach the command
// of the window it was pressed in and no other.
TEST_F(MenuBarTest, ShortcutKeysRunTheirCommandsFromTheWindow)
{
    auto* list = open<frmStudents>();
    auto* record = open<frmStudent>();
    auto* library = open<frmReports>();
    auto* stock = open<frmStockLibrary>();
    // The keys go to the list inside the window, as they do while the user works in it.
    auto press = [](BarWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->lastKey.clear();
        window->lastParentKey.clear();
        QTest::keyClick(window->findChild<QWidget*>(QStringLiteral("tlst")), key, modifiers);
    };
    struct Case
    {
        const char* name;
        BarWindow* window;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString command;
        QString parentKey;
        bool answer;
    };
    // Each case gives the key pressed, the command it must reach, the top menu that holds it and
    // the answer the window must get back.
    const Case cases[] = {
        {"F2", list, Qt::Key_F2, {}, "browse", "mnuWindowTOP", true},
        {"F7", record, Qt::Key_F7, {}, "account", "mnuWindowTOP", true},
        {"Ctrl+A", list, Qt::Key_A, Qt::ControlModifier, "selectall", "mnuEditTOP", true},
        {"Ctrl+S", record, Qt::Key_S, Qt::ControlModifier, "save", "mnuFileTOP", true},
        {"DEL", library, Qt::Key_Delete, {}, "deletereport", "mnuReportTOP", true},
        // Help in every window with a menu bar.
        {"F1 in the browser", list, Qt::Key_F1, {}, "hlpcontents", "mnuHelpTOP", true},
        {"F1 in the library", library, Qt::Key_F1, {}, "hlpcontents", "mnuHelpTOP", true},
        {"F1 in the items", stock, Qt::Key_F1, {}, "hlpcontents", "mnuHelpTOP", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.window, c.key, c.modifiers);
        EXPECT_EQ(c.window->lastKey, c.command);
        EXPECT_EQ(c.window->lastParentKey, c.parentKey);
        EXPECT_EQ(c.window->lastAnswer, c.answer);
    }
    // The commands ran: one more browser, an accounts window, the deletion was asked about.
    EXPECT_EQ(windowsOf(MemberListKind).size(), 2);
    EXPECT_EQ(windowsOf(AccountKind).size(), 1);
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Are you sure you wish to delete these items?")));

    // A key without a command in this window does nothing, nor does the key of a disabled
    // command (no transaction window in this program); F2 in another window works there.
    press(library, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(library->lastKey.isEmpty());
    // Makes sure the command really is disabled here; otherwise the silence after Ctrl+T would
    // prove nothing.
    ASSERT_FALSE(stock->menubar.isEnabled(stock->menubar.indexOfKey(QStringLiteral("newtrans"))));
    press(stock, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(stock->lastKey.isEmpty());
    press(stock, Qt::Key_F2);
    EXPECT_EQ(stock->lastKey, QStringLiteral("browse"));
    // F2 in the items window opened one more browser, which takes the count from 2 to 3.
    EXPECT_EQ(windowsOf(MemberListKind).size(), 3);
}

} // namespace

#include "MenuBarTest.moc"
