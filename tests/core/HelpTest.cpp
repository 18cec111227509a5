// The help: the book shipped with the program, the help window's contents, index and search
// as the Help menu opens them, and the help object's life from start-up to shutdown.
#include "core/ui/help.h"

#include "core/HelpBook.h"
#include "core/ui/HTMLHelp.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/StartupHooks.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

// Takes the help through its whole life in each test: SetUp creates the shared help object through
// the start-up hooks and TearDown closes it again. The tests of the menu commands call the help
// functions, find the resulting window among the application's top-level widgets, and work its
// controls by object name. The later tests build an HTMLHelp of their own, so that they can set
// its file, keyword, topic or popup by hand. Results are mostly read as the user would see them:
// the current tab, the file name of the page, the listed topics or the warning shown.
class HelpTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        StartupHooks::reset();
        // inithelp is called through the hooks, so they have to be installed before the next line;
        // the reset above keeps hooks from an earlier test out of this one.
        help::installHooks();
        StartupHooks::hooks().inithelp();
    }
    void TearDown() override
    {
        // The shutdown test has already closed the help through its hook by the time this runs, so
        // closehelp() must bear a second call.
        help::closehelp();
        StartupHooks::reset();
        TalvoraTest::TearDown();
    }

    static QList<HelpWindow*> helpWindows()
    {
        QList<HelpWindow*> found;
        // topLevelWidgets() also returns hidden windows. An empty result therefore means that no
        // help window exists, not just that none can be seen.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* h = qobject_cast<HelpWindow*>(w))
                found << h;
        }
        return found;
    }

    static HelpWindow* onlyWindow()
    {
        const auto windows = helpWindows();
        // Null stands for no window as well as for several, so a test that gets a pointer here has
        // also shown that there is exactly one.
        return windows.size() == 1 ? windows.first() : nullptr;
    }

    static QStringList flatTitles(const QList<HelpTopic>& topics)
    {
        QStringList titles;
        // Goes depth first, each title ahead of those below it; a topic without children adds an
        // empty list, which ends the recursion.
        for (const HelpTopic& t : topics)
            titles << t.title << flatTitles(t.children);
        return titles;
    }
};

TEST_F(HelpTest, EveryShippedPageIsInTheContentsWithATitleAndKeywords)
{
    ASSERT_NE(help::gHelp(), nullptr);
    // A second book loaded from the file the shared help uses, so the contents and index are
    // checked without opening a window.
    HelpBook book;
    ASSERT_TRUE(book.load(help::gHelp()->CHMFile()));
    const QStringList titles = flatTitles(book.contents());
    const QStringList pages = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")});
    // Without a lower bound, an empty resource folder would let the loop below pass with nothing
    // checked.
    ASSERT_GT(pages.size(), 10);
    for (const QString& page : pages) {
        if (page == QLatin1String("talvora.html"))
            continue; // the contents page itself
        SCOPED_TRACE(page.toStdString());
        // QDir lists the resources under ":/help", but the book knows its pages by "qrc:"
        // addresses, and the lookups below compare whole URLs.
        const QUrl url(QStringLiteral("qrc:/help/") + page);
        EXPECT_TRUE(titles.contains(book.titleOf(url))) << "not in the contents";
        // Every page can be found through the index by at least one keyword besides its title.
        int entries = 0;
        // An entry counts once however often it names the page. The entry for the title gives 1,
        // so reaching 2 takes a further keyword.
        for (const HelpIndexEntry& entry : book.index())
            entries += entry.pages.contains(url) ? 1 : 0;
        EXPECT_GE(entries, 2);
    }
}

TEST_F(HelpTest, ContentsOpenTheMainWindowAtTheFirstTopic)
{
    help::showcontents();
    HelpWindow* window = onlyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("Main"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->currentTab(), HelpWindow::ContentsTab);
    EXPECT_EQ(window->currentPage().fileName(), QStringLiteral("welcome.html"));
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("brwTopic"));
    ASSERT_NE(browser, nullptr);
    // The page address alone would not show that the text was loaded, so a phrase from the page is
    // looked for too.
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("There is no single main window")));

    // Choosing a topic in the contents shows its page.
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("tvwContents"));
    ASSERT_NE(tree, nullptr);
    // The search is recursive because a topic may sit below another one; a single hit makes the
    // title unambiguous.
    const auto found =
        tree->findItems(QStringLiteral("Student Browser"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // The signal is emitted directly, since which click or key activates an item depends on the
    // platform's style.
    emit tree->itemActivated(found.first(), 0);
    EXPECT_EQ(window->currentPage().fileName(), QStringLiteral("browser.html"));
}

TEST_F(HelpTest, IndexAndSearchUseTheSameWindowAndFindPages)
{
    // Contents goes first so that the index command meets a window that is already open; a second
    // window would make onlyWindow() return null.
    help::showcontents();
    help::showindex();
    HelpWindow* window = onlyWindow();
    ASSERT_NE(window, nullptr) << "one help window for all three commands";
    EXPECT_EQ(window->currentTab(), HelpWindow::IndexTab);

    // Typing a keyword moves the list to it (without regard to case); Display opens its page.
    window->findChild<QLineEdit*>(QStringLiteral("txtIndex"))->setText(QStringLiteral("purchase"));
    auto* index = window->findChild<QListWidget*>(QStringLiteral("lstIndex"));
    ASSERT_NE(index->currentItem(), nullptr);
    // The typed word is only the beginning of this entry, so a partial keyword is enough to move
    // the selection.
    EXPECT_EQ(index->currentItem()->text(), QStringLiteral("purchase order"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdDisplay")),
                      Qt::LeftButton);
    EXPECT_EQ(window->currentPage().fileName(), QStringLiteral("suppliers.html"));

    help::showsearch();
    EXPECT_EQ(onlyWindow(), window);
    EXPECT_EQ(window->currentTab(), HelpWindow::SearchTab);
    // Two words in mixed case: a page is listed only if it holds both, whatever their case and
    // wherever they stand.
    window->findChild<QLineEdit*>(QStringLiteral("txtSearch"))
        ->setText(QStringLiteral("Scan DOOR"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdListTopics")),
                      Qt::LeftButton);
    auto* topics = window->findChild<QListWidget*>(QStringLiteral("lstTopics"));
    QStringList listed;
    for (int i = 0; i < topics->count(); ++i)
        listed << topics->item(i)->text();
    EXPECT_TRUE(listed.contains(QStringLiteral("Attendance"))) << listed.join(", ").toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Classes and attendance")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Reports"))) << "every word must be on the page";
    // listed was filled row by row, so a title's position in it is also its row in the list
    // widget.
    emit topics->itemActivated(topics->item(listed.indexOf(QStringLiteral("Attendance"))));
    EXPECT_EQ(window->currentPage().fileName(), QStringLiteral("attendance.html"));
}

TEST_F(HelpTest, ShutdownClosesTheHelpWindowAndReleasesTheHelp)
{
    help::showsearch();
    // A QPointer turns null when its object is destroyed. The check right after closehelp() thus
    // tells a deleted window from one that is merely hidden.
    QPointer<HelpWindow> window = onlyWindow();
    ASSERT_TRUE(window);
    StartupHooks::hooks().closehelp();
    EXPECT_FALSE(window);
    EXPECT_EQ(help::gHelp(), nullptr);
    // The Help menu after shutdown does nothing.
    help::showcontents();
    EXPECT_TRUE(helpWindows().isEmpty());
}

TEST_F(HelpTest, AWrongOrMissingHelpFileGivesItsWarningAndNoWindow)
{
    struct Case
    {
        QString file;
        QString message;
    };
    // The first name is refused for its type, before any question of whether it exists. The second
    // has an acceptable type, and its message shows the name already completed to the help folder.
    const Case cases[] = {
        {QStringLiteral("talvora.chm"),
         QStringLiteral("talvora.chm is not a valid HTML Help file.")},
        {QStringLiteral("nothere.html"),
         QStringLiteral(
             "The file :/help/nothere.html does not exist.\nPlease make sure the correct "
             "path and file name have been specified.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Cleared in each round, so that the count of 1 below covers this case alone.
        dialogs().clear();
        HTMLHelp h;
        h.setCHMFile(c.file);
        h.HHDisplayContents(nullptr);
        EXPECT_TRUE(helpWindows().isEmpty());
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("HTML Help Class"));
        EXPECT_EQ(dialogs().messages().first().text, c.message);
    }
}

TEST_F(HelpTest, ABareNameIsFoundAmongTheShippedPagesAndCompleted)
{
    HTMLHelp h;
    h.setCHMFile(QStringLiteral("TALVORA.HTML"));
    // EnsureFileExists() writes the completed path back into its argument, so it needs a variable;
    // "talvora.html" comes back as ":/help/talvora.html".
    QString name = QStringLiteral("talvora.html");
    EXPECT_TRUE(h.EnsureFileExists(name));
    EXPECT_EQ(name, QStringLiteral(":/help/talvora.html"));
}

TEST_F(HelpTest, TheWindowHandleNeedsADisplayFirstAndATopicOpensByKeyword)
{
    HTMLHelp h;
    // Asking for the handle does not create a window: before the first display it gives null and a
    // message.
    EXPECT_EQ(h.HHWndHandle(), nullptr);
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("No HTML Help window handle to retrieve.")));

    h.setCHMFile(QStringLiteral(":/help/talvora.html"));
    // Capitals on purpose, as the keyword has to be found in the index regardless of case.
    h.setHHKeyword(QStringLiteral("CONTRACT REQUIREMENTS"));
    h.HHDisplayKeyword(nullptr);
    HelpWindow* window = h.HHWndHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->currentPage().fileName(), QStringLiteral("contracts.html"));

    // A bare page name is enough here, and the page must open in the window that the keyword
    // opened.
    h.setHHTopicURL(QStringLiteral("stock.html"));
    h.HHDisplayTopicURL(nullptr);
    EXPECT_EQ(h.HHWndHandle(), window);
    EXPECT_EQ(window->currentPage().fileName(), QStringLiteral("stock.html"));
}

TEST_F(HelpTest, ALiteralPopupShowsItsTextAndResetsTheStyle)
{
    HTMLHelp h;
    h.setHHPopupType(HTMLHelp::LiteralTextPopup);
    EXPECT_EQ(h.HHDisplayPopup(nullptr), nullptr) << "no text, no popup";

    h.setHHPopupText(QStringLiteral("Scan the card here"));
    h.setHHPopupTextBold(true);
    h.setHHPopupTextSize(QStringLiteral("14"));
    QPointer<QWidget> popup = h.HHDisplayPopup(nullptr);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->font().bold());
    EXPECT_EQ(popup->font().pointSize(), 14);
    popup->close();

    // The text is not set again, so it outlives the first popup, while bold and size apply to one
    // showing and fall back to regular and 10 points.
    QPointer<QWidget> second = h.HHDisplayPopup(nullptr);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->font().bold());
    EXPECT_EQ(second->font().pointSize(), 10);
    second->close();
}

} // namespace
