// The parts of a menu bar rebuilt as they open: the open windows of the Windows menu, the
// reports of the Print menu and the tutorials under Help > Show Me.
#include "core/DBCalls.h"
#include "core/ui/WindowKinds.h"
#include "lists/cVBALImageList.h"
#include "menus/menusIcons.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusPrint.h"
#include "menus/ui/menusServices.h"
#include "menus/ui/menusShowMe.h"
#include "menus/ui/menusWindowList.h"
#include "platform/db/Connection.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/menus/MenuBarFixture.h"
#include "tests/support/UrlCatcher.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QUrl>
#include <algorithm>

namespace {

using namespace bartest;

// The Windows menu's items below its fixed ones.
QStringList openWindowItems(BarWindow* window)
{
    const QStringList all = BarWindow::captions(window->openMenu(QStringLiteral("mnuWindowTOP")));
    return all.mid(all.indexOf(QStringLiteral("&Todo List...\tF9")) + 1);
}

class WindowsMenuTest : public MenuBarFixture
{
};

// Five of the opened windows are listed, in two groups with a heading each. The caller does not
// list itself, and the stock library and reports windows are left out. The mixed case matters: by
// plain character codes "Carl" would come before "bob" and "Attendance" before "accounts".
TEST_F(WindowsMenuTest, ListsOtherWindowsByGroupSortedWithoutCaseAndNeverTwice)
{
    auto* caller = open<frmStudents>(QStringLiteral("Student Browser"));
    open<frmStudent>(QStringLiteral("bob Smith (12)"));
    open<frmStudent>(QStringLiteral("Alice Jones (7)"));
    open<frmStudent>(QStringLiteral("Carl & Sons (3)"));
    open<frmMonth>(QStringLiteral("Attendance - Tuesday"));
    open<frmAccount>(QStringLiteral("accounts"));
    open<frmStockLibrary>(QStringLiteral("Items")); // shown from its own command, not listed
    open<frmReports>(QStringLiteral("Reports"));    // likewise

    // The headings keep the leading "-" of the caption syntax, and the ampersand of "Carl & Sons"
    // is doubled, because these are captions as the menu holds them and not the text a user sees.
    const QStringList expected = {
        QStringLiteral("-Student Details"),    QStringLiteral("Alice Jones (7)"),
        QStringLiteral("bob Smith (12)"),      QStringLiteral("Carl && Sons (3)"),
        QStringLiteral("-Other Windows"),      QStringLiteral("accounts"),
        QStringLiteral("Attendance - Tuesday")};
    EXPECT_EQ(openWindowItems(caller), expected);
    // Opened again: the same items, and the icon list holds each window's icon once.
    EXPECT_EQ(openWindowItems(caller), expected);
    // One icon is added for each of the five listed windows on top of the gIconCount() fixed ones.
    // The menu has been filled twice by now, so a refill that added icons without dropping the
    // earlier ones would give 10 here.
    EXPECT_EQ(menus::gIcons().ImageCount(), menus::gIconCount() + 5);
    // The first student record is the first one in sorted order, Alice Jones. Its key names both
    // the menu item and the icon, so the two lookups must agree, and the index must lie beyond the
    // fixed icons.
    const QString key = menus::gStudentWindows().first().key;
    const int item = caller->menubar.indexOfKey(key);
    EXPECT_EQ(caller->menubar.iconIndex(item), menus::gIcons().ItemIndex(key));
    EXPECT_GE(caller->menubar.iconIndex(item), menus::gIconCount());
}

// What a menu shows, one line an entry: a heading or separator as "heading: text", an item as
// Qt reads its text (a single "&" marks an access key, "&&" is an ampersand) with the shortcut
// column after " | " where it has one.
QStringList shownEntries(QMenu* menu)
{
    QStringList lines;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("heading: ") + action->text();
            continue;
        }
        // The caption is split at its first tab: what stands before it is the label, and
        // everything after it is the shortcut column. A tab left in a title would therefore show
        // up here as a shortcut.
        QString label = action->text().section(QLatin1Char('\t'), 0, 0);
        const QString shortcut = action->text().section(QLatin1Char('\t'), 1);
        QString shown;
        // An ampersand is dropped and the character after it is taken as it is, so "&List..."
        // reads "List..." and "Tom && Jerry" reads "Tom & Jerry". The index is moved on inside the
        // condition, which keeps the second "&" of a pair from being read as a new access key. A
        // lone "&" at the very end ends the loop.
        for (qsizetype i = 0; i < label.size(); ++i) {
            if (label.at(i) == QLatin1Char('&') && ++i >= label.size())
                break;
            shown += label.at(i);
        }
        lines << shown + (shortcut.isEmpty() ? QString() : QStringLiteral(" | ") + shortcut);
    }
    return lines;
}

// Titles made of what the caption syntax reads as a heading, an access key or a shortcut are
// listed as they stand, and each brings its window back.
TEST_F(WindowsMenuTest, ListsEachWindowByItsTitleAsItStands)
{
    auto* caller = open<frmStudents>(QStringLiteral("Student Browser"));
    // Four titles with a meaning elsewhere: a leading "-" makes a heading, "&" an access key, a
    // tab starts the shortcut column, and "[*]" is Qt's place in a window title for the modified
    // mark.
    const QStringList titles = {QStringLiteral("-Dash"), QStringLiteral("Tom & Jerry"),
                                QStringLiteral("Tab\there"), QStringLiteral("Kim [*] Lee")};
    QList<QWidget*> windows;
    for (const QString& title : titles)
        windows << open<frmStudent>(title);
    QMenu* menu = caller->openMenu(QStringLiteral("mnuWindowTOP"));
    const QStringList all = shownEntries(menu);
    // The entries are compared from below the group's heading. They come in sorted order, not in
    // the order of opening, and the tab in "Tab\there" is shown as a space, since a menu text
    // cannot hold it without starting a shortcut column.
    EXPECT_EQ(all.mid(all.indexOf(QStringLiteral("heading: Student Details")) + 1),
              QStringList({QStringLiteral("-Dash"), QStringLiteral("Kim [*] Lee"),
                           QStringLiteral("Tab here"), QStringLiteral("Tom & Jerry")}));
    for (QWidget* window : std::as_const(windows)) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        // Minimizing first gives the choice something to undo: a window that was already in its
        // normal state would pass the last check even if nothing had happened.
        window->showMinimized();
        const auto record = std::find_if(
            menus::gStudentWindows().cbegin(), menus::gStudentWindows().cend(),
            [window](const menus::WindowRecord& r) { return r.caption == window->windowTitle(); });
        // The record is found by the window's raw title, so its caption must keep the tab, the "&"
        // and the "[*]" unchanged. Only the text put in the menu is adapted. The check has to stop
        // the test on failure, because the next step reads through the iterator.
        ASSERT_NE(record, menus::gStudentWindows().cend());
        caller->choose(record->key);
        EXPECT_FALSE(window->isMinimized());
    }
}

TEST_F(WindowsMenuTest, ANewLoginForgetsTheLastWindowList)
{
    auto* caller = open<frmStudents>(QStringLiteral("Student Browser"));
    open<frmStudent>(QStringLiteral("Alice Jones (7)"));
    open<frmMonth>(QStringLiteral("Attendance - Tuesday"));
    // Called for its side effect: opening the menu fills gStudentWindows() and gOtherWindows().
    // The returned captions are not needed.
    openWindowItems(caller);
    // Both lists must hold something before the database is closed, or finding them empty
    // afterwards would prove nothing.
    ASSERT_EQ(menus::gStudentWindows().size(), 1);
    ASSERT_EQ(menus::gOtherWindows().size(), 1);
    // Closing the database must empty both lists. The windows themselves are still open at this
    // point, so the lists are not emptied by windows going away.
    DBCalls::closedb();
    EXPECT_TRUE(menus::gStudentWindows().isEmpty());
    EXPECT_TRUE(menus::gOtherWindows().isEmpty());
}

TEST_F(WindowsMenuTest, HeadingsOnlyForGroupsWithWindows)
{
    auto* caller = open<frmStudents>(QStringLiteral("Student Browser"));
    EXPECT_TRUE(openWindowItems(caller).isEmpty()) << "alone: the fixed items only";

    auto* month = open<frmMonth>(QStringLiteral("Attendance"));
    EXPECT_EQ(openWindowItems(caller),
              (QStringList{QStringLiteral("-Other Windows"), QStringLiteral("Attendance")}));
    // The next opening must be built from the windows that exist then: with the month window gone
    // its group is empty, and the "-Other Windows" heading goes with it.
    delete month;
    auto* record = open<frmStudent>(QStringLiteral("Dana Lee"));
    EXPECT_EQ(openWindowItems(caller),
              (QStringList{QStringLiteral("-Student Details"), QStringLiteral("Dana Lee")}));
    // The member record does not list itself, and lists the browser.
    EXPECT_EQ(openWindowItems(record),
              (QStringList{QStringLiteral("-Other Windows"), QStringLiteral("Student Browser")}));
    // Three different windows have been listed over the openings above: the month window, the
    // member record and the browser. Just one icon is left beyond the fixed ones, that of the last
    // opening, so a refill must remove the icons of the one before.
    EXPECT_EQ(menus::gIcons().ImageCount(), menus::gIconCount() + 1);
}

TEST_F(WindowsMenuTest, ChoosingAWindowRestoresAndRaisesIt)
{
    auto* caller = open<frmStudents>(QStringLiteral("Student Browser"));
    auto* record = open<frmStudent>(QStringLiteral("Dana Lee"));
    record->showMinimized();
    ASSERT_TRUE(record->isMinimized());
    // The menu has to be opened before the key is read, since opening it is what creates the
    // window records and their keys.
    openWindowItems(caller);
    // The key is copied out of the record because it is used again below, after the window it
    // belongs to has been deleted.
    const QString key = menus::gStudentWindows().first().key;
    caller->choose(key);
    EXPECT_FALSE(record->isMinimized());
    EXPECT_TRUE(record->isVisible());
    EXPECT_TRUE(caller->lastAnswer);

    // A window closed since the menu opened is simply not found.
    delete record;
    // The handler is called directly with the key from the last opening. That key now stands for a
    // deleted window, so the handler must look the window up again and return without a message
    // when it finds none.
    menus::doWindowMenu(caller->menubar, key, caller, QString(), QString());
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST(WindowListSort, QuicksortOrdersByLowerCaseCaption)
{
    // The captions are out of order and mix upper and lower case. "alpha" and "ALPHA" become equal
    // once lowered, which tries the sort on duplicates, and "b" is a prefix of "bravo" and must
    // come before it.
    const QStringList captions = {"delta", "Bravo", "alpha", "Echo", "charlie", "ALPHA", "b"};
    QList<menus::WindowRecord> records;
    for (const QString& c : captions)
        records.append({c, c.toLower(), QStringLiteral("wind.") + c});
    // Both bounds are inclusive indices, so seven records are sorted with 0 and 6.
    menus::sortWindowList(records, 0, int(records.size()) - 1);
    // The lowered captions are compared, not the originals: the sort is free to put "alpha" and
    // "ALPHA" in either order, and the test must not depend on which comes first.
    QStringList lower;
    for (const auto& r : records)
        lower << r.lowerCaption;
    EXPECT_EQ(lower, (QStringList{"alpha", "alpha", "b", "bravo", "charlie", "delta", "echo"}));
}

class PrintMenuTest : public MenuBarFixture
{
protected:
    // Adds a report folder. A null parent is stored as SQL NULL, which puts the folder at the top
    // level of the Print menu; otherwise parent is the key of the folder it lies in.
    void folder(const char* k, const char* name, const char* parent)
    {
        db().execute(QStringLiteral("insert into reportfolders (db, k, name, parent) values "
                                    "('HQ',?,?,?)"),
                     {QString::fromLatin1(k), QString::fromLatin1(name),
                      parent ? QVariant(QString::fromLatin1(parent)) : QVariant()});
    }
    // Adds a report, at the top level when parent is null. With a null appliesTo no reportwindows
    // row is written, and the tests below rely on such a report being offered to every kind of
    // window that can take reports.
    void report(const char* k, const char* name, const char* parent, const char* appliesTo)
    {
        db().execute(QStringLiteral("insert into reports (db, k, name, file, parent) values "
                                    "('HQ',?,?,'roll.rpt',?)"),
                     {QString::fromLatin1(k), QString::fromLatin1(name),
                      parent ? QVariant(QString::fromLatin1(parent)) : QVariant()});
        if (appliesTo)
            db().execute(QStringLiteral("insert into reportwindows (k, appliesto) values (?,?)"),
                         {QString::fromLatin1(k), QString::fromLatin1(appliesTo)});
    }

    // The Print menu's tree as "caption" lines, nested entries indented.
    static QStringList tree(QMenu* menu, const QString& indent = {})
    {
        QStringList lines;
        for (QAction* a : menu->actions()) {
            lines << indent + (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->menu()) {
                // Submenus may be filled only as they open, so each is shown before it is read.
                // popup() returns at once, unlike exec(), and announces the opening through
                // aboutToShow; the menu is hidden again straight away and its actions stay.
                a->menu()->popup(QPoint());
                a->menu()->hide();
                lines << tree(a->menu(), indent + QStringLiteral("  "));
            }
        }
        return lines;
    }
};

// "Empty" holds a folder but no report at any depth, so both it and "Empty inside" are left out.
// "Gradings" has no report of its own either, yet it stays because "Black belt list" lies two
// folders further down. Pruning must therefore look through the whole branch and not just at a
// folder's direct contents.
TEST_F(PrintMenuTest, KeepsDeepReportsAndPrunesFoldersWithoutReports)
{
    folder("HQ.1", "Empty", nullptr);
    folder("HQ.2", "Empty inside", "HQ.1");
    folder("HQ.3", "Gradings", nullptr);
    folder("HQ.4", "Belts", "HQ.3");
    folder("HQ.5", "Black", "HQ.4");
    report("HQ.10", "Black belt list", "HQ.5", "venue");
    report("HQ.11", "Class roll", nullptr, nullptr);   // for every window
    report("HQ.12", "Month sheet", nullptr, "attend"); // another window's
    report("HQ.13", "Gone", nullptr, "venue");
    // The report would otherwise match this window, as "venue" does for the black belt list. The
    // deletion mark alone must keep it out.
    db().execute(QStringLiteral("update reports set deleted=now() where k='HQ.13'"));

    // Stands in for the service that picks a report's icon. Every report here has the file
    // roll.rpt, so each gets the printer icon.
    menus::services().desticonindex = [](const QString& file, const QVariant&) {
        return file.endsWith(QLatin1String(".rpt")) ? menus::iconIndex(QStringLiteral("printer"))
                                                    : -1;
    };
    auto* list = open<frmStudents>();
    const QStringList expected = {
        QStringLiteral("&List..."),  QStringLiteral("-"),
        QStringLiteral("Gradings"),  QStringLiteral("  Belts"),
        QStringLiteral("    Black"), QStringLiteral("      Black belt list"),
        QStringLiteral("Class roll")};
    EXPECT_EQ(tree(list->openMenu(QStringLiteral("mnuPrintTOP"))), expected);
    EXPECT_EQ(tree(list->openMenu(QStringLiteral("mnuPrintTOP"))), expected) << "no duplicates";
    const int roll = list->menubar.indexOfKey(QStringLiteral("report.HQ.11"));
    EXPECT_EQ(list->menubar.iconIndex(roll), menus::iconIndex(QStringLiteral("printer")));
    // indexOfKey() gives 0 for a key that is not in the bar, so this says that the pruned folder
    // was not added at all, not even hidden.
    EXPECT_EQ(list->menubar.indexOfKey(QStringLiteral("reportdir.HQ.1")), 0);

    // A report deep down runs for the calling window.
    QString ran;
    menus::services().runreport = [&](const QString& key, QWidget*, ReportParameterSource&, bool) {
        ran = key;
    };
    // The menu key is the report's key behind the prefix "report.", and the service gets it
    // without the prefix: "report.HQ.10" runs "HQ.10".
    list->choose(QStringLiteral("report.HQ.10"));
    EXPECT_EQ(ran, QStringLiteral("HQ.10"));
    EXPECT_FALSE(list->lastAnswer);
}

// Reports and folders named as the caption syntax reads a separator, a heading, an access key
// or a shortcut are each listed as they stand, and each report runs.
TEST_F(PrintMenuTest, ListsReportsAndFoldersByTheirNamesAsTheyStand)
{
    folder("HQ.1", "-", nullptr);
    report("HQ.10", "-", "HQ.1", nullptr);
    report("HQ.11", "-", nullptr, nullptr);
    report("HQ.12", "-Heading report", nullptr, nullptr);
    report("HQ.13", "Tom & Jerry report", nullptr, nullptr);
    report("HQ.14", "Tab\treport", nullptr, nullptr);
    auto* list = open<frmStudents>();
    QMenu* print = list->openMenu(QStringLiteral("mnuPrintTOP"));
    // The folder, then the report HQ.11, both read "-" and must be ordinary entries. The one real
    // separator is the "heading: " line with no text, which stands below the fixed "List..." item.
    EXPECT_EQ(
        shownEntries(print),
        QStringList({QStringLiteral("List..."), QStringLiteral("heading: "), QStringLiteral("-"),
                     QStringLiteral("-"), QStringLiteral("-Heading report"),
                     QStringLiteral("Tom & Jerry report"), QStringLiteral("Tab report")}));
    // Position 2 follows from the list above: 0 is "List...", 1 the separator and 2 the folder.
    // The position is needed because the text "-" would also fit the report after it.
    QAction* folderAction = print->actions().at(2);
    ASSERT_NE(folderAction->menu(), nullptr);
    // Showing the submenu lets it fill itself before its entries are read.
    folderAction->menu()->popup(QPoint());
    folderAction->menu()->hide();
    EXPECT_EQ(shownEntries(folderAction->menu()), QStringList(QStringLiteral("-")));

    QString ran;
    menus::services().runreport = [&](const QString& key, QWidget*, ReportParameterSource&, bool) {
        ran = key;
    };
    // Chosen from the menus as shown: two items read "-".
    const QList<std::pair<QAction*, const char*>> chosen = {
        {folderAction->menu()->actions().at(0), "HQ.10"},
        {print->actions().at(3), "HQ.11"},
        {print->actions().at(4), "HQ.12"},
        {print->actions().at(5), "HQ.13"},
        {print->actions().at(6), "HQ.14"}};
    // The actions are triggered themselves, as a click would do, since their texts do not tell
    // them apart. No key occurs twice in the list, so a choice that ran nothing would leave the
    // previous key in ran and fail.
    for (const auto& [action, key] : chosen) {
        action->trigger();
        EXPECT_EQ(ran, QLatin1String(key));
    }
}

// Neither row gives this window anything: the folder has no reports and the only report is for
// another window. The member record's Print menu has no fixed items, so the disabled item stands
// alone.
TEST_F(PrintMenuTest, NoReportsGivesTheDisabledItemAndThePlaceholderGoes)
{
    folder("HQ.1", "Empty", nullptr);
    report("HQ.12", "Month sheet", nullptr, "attend");
    auto* record = open<frmStudent>();
    EXPECT_EQ(BarWindow::captions(record->openMenu(QStringLiteral("mnuPrintTOP"))),
              QStringList{QStringLiteral("No Reports Available")});
    // The item has the bare prefix "report." as its key, with no report key after it, so it cannot
    // be mistaken for a real report.
    const int none = record->menubar.indexOfKey(QStringLiteral("report."));
    EXPECT_FALSE(record->menubar.isEnabled(none));
    EXPECT_EQ(record->menubar.caption(none), QStringLiteral("No Reports Available"));
}

TEST_F(PrintMenuTest, AWindowThatAnswersNoReportParametersIsOfferedNoReports)
{
    report("HQ.11", "Class roll", nullptr, nullptr); // for every window
    report("HQ.20", "Stock count", nullptr, "stockitems");
    // A window of a kind with reports, but one that cannot answer their parameters.
    QWidget plain;
    WindowKinds::mark(&plain, StockLibraryKind);
    // A bar with nothing but the Print menu is enough, because fillPrintMenu() looks for the menu
    // by its key and adds the items below it.
    PopupMenu bar;
    bar.addItem(QStringLiteral("&Print"), QString(), 0, 0, -1, false, true,
                QStringLiteral("mnuPrintTOP"));
    menus::fillPrintMenu(bar, &plain);
    // Even the report meant for every window is missing. A report runs with a
    // ReportParameterSource, which a plain QWidget is not, so the window's kind alone does not get
    // it any reports.
    EXPECT_EQ(bar.indexOfKey(QStringLiteral("report.HQ.11")), 0);
    EXPECT_EQ(bar.indexOfKey(QStringLiteral("report.HQ.20")), 0);
    const int none = bar.indexOfKey(QStringLiteral("report."));
    // 0 would mean that the item is missing, so the test stops here before asking for the caption
    // and state of an item that does not exist.
    ASSERT_GT(none, 0);
    EXPECT_EQ(bar.caption(none), QStringLiteral("No Reports Available"));
    EXPECT_FALSE(bar.isEnabled(none));
}

// Uses the base fixture and adds no folders or reports. Unlike the member record, this window
// keeps its fixed "List..." item and the separator above the disabled item.
TEST_F(MenuBarFixture, PrintMenuWithoutTheReportListOffersNoReports)
{
    auto* list = open<frmStudents>();
    EXPECT_EQ(BarWindow::captions(list->openMenu(QStringLiteral("mnuPrintTOP"))),
              (QStringList{QStringLiteral("&List..."), QStringLiteral("-"),
                           QStringLiteral("No Reports Available")}));
}

class ShowMeTest : public MenuBarFixture
{
protected:
    // Writes a file below the tutorials folder and creates the folders on its way, so
    // "Belts/Forms/Form 1.mp4" makes both folders. The extra permissions are added to those the
    // file was created with. A failed assertion here ends this helper only, not the test that
    // called it.
    void write(const QString& relative, QFile::Permissions extra = {})
    {
        const QString path = menus::showMeFolder() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(relative.endsWith(QLatin1String(".sh")) ? "#!/bin/sh\necho hi\n" : "tutorial");
        file.close();
        file.setPermissions(file.permissions() | extra);
    }

    // Opens the Help menu so that its tutorials are filled in, then walks the bar's own items, not
    // the Qt menus. Two spaces of indent stand for one level, and disabled items are marked. The
    // walk is a std::function because a lambda cannot name itself to recurse.
    QStringList showMeItems(BarWindow* window)
    {
        window->openMenu(QStringLiteral("mnuHelpTOP"));
        QStringList items;
        const PopupMenu& bar = window->menubar;
        std::function<void(int, const QString&)> walk = [&](int parent, const QString& indent) {
            for (int i : bar.children(parent)) {
                items << indent + bar.caption(i) + (bar.isEnabled(i) ? "" : " (disabled)");
                walk(i, indent + QStringLiteral("  "));
            }
        };
        walk(bar.indexOfKey(QStringLiteral("hlpshowme")), QString());
        return items;
    }

    // Takes the opening of file addresses for the length of a test and records them in opened, so
    // no viewer is started.
    UrlCatcher m_catcher{QStringList{QStringLiteral("file")}};
};

TEST_F(ShowMeTest, ListsTutorialsOnceWithFoldersThatHoldFiles)
{
    write(QStringLiteral("Welcome.pdf"));
    write(QStringLiteral("Belts/Yellow belt.html"));
    write(QStringLiteral("Belts/Forms/Form 1.mp4"));
    // A folder that holds just another empty folder must not be listed, and neither must the one
    // inside it.
    QDir().mkpath(menus::showMeFolder() + QStringLiteral("/Empty/Nothing"));
    auto* list = open<frmStudents>();
    const QStringList expected = {
        QStringLiteral("Belts"), QStringLiteral("  Forms"), QStringLiteral("    Form 1.mp4"),
        QStringLiteral("  Yellow belt.html"), QStringLiteral("Welcome.pdf")};
    EXPECT_EQ(showMeItems(list), expected);
    // Read once in the life of the menu bar.
    write(QStringLiteral("Later.pdf"));
    EXPECT_EQ(showMeItems(list), expected);
    // A tutorial item's key is "showme_" followed by the full path, for folders as well as for
    // files.
    const int folder = list->menubar.indexOfKey(QStringLiteral("showme_") + menus::showMeFolder() +
                                                QStringLiteral("/Belts"));
    EXPECT_EQ(list->menubar.iconIndex(folder), menus::iconIndex(QStringLiteral("folder")));
}

TEST_F(ShowMeTest, NoFolderOrNoFilesGivesTheDisabledItem)
{
    auto* list = open<frmStudents>();
    EXPECT_EQ(showMeItems(list), QStringList{QStringLiteral("No Tutorials Installed (disabled)")});
    // A second window is needed for the second case: the first one's menu bar has already read the
    // tutorials and would not look again.
    auto* other = open<frmStudents>();
    QDir().mkpath(menus::showMeFolder() + QStringLiteral("/Empty"));
    EXPECT_EQ(showMeItems(other), QStringList{QStringLiteral("No Tutorials Installed (disabled)")});
}

TEST_F(ShowMeTest, TutorialsOpenWithTheViewerAndProgramsNeverRun)
{
    // One real tutorial and three programs, each recognisable in a different way: install.sh by
    // its name and script header, tool by its execute permission alone, and launcher.desktop by
    // its ending.
    write(QStringLiteral("Welcome.pdf"));
    write(QStringLiteral("install.sh"));
    write(QStringLiteral("tool"), QFile::ExeOwner | QFile::ExeUser);
    write(QStringLiteral("launcher.desktop"));
    auto* list = open<frmStudents>();
    // Fills the menu, so that the items chosen below exist.
    showMeItems(list);
    const QString folder = menus::showMeFolder();

    list->choose(QStringLiteral("showme_") + folder + QStringLiteral("/Welcome.pdf"));
    EXPECT_EQ(m_catcher.opened,
              QList<QUrl>{QUrl::fromLocalFile(folder + QStringLiteral("/Welcome.pdf"))});
    EXPECT_FALSE(list->lastAnswer);
    EXPECT_TRUE(dialogs().asked().isEmpty());

    for (const char* name : {"install.sh", "tool", "launcher.desktop"}) {
        SCOPED_TRACE(name);
        // Drops the message of the previous program, so that the count below covers this one
        // alone.
        dialogs().clear();
        list->choose(QStringLiteral("showme_") + folder + QLatin1Char('/') + QLatin1String(name));
        // The count stays at the one address opened for Welcome.pdf; a program handed over would
        // make it 2.
        EXPECT_EQ(m_catcher.opened.size(), 1) << "not handed to the desktop";
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().text,
                  QLatin1String(name) + QStringLiteral(" is a program, not a tutorial, and is "
                                                       "not started."));
    }
}

} // namespace
