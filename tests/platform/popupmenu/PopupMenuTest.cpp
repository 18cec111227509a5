// The popup-menu component: global indexes, keys and parents, removal, caption syntax, stored
// trees, and its drawing as context menu and menu bar with Click, InitPopupMenu and the bar's
// shortcut keys.
#include "platform/popupmenu/PopupMenu.h"

#include "platform/base/Error.h"
#include "platform/popupmenu/MenuCaption.h"
#include "platform/popupmenu/ui/PopupMenuView.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A File menu with two items, a Print menu with a folder of reports.
class PopupMenuTest : public ::testing::Test
{
protected:
    // The order of these calls fixes the indexes the tests rely on: File 1, Open 2, Exit 3, Print
    // 4, Folder 5, Report A 6, Report B 7. A parent has to be added before its items, because they
    // name it by the index addItem() returned.
    void SetUp() override
    {
        file = menu.addItem(QStringLiteral("&File"), {}, 0, 0, -1, false, true,
                            QStringLiteral("mnuFileTOP"));
        menu.addItem(QStringLiteral("&Open\tCtrl+O"), QStringLiteral("Opens"), 0, file, 3, false,
                     true, QStringLiteral("open"));
        menu.addItem(QStringLiteral("E&xit"), {}, 0, file, -1, false, true, QStringLiteral("exit"));
        print = menu.addItem(QStringLiteral("&Print"), {}, 0, 0, -1, false, true,
                             QStringLiteral("mnuPrintTOP"));
        folder = menu.addItem(QStringLiteral("Folder"), {}, 0, print, -1, false, true,
                              QStringLiteral("reportdir.1"));
        menu.addItem(QStringLiteral("Report A"), {}, 0, folder, -1, false, true,
                     QStringLiteral("report.1"));
        menu.addItem(QStringLiteral("Report B"), {}, 0, print, -1, false, true,
                     QStringLiteral("report.2"));
    }

    // Lists the keys by global index, which runs from 1 to count(); 0 and count() + 1 would throw.
    QStringList keys() const
    {
        QStringList out;
        for (int i = 1; i <= menu.count(); ++i)
            out << menu.keyOfIndex(i);
        return out;
    }

    PopupMenu menu;
    // Indexes as they were when SetUp() added the items. Removing an earlier item makes them
    // stale, so tests that remove look their items up by key again. A parent of 0 means the top
    // level.
    int file = 0;
    int print = 0;
    int folder = 0;
};

TEST_F(PopupMenuTest, IndexesRunAcrossLevelsInTheOrderOfAdding)
{
    EXPECT_EQ(menu.count(), 7);
    EXPECT_EQ(keys(), QStringList({"mnuFileTOP", "open", "exit", "mnuPrintTOP", "reportdir.1",
                                   "report.1", "report.2"}));
    EXPECT_EQ(menu.indexOfKey(QStringLiteral("report.1")), 6);
    // 0 is never an item's index, so it can stand for "not found".
    EXPECT_EQ(menu.indexOfKey(QStringLiteral("nothing")), 0);
    EXPECT_EQ(menu.parentOf(6), folder);
    EXPECT_EQ(menu.parentOf(folder), print);
    EXPECT_EQ(menu.parentOf(file), 0);
    EXPECT_EQ(menu.children(0), QList<int>({file, print}));
    // Direct children alone: Report A, index 6, lies under Folder and is left out.
    EXPECT_EQ(menu.children(print), QList<int>({5, 7}));
    // Both ends of the range: with seven items, 8 and 0 are the nearest indexes outside it.
    EXPECT_THROW(menu.keyOfIndex(8), talvora::Error);
    EXPECT_THROW(menu.keyOfIndex(0), talvora::Error);
}

TEST_F(PopupMenuTest, RemovingAnItemMovesTheLaterOnesDown)
{
    menu.removeItem(QStringLiteral("open"));
    EXPECT_EQ(menu.count(), 6);
    // Exit moves from 3 to 2 and Report B from 7 to 6 as the gap left by Open closes.
    EXPECT_EQ(menu.indexOfKey(QStringLiteral("exit")), 2);
    EXPECT_EQ(menu.indexOfKey(QStringLiteral("report.2")), 6);
    EXPECT_EQ(menu.parentOf(menu.indexOfKey(QStringLiteral("report.1"))),
              menu.indexOfKey(QStringLiteral("reportdir.1"))); // parents follow the move

    // Folder takes Report A with it, so the count falls by two, from 6 to 4.
    menu.removeItem(QStringLiteral("reportdir.1")); // and the items under it
    EXPECT_EQ(keys(), QStringList({"mnuFileTOP", "exit", "mnuPrintTOP", "report.2"}));
    // An unknown key is ignored, without an exception.
    menu.removeItem(QStringLiteral("not there"));
    EXPECT_EQ(menu.count(), 4);

    // Walking down from the last index, removing as it goes, as the requirement refill does.
    for (int i = 0; i < 3; ++i)
        menu.addItem(QStringLiteral("Req"), {}, 0, menu.indexOfKey(QStringLiteral("mnuPrintTOP")),
                     -1, false, true, QStringLiteral("crel.%1").arg(i));
    for (int i = menu.count(); i >= 1; --i) {
        // Removing moves the next item into place i, so the same index is looked at again. The
        // bound has to be tested first: once the last item is removed, i is greater than count()
        // and keyOfIndex() would throw. Here the three items stand at 5 to 7 and go from the top
        // down.
        while (i <= menu.count() && menu.keyOfIndex(i).startsWith(QLatin1String("crel.")))
            menu.removeItem(menu.keyOfIndex(i));
    }
    EXPECT_EQ(keys(), QStringList({"mnuFileTOP", "exit", "mnuPrintTOP", "report.2"}));
}

// Runs captions written by the program through parse(), which splits them into kind, text, access
// key and shortcut.
TEST(MenuCaptionTest, ReadsTheCaptionSyntax)
{
    struct Case
    {
        QString caption;
        MenuCaption::Kind kind;
        QString text;
        // A null character when the caption marks no access key.
        QChar accessKey;
        QString shortcut;
    };
    // Ampersands are read in pairs from the left: in "Fish &&&Chips" the first two give "&" and
    // the third marks C. One at the very end marks nothing and is dropped. A dash alone is a
    // separator, and with text after it a heading.
    const QList<Case> cases = {
        {"&File", MenuCaption::Item, "File", 'F', ""},
        {"Save && Close", MenuCaption::Item, "Save & Close", QChar(), ""},
        {"Fish &&&Chips", MenuCaption::Item, "Fish &Chips", 'C', ""},
        {"&Print List\tCtrl+P", MenuCaption::Item, "Print List", 'P', "Ctrl+P"},
        {"Trailing &", MenuCaption::Item, "Trailing ", QChar(), ""},
        {"-", MenuCaption::Separator, "", QChar(), ""},
        {"-Reports", MenuCaption::Heading, "Reports", QChar(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        const MenuCaption parsed = MenuCaption::parse(c.caption);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.text, c.text);
        EXPECT_EQ(parsed.accessKey, c.accessKey);
        EXPECT_EQ(parsed.shortcut, c.shortcut);
    }
}

// What a menu shows of a QAction's text, as Qt reads it: "&&" an ampersand, a single "&" marks
// the access key and shows nothing, a tab starts the shortcut column.
QString shownByMenu(const QString& text)
{
    QString shown;
    // Leaves out the shortcut column; a text without a tab is taken whole.
    const QString label = text.section(QLatin1Char('\t'), 0, 0);
    for (qsizetype i = 0; i < label.size(); ++i) {
        // The ++i steps past the ampersand, and the character after it is added without being
        // examined: "&&" gives one "&", "&File" gives "File", and a single "&" at the end leaves
        // the loop.
        if (label.at(i) == QLatin1Char('&') && ++i >= label.size())
            break;
        shown += label.at(i);
    }
    return shown;
}

// Names from data that the caption syntax would read as markup, each shown as it stands: on one
// line, a long one cut to the length of a menu.
struct LiteralCase
{
    // Names the case in a failure and also forms the item's key in the menu test, so it has to
    // differ from case to case.
    const char* what;
    QString name;
    QString shown;
};

// One list for the caption test and for the drawn menu, so both hold to the same names. It is
// built on the first call and kept, which lets callers hold references into it.
const QList<LiteralCase>& literalCases()
{
    static const QString longName = QString(4000, QLatin1Char('M'));
    // Tabs and line breaks are replaced one for one, so "\r\n" leaves two spaces. A name of 4,000
    // characters is cut to its first 80 with an ellipsis after them, 81 in all.
    static const QList<LiteralCase> cases = {
        {"a dash alone", QStringLiteral("-"), QStringLiteral("-")},
        {"a leading dash", QStringLiteral("-Heading report"), QStringLiteral("-Heading report")},
        {"an ampersand", QStringLiteral("Tom & Jerry report"),
         QStringLiteral("Tom & Jerry report")},
        {"two ampersands", QStringLiteral("Fish &&Chips"), QStringLiteral("Fish &&Chips")},
        {"an ampersand before a letter", QStringLiteral("R&D"), QStringLiteral("R&D")},
        {"a tab", QStringLiteral("Left\tRight"), QStringLiteral("Left Right")},
        {"line breaks", QStringLiteral("One\nTwo\r\nThree\u2028Four"),
         QStringLiteral("One Two  Three Four")},
        {"the title's placeholder", QStringLiteral("Kim [*] Lee"), QStringLiteral("Kim [*] Lee")},
        {"4,000 characters", longName, longName.left(80) + QChar(0x2026)},
    };
    return cases;
}

// literal() is the counterpart of parse() for names that come from data: a dash, an ampersand or a
// tab in them has no meaning.
TEST(MenuCaptionTest, ReadsANameFromDataAsItStands)
{
    for (const LiteralCase& c : literalCases()) {
        SCOPED_TRACE(c.what);
        const MenuCaption caption = MenuCaption::literal(c.name);
        EXPECT_EQ(caption.kind, MenuCaption::Item);
        EXPECT_EQ(caption.text, c.shown);
        EXPECT_TRUE(caption.accessKey.isNull());
        EXPECT_EQ(caption.shortcut, QString());
        // text is what the user should see, while label is what is handed to a QAction. Reading
        // the label back by Qt's rules has to give the text again, so its ampersands must be
        // escaped.
        EXPECT_EQ(shownByMenu(caption.label), c.shown);
    }
}

// A report named "-" in a folder named "-", and every other such name, each listed as an item
// of its own that shows its name, takes no access key or shortcut, and raises Click when chosen.
TEST_F(PopupMenuTest, ItemsNamedByDataShowTheirNamesAndEachCanBeChosen)
{
    // Added under Print after Report B, so it is the third entry of the drawn menu; the entry
    // inside it tests that literal names also hold one level down.
    const int dashFolder = menu.addLiteralItem(QStringLiteral("-"), {}, 0, print, -1, false, true,
                                               QStringLiteral("reportdir.dash"));
    menu.addLiteralItem(QStringLiteral("-"), {}, 0, dashFolder, -1, false, true,
                        QStringLiteral("report.dash"));
    QStringList keys;
    // Keys in the order of the cases, so that a click on entry 3 + i can be matched with keys[i].
    for (const LiteralCase& c : literalCases()) {
        keys << QStringLiteral("report.") + QLatin1String(c.what);
        menu.addLiteralItem(c.name, {}, 0, print, -1, false, true, keys.back());
    }
    EXPECT_EQ(menu.caption(dashFolder), QStringLiteral("-")); // kept as it was added
    EXPECT_TRUE(menu.isLiteral(dashFolder));

    QMenu printMenu;
    // Draws the items under Print, with submenus for those that have items of their own.
    PopupMenuView::fill(menu, print, &printMenu, true);
    const QList<QAction*> actions = printMenu.actions();
    // Folder, Report B, the folder named "-", then the names.
    ASSERT_EQ(actions.size(), 3 + literalCases().size());
    QAction* dash = actions[2];
    EXPECT_FALSE(dash->isSeparator());
    EXPECT_EQ(shownByMenu(dash->text()), QStringLiteral("-"));
    // Fatal, as the submenu is dereferenced next.
    ASSERT_NE(dash->menu(), nullptr);
    ASSERT_EQ(dash->menu()->actions().size(), 1);
    EXPECT_EQ(shownByMenu(dash->menu()->actions()[0]->text()), QStringLiteral("-"));

    QSignalSpy clicks(&menu, &PopupMenu::click);
    for (qsizetype i = 0; i < literalCases().size(); ++i) {
        const LiteralCase& c = literalCases()[i];
        SCOPED_TRACE(c.what);
        QAction* action = actions[3 + i];
        EXPECT_FALSE(action->isSeparator());
        // Qt would show what follows a tab as a shortcut, so the tab must be gone from the text
        // and not merely hidden.
        EXPECT_FALSE(action->text().contains(QLatin1Char('\t')));
        EXPECT_EQ(shownByMenu(action->text()), c.shown);
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty());
        EXPECT_TRUE(action->shortcut().isEmpty());
        action->trigger();
        ASSERT_EQ(clicks.count(), 1);
        // takeFirst() empties the spy, so each round starts from no clicks and the count of 1
        // above holds for every case.
        EXPECT_EQ(menu.keyOfIndex(clicks.takeFirst().at(0).toInt()), keys[i]);
    }

    // A caption set later by the program is read as its own again.
    menu.setCaption(dashFolder, QStringLiteral("-"));
    EXPECT_FALSE(menu.isLiteral(dashFolder));
    EXPECT_EQ(menu.shownCaption(dashFolder).kind, MenuCaption::Separator);
}

// Swaps between two stored trees by name and checks that each returns as it was when stored.
TEST_F(PopupMenuTest, StoredTreesComeBackByName)
{
    // Storing takes a copy: the clear() that follows empties the current tree and leaves the
    // stored one whole.
    menu.store(QStringLiteral("StudentMenu"));
    menu.clear();
    EXPECT_EQ(menu.count(), 0);
    menu.addItem(QStringLiteral("Only"), {}, 0, 0, -1, false, true, QStringLiteral("only"));
    menu.store(QStringLiteral("TransMenu"));
    // Made after the store, so the restored tree must not have it.
    menu.setChecked(1, true);

    ASSERT_TRUE(menu.restore(QStringLiteral("StudentMenu")));
    EXPECT_EQ(menu.count(), 7);
    EXPECT_EQ(menu.keyOfIndex(2), QStringLiteral("open"));
    ASSERT_TRUE(menu.restore(QStringLiteral("TransMenu")));
    EXPECT_EQ(keys(), QStringList({"only"}));
    EXPECT_FALSE(menu.isChecked(1)); // stored before the tick
    // A name that was never stored is answered with false, and the current tree stays as it is.
    EXPECT_FALSE(menu.restore(QStringLiteral("NoSuchMenu")));
    EXPECT_EQ(keys(), QStringList({"only"}));
}

// choose() reports by its result whether Click was raised: false for a disabled item, and also for
// index 99, which does not throw as keyOfIndex() would.
TEST_F(PopupMenuTest, DisabledItemsRaiseNoClick)
{
    QSignalSpy clicks(&menu, &PopupMenu::click);
    const int exit = menu.indexOfKey(QStringLiteral("exit"));
    menu.setEnabled(exit, false);
    EXPECT_FALSE(menu.isEnabled(exit));
    EXPECT_FALSE(menu.choose(exit));
    EXPECT_FALSE(menu.choose(99));
    EXPECT_TRUE(menu.choose(2));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
}

TEST_F(PopupMenuTest, DrawsSeparatorsHeadingsChecksAndShortcuts)
{
    // Red for picture 3 alone, the number given to Open in SetUp(), so a red icon proves that the
    // item's own number was passed on.
    menu.setIconSource([](int index) {
        QPixmap pixmap(16, 16);
        pixmap.fill(index == 3 ? Qt::red : Qt::blue);
        return QIcon(pixmap);
    });
    const int edit = menu.addItem(QStringLiteral("&Edit"));
    // The two flags before the key are checked and enabled: this item is ticked, and Select All
    // below is neither.
    menu.addItem(QStringLiteral("Cut && Paste"), {}, 0, edit, -1, true, true,
                 QStringLiteral("cut"));
    menu.addItem(QStringLiteral("-"), {}, 0, edit);
    menu.addItem(QStringLiteral("-Members"), {}, 0, edit);
    menu.addItem(QStringLiteral("Select &All"), {}, 0, edit, -1, false, false,
                 QStringLiteral("selectall"));

    QMenu qmenu;
    PopupMenuView::fill(menu, edit, &qmenu, true);
    const QList<QAction*> actions = qmenu.actions();
    ASSERT_EQ(actions.size(), 4);
    // iconText() is the text with Qt's markup taken out, so "&&" has become a single ampersand.
    EXPECT_EQ(actions[0]->iconText(), QStringLiteral("Cut & Paste"));
    EXPECT_TRUE(actions[0]->isCheckable());
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isSeparator());
    // A heading is drawn as a separator that carries a text; the plain one before it has none.
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Members"));
    EXPECT_FALSE(actions[3]->isEnabled());

    QMenu fileMenu;
    PopupMenuView::fill(menu, file, &fileMenu, true);
    // The text goes to the action unparsed, since Qt reads the access key and the tab in the same
    // way.
    EXPECT_EQ(fileMenu.actions()[0]->text(), QStringLiteral("&Open\tCtrl+O"));
    EXPECT_EQ(fileMenu.actions()[0]->statusTip(), QStringLiteral("Opens"));
    EXPECT_EQ(fileMenu.actions()[0]->icon().pixmap(16, 16).toImage().pixelColor(4, 4),
              QColor(Qt::red));

    // A choice raises Click with the item's index at that moment.
    QSignalSpy clicks(&menu, &PopupMenu::click);
    // The drawn menu is left as it was, so Exit is still its second action though its index has
    // gone from 3 to 2. An action that had kept the index from the time of drawing would report 3.
    menu.removeItem(QStringLiteral("open"));
    fileMenu.actions()[1]->trigger(); // "Exit", now index 2
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
}

// Opens the context menu twice, once with a choice and once closed without one.
TEST_F(PopupMenuTest, ShowReturnsTheChosenIndexAndRaisesClick)
{
    QWidget owner;
    owner.resize(200, 200);
    owner.show();
    QSignalSpy clicks(&menu, &PopupMenu::click);
    // The user walks the menu with the keys: Print, into its submenu (Folder is active), down
    // to Report B.
    auto press = [](Qt::Key key) {
        // The popup is looked up anew for every key, because opening a submenu changes which one
        // is active. With none open the key is dropped.
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, key);
    };
    // show() does not return until the menu closes, so the keys are queued first and are sent from
    // the menu's own event loop.
    QTimer::singleShot(0, [press] {
        for (Qt::Key key :
             {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return})
            press(key);
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close(); // never leave the test waiting
    });
    const int chosen = PopupMenuView::show(menu, &owner, QPoint(10, 10));
    EXPECT_EQ(chosen, menu.indexOfKey(QStringLiteral("report.2")));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), chosen);

    QTimer::singleShot(0, [] {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    // Closing without a choice gives 0, which no item has, and raises no further Click: the count
    // stays at the 1 of the first round.
    EXPECT_EQ(PopupMenuView::show(menu, &owner, QPoint(10, 10)), 0);
    EXPECT_EQ(clicks.count(), 1);
}

// Opens a submenu of the bar whose handler changes the tree, and checks that the submenu shows the
// change.
TEST_F(PopupMenuTest, MenuBarSubmenusRaiseInitPopupMenuBeforeOpening)
{
    QMenuBar bar;
    PopupMenuView::fillMenuBar(menu, &bar);
    // One entry for each item of the top level, File and Print.
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.actions()[1]->text(), QStringLiteral("&Print"));
    QMenu* printMenu = bar.actions()[1]->menu();
    ASSERT_NE(printMenu, nullptr);

    // The handler refills the Print menu as it opens.
    QList<int> opened;
    // Runs while the menu is opening and adds a third item under Print, so the submenu has to be
    // filled after the signal for Report C to be in it.
    QObject::connect(&menu, &PopupMenu::initPopupMenu, [&](int index) {
        opened << index;
        if (menu.keyOfIndex(index) == QLatin1String("mnuPrintTOP"))
            menu.addItem(QStringLiteral("Report C"), {}, 0, index, -1, false, true,
                         QStringLiteral("report.3"));
    });
    QSignalSpy clicks(&menu, &PopupMenu::click);
    printMenu->popup(QPoint(0, 0));
    // Lets the events of the opening be handled before the result is looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QList<int>({print}));
    const QList<QAction*> actions = printMenu->actions();
    // Folder, Report B and the new Report C; a submenu filled before the signal would have two.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Report C"));
    actions[2]->trigger();
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), menu.indexOfKey(QStringLiteral("report.3")));
    printMenu->hide();
}

// Sends keys to the window with no menu open. A shortcut has to act as if its menus were opened
// first, raising InitPopupMenu on the way, and then choose the item if it is enabled at that
// point.
TEST_F(PopupMenuTest, MenuBarShortcutKeysChooseTheirItemsFromTheWindow)
{
    // One item the window enables as its menu opens (drawn disabled), one it disables, and one
    // two menus deep.
    const int later = menu.addItem(QStringLiteral("&Later\tF5"), {}, 0, file, -1, false, false,
                                   QStringLiteral("later"));
    const int never = menu.addItem(QStringLiteral("&Never\tCtrl+Shift+N"), {}, 0, file, -1, false,
                                   true, QStringLiteral("never"));
    const int remove = menu.addItem(QStringLiteral("Delete\tDEL"), {}, 0, folder, -1, false, true,
                                    QStringLiteral("delete"));
    // The bar is drawn before the window takes it in.
    QWidget window;
    QWidget builder;
    // Drawn under one parent and moved to another below, so the shortcuts must follow the bar to
    // the window it ends up in.
    auto* bar = new QMenuBar(&builder);
    // Keeps the bar inside the window on platforms that would put it in the system's own menu bar.
    bar->setNativeMenuBar(false);
    PopupMenuView::fillMenuBar(menu, bar);
    bar->setParent(&window);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    // Qt matches shortcuts against the active window, so without this wait the keys could be sent
    // too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QList<int> opened;
    QObject::connect(&menu, &PopupMenu::initPopupMenu, [&](int index) {
        opened << index;
        // Changes both items as File opens, so whether a key works depends on the state after the
        // signal and not on the state drawn.
        if (index == file) {
            menu.setEnabled(later, true);
            menu.setEnabled(never, false);
        }
    });
    QSignalSpy clicks(&menu, &PopupMenu::click);
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int chosen; // 0: none
        // The menus on the way to the item, outermost first: Delete lies in Folder under Print, so
        // both are reported in that order. A disabled item still has its menu reported; a key that
        // belongs to no item reports none.
        QList<int> opened;
    };
    const Case cases[] = {
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, menu.indexOfKey(QStringLiteral("open")), {file}},
        {"enabled as its menu opens", Qt::Key_F5, Qt::NoModifier, later, {file}},
        {"disabled as its menu opens",
         Qt::Key_N,
         Qt::ControlModifier | Qt::ShiftModifier,
         0,
         {file}},
        {"two menus deep", Qt::Key_Delete, Qt::NoModifier, remove, {print, folder}},
        {"no such key", Qt::Key_F6, Qt::NoModifier, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied so that each case is judged by its own key alone.
        opened.clear();
        clicks.clear();
        QTest::keyClick(&window, c.key, c.modifiers);
        EXPECT_EQ(opened, c.opened);
        QList<int> chosen;
        // as_const keeps the loop from detaching the spy's list.
        for (const QList<QVariant>& click : std::as_const(clicks))
            chosen << click.at(0).toInt();
        EXPECT_EQ(chosen, c.chosen == 0 ? QList<int>() : QList<int>{c.chosen});
    }

    // A context menu drawn from the same items only shows the keys.
    QMenu context;
    PopupMenuView::fill(menu, file, &context, true);
    EXPECT_EQ(context.actions().first()->text(), QStringLiteral("&Open\tCtrl+O"));
    // The key is part of the text, but the action has no shortcut of its own; a second action with
    // the same one in a window would make the key ambiguous to Qt.
    EXPECT_TRUE(context.actions().first()->shortcut().isEmpty());
}

} // namespace
