// The Packages tab of the fees window: the packages with their own fees, new packages and their
// names, prices typed in place, fees dropped from the item library, deletions, and the member
// windows told of new names.
#include "billing/ui/FeePackagesTab.h"
#include "core/Dialogs.h"
#include "lists/DragSource.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/FeesWindowFixture.h"
#include "tests/lists/GridPoints.h"
#include "tests/support/StandInWindows.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <functional>

// Works the packages tab as a user would, by clicks, typed cells and drops, and checks the list
// against the stored packages and links. A test adds its packages first, opens the window, acts,
// and then compares packageRows with counts or with the storedPackages snapshot. A package is a
// top row with its fees below it, so row 1 is the first fee of the first package if that has one.
// Selecting from code is followed by enablebuttons before the delete button is clicked. Forced
// failures and rows removed by SQL show that a refused change leaves the store as it was.
class frmFeesPackagesTest : public FeesWindowTest
{
protected:
    void SetUp() override
    {
        FeesWindowTest::SetUp();
        addFee(QStringLiteral("HQ.monthly"), QStringLiteral("Monthly dues"), 65);
        addFee(QStringLiteral("HQ.joining"), QStringLiteral("Joining fee"), 40);
        addFee(QStringLiteral("HQ.lesson"), QStringLiteral("Lesson"), 12);
    }

    // Links are marked deleted and not removed, so the live ones are those with deleted null.
    int liveLinks(const QString& package)
    {
        return db()
            .scalarNative(QStringLiteral("select count(*) from [fee group link] where "
                                         "groupk = ? and deleted is null"),
                          {package})
            .toInt();
    }
    // Every package and link as stored: "description|deleted" and "item|price|deleted".
    QString storedPackages()
    {
        // Packages and links become one sorted text, so two snapshots can be compared whatever
        // order the rows are read in. Each part ends in 1 for a live row and 0 for a deleted one,
        // so a row marked deleted shows as a change too.
        return db()
            .scalarNative(QStringLiteral(
                "select group_concat(row, ';') from (select description || '|' || (deleted is "
                "null) as row from [fee groups] union all select itemk || '|' || price || '|' || "
                "(deleted is null) from [fee group link] order by 1)"))
            .toString();
    }
};

TEST_F(frmFeesPackagesTest, PackagesOfOneNameEachListTheirOwnFees)
{
    addPackage(QStringLiteral("Kids"), {{"HQ.monthly", 50}, {"HQ.joining", 30}});
    addPackage(QStringLiteral("Adults"), {{"HQ.monthly", 65}});
    // The second Kids is stored after Adults, with a different fee. Grouping the fees by package
    // name would merge the two.
    addPackage(QStringLiteral("Kids"), {{"HQ.lesson", 10}});
    addPackage(QStringLiteral("Casual"));
    const QString gone = addPackage(QStringLiteral("Old"), {{"HQ.monthly", 60}});
    // The package is marked deleted but its link is left live, and neither may be listed.
    db().execute(QStringLiteral("update [fee groups] set deleted = now() where k = ?"), {gone});
    open();
    EXPECT_EQ(window->windowTitle(), "Packages, Discounts and Contract Types");
    // Packages come in order of name and fees in order of description: Joining fee stands above
    // Monthly dues although it was added after it.
    EXPECT_EQ(packageRows(), (QStringList{"Adults", "  Monthly dues $65.00", "Casual", "Kids",
                                          "  Joining fee $30.00", "  Monthly dues $50.00", "Kids",
                                          "  Lesson $10.00"}));
    // A package without fees is still listed, with no child rows.
    EXPECT_EQ(packageList().grid().childCount(rowOf("Casual")), 0);
}

TEST_F(frmFeesPackagesTest, ANewPackageIsNamedInPlaceAndOfferedToOpenMemberWindows)
{
    FeesStandIns::frmStudent member;
    addPackage(QStringLiteral("Adults"));
    open();
    clickButton("cmdAddPack");
    EXPECT_EQ(packageRows(), (QStringList{"Adults", "New Package"}));
    // The new package is offered at once under its first name, before the user has renamed it.
    EXPECT_EQ(member.packages(), (QStringList{"Adults", "New Package"}));
    EXPECT_EQ(count("select count(*) from [fee groups] where description = 'New Package' and "
                    "type = 1"),
              1);

    // Row 1 is New Package. The spaces around the typed name are trimmed, and the apostrophe must
    // survive storing; in the SQL text below it is written twice to stand for one.
    typeInCell(packageList(), 1, 0, QStringLiteral("  Bob's family plan "));
    EXPECT_EQ(packageList().grid().rowText(1), "Bob's family plan");
    EXPECT_EQ(count("select count(*) from [fee groups] where description = 'Bob''s family plan'"),
              1);
    // The new name replaces New Package in the member window and is not added beside it.
    EXPECT_EQ(member.packages(), (QStringList{"Adults", "Bob's family plan"}));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(frmFeesPackagesTest, ABlankNameIsRefusedAndTheStoredNameKept)
{
    addPackage(QStringLiteral("Adults"));
    open();
    // Three spaces trim to nothing, so this counts as blank. The cell must go back to Adults and
    // not stay empty.
    typeInCell(packageList(), 0, 0, QStringLiteral("   "));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Edit Error");
    EXPECT_EQ(dialogs().messages()[0].text, "Package name cannot be blank");
    EXPECT_EQ(packageList().grid().rowText(0), "Adults");
    EXPECT_EQ(count("select count(*) from [fee groups] where description = 'Adults'"), 1);
}

TEST_F(frmFeesPackagesTest, TypedPricesAreStoredAndTextThatIsNoPriceIsRefused)
{
    const QString kids = addPackage(QStringLiteral("Kids"), {{"HQ.monthly", 50}});
    open();
    // The package has a single link, so its key is enough to find the price.
    const auto storedPrice = [&] {
        return db()
            .scalarNative(QStringLiteral("select price from [fee group link] where "
                                         "groupk = ?"),
                          {kids})
            .toDouble();
    };
    // Row 1 is the fee and column 2 its price. 55.25 can be held exactly in binary, so the stored
    // number can be compared without a tolerance.
    typeInCell(packageList(), 1, 2, QStringLiteral("55.25"));
    EXPECT_EQ(storedPrice(), 55.25);
    EXPECT_EQ(packageRows().at(1), "  Monthly dues $55.25");
    // Text that is no amount stores nothing: the price is named and the stored one shown.
    typeInCell(packageList(), 1, 2, QStringLiteral("abc"));
    EXPECT_EQ(storedPrice(), 55.25);
    EXPECT_EQ(packageRows().at(1), "  Monthly dues $55.25");
    ASSERT_FALSE(dialogs().messages().isEmpty());
    // The message names the column, the fee and the refused text, so the user can tell which cell
    // was wrong.
    EXPECT_TRUE(
        dialogs().messages().back().text.contains("\"Price\" of \"Monthly dues\" holds \"abc\""))
        << dialogs().messages().back().text.toStdString();
}

// Here 99 is a valid price and it is the database that fails, so the tab cannot rely on checking
// the text alone.
TEST_F(frmFeesPackagesTest, APriceTheDatabaseRefusesIsReportedAndTheStoredPriceShown)
{
    addPackage(QStringLiteral("Kids"), {{"HQ.monthly", 50}});
    open();
    // The first statement after this call fails, which is the one that stores the price.
    db().failStatement(1);
    typeInCell(packageList(), 1, 2, QStringLiteral("99"));
    db().clearFailure();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Price Not Saved");
    // The list shows 50 again, the price still stored, and not the 99 that was typed.
    EXPECT_EQ(packageRows().at(1), "  Monthly dues $50.00");
}

TEST_F(frmFeesPackagesTest, DroppedFeesAreLinkedAndOtherRowsReportedOnce)
{
    const QString kids = addPackage(QStringLiteral("Kids"), {{"HQ.monthly", 50}});
    open();
    Grid& items = library->tlstIcons->grid();
    // Three rows are dragged together, with prices given as text, a whole number and a fraction.
    // HQ.belt is a stock item and stands between the two fees, so a refused row must not stop the
    // one after it.
    items.setRowSelected(library->addItem("HQ.joining", "Joining fee", false, "40"), true);
    items.setRowSelected(library->addItem("HQ.belt", "Belt", true, 25), true);
    items.setRowSelected(library->addItem("HQ.lesson", "Lesson", false, 12.5), true);

    dropOn(packageList(), 1); // on a fee row: its package
    EXPECT_EQ(packageRows(), (QStringList{"Kids", "  Joining fee $40.00", "  Lesson $12.50",
                                          "  Monthly dues $50.00"}));
    // One link was there and two fees were added, which makes three; the belt added none.
    EXPECT_EQ(liveLinks(kids), 3);
    // The link's own key is its db and id joined by a dot, and the price is taken from the library
    // row.
    EXPECT_EQ(count("select count(*) from [fee group link] where itemk = 'HQ.lesson' and "
                    "price = 12.5 and linkk = db || '.' || id"),
              1);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Not a fee");
    EXPECT_EQ(dialogs().messages()[0].text, "You can only drop fee items on this list.");

    // The same fee again makes a second link.
    dialogs().clear();
    // Just row 0, the joining fee, is selected now, and it is dropped on the package's own row.
    // The package held three links, so a second one for this fee makes four.
    items.clearSelection();
    items.setRowSelected(0, true);
    dropOn(packageList(), 0);
    EXPECT_EQ(liveLinks(kids), 4);
    EXPECT_EQ(packageList().grid().childCount(0), 4);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(frmFeesPackagesTest, ADropOnNoPackageOrFromTheListItselfLinksNothingAndIsNoError)
{
    addPackage(QStringLiteral("Kids"), {{"HQ.monthly", 50}});
    open();
    library->tlstIcons->grid().setRowSelected(library->addItem("HQ.lesson", "Lesson", false, 12),
                                              true);
    // The member browser's list, its row selected as a drag from it leaves it.
    StandInMemberBrowser browser;
    auto* members = new GridView(&browser);
    Grid& memberRows = members->grid();
    const int ben = memberRows.addRow(QStringLiteral("Okafor, Ben"));
    // The row carries a kind and a key as a member's row does, so the tab has to tell it from a
    // fee by its contents.
    memberRows.setValue(ben, QStringLiteral("is"), QStringLiteral("Student"));
    memberRows.setValue(ben, QStringLiteral("k"), QStringLiteral("HQ.ben"));
    memberRows.setRowSelected(ben, true);
    // One snapshot serves all the cases, since none of them may change the store.
    const QString stored = storedPackages();
    // A fee with no package under it is worth a hint. A member dropped on empty space is passed
    // over in silence, while a member on a package is told that only fees are taken.
    const struct
    {
        const char* what;
        GridView* from;
        int row;
        QString title; // empty: nothing said
        QString text;
    } cases[] = {
        {"a fee below the packages", library->tlstIcons, -1, QStringLiteral("No Package"),
         QStringLiteral("You need to drop the fee item onto a specific package.")},
        {"a member below the packages", members, -1, {}, {}},
        {"a member on a package", members, 0, QStringLiteral("Not a fee"),
         QStringLiteral("You can only drop fee items on this list.")},
    };
    for (const auto& drop : cases) {
        dialogs().clear();
        // Row -1 stands for the space below the packages. The last argument is the list the drag
        // comes from.
        dropOn(packageList(), drop.row, 0, drop.from);
        if (drop.title.isEmpty()) {
            EXPECT_TRUE(dialogs().messages().isEmpty()) << drop.what;
        } else {
            ASSERT_EQ(dialogs().messages().size(), 1) << drop.what;
            EXPECT_EQ(dialogs().messages()[0].title, drop.title) << drop.what;
            EXPECT_EQ(dialogs().messages()[0].text, drop.text) << drop.what;
            EXPECT_EQ(dialogs().messages()[0].icon, Dialogs::Icon::Information) << drop.what;
        }
        EXPECT_EQ(storedPackages(), stored) << drop.what;
        EXPECT_EQ(packageRows(), (QStringList{"Kids", "  Monthly dues $50.00"})) << drop.what;
    }

    // The packages list is made the source of its own drag. The point lies on row 0, a package
    // that takes fees from the library, so the refusal comes from the source and not from the
    // place.
    DragSource::set(&packageList());
    QMimeData data;
    const QPoint at = GridPoints::viewportPoint(packageList(), 0, 0);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event is delivered at once, not queued, so its answer can be read on the next line.
    QApplication::sendEvent(packageList().viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted()) << "a drag within the list";
}

TEST_F(frmFeesPackagesTest, APackageGoesWithItsLinksInOneTransaction)
{
    const QString kids = addPackage(QStringLiteral("Kids"), {{"HQ.monthly", 50}, {"HQ.lesson", 9}});
    open();
    // Row 0 is the package itself, so deleting it takes its two fees with it.
    packageList().grid().setRowSelected(0, true);
    window->enablebuttons();

    dialogs().answer(Dialogs::Cancel);
    clickButton("cmddelpack");
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Confirm Deletion");
    EXPECT_EQ(dialogs().messages()[0].text,
              "Are you sure you want to delete the entire 'Kids' package?");
    // After Cancel the package and its two fees are still listed, three rows in all.
    EXPECT_EQ(packageList().grid().rowCount(), 3);

    dialogs().answer(Dialogs::Ok);
    // The second statement fails, when part of the deletion has already run. Two live links and
    // one live package show that the first part was undone.
    db().failStatement(2);
    clickButton("cmddelpack");
    db().clearFailure();
    EXPECT_EQ(liveLinks(kids), 2) << "the links of a package that failed to go stay";
    EXPECT_EQ(count("select count(*) from [fee groups] where deleted is null"), 1);
    EXPECT_EQ(packageList().grid().rowCount(), 3);

    dialogs().answer(Dialogs::Ok);
    clickButton("cmddelpack");
    EXPECT_EQ(liveLinks(kids), 0);
    EXPECT_EQ(count("select count(*) from [fee groups] where deleted is null"), 0);
    EXPECT_EQ(packageList().grid().rowCount(), 0);
    // With the list empty nothing is selected, so the delete button must be off.
    EXPECT_FALSE(window->packages()->deleteButton()->isEnabled());
}

TEST_F(frmFeesPackagesTest, AFeeGoesWithoutAQuestionButAPackagesOnlyFeeStays)
{
    const QString kids = addPackage(QStringLiteral("Kids"), {{"HQ.monthly", 50}, {"HQ.lesson", 9}});
    open();
    Grid& grid = packageList().grid();
    // The row is looked up by its text, as Lesson stands above Monthly dues in the list and not
    // where it was added.
    grid.setRowSelected(rowOf("Lesson"), true);
    window->enablebuttons();
    clickButton("cmddelpack");
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(packageRows(), (QStringList{"Kids", "  Monthly dues $50.00"}));
    EXPECT_EQ(liveLinks(kids), 1);

    grid.clearSelection();
    // Row 1 is now the package's last fee. The click must leave it, so a package with fees is not
    // emptied fee by fee; the package itself is deleted from its own row.
    grid.setRowSelected(1, true);
    window->enablebuttons();
    clickButton("cmddelpack");
    EXPECT_EQ(liveLinks(kids), 1);
    EXPECT_EQ(grid.childCount(0), 1);
}

TEST_F(frmFeesPackagesTest, AnEditOfAPackageOrFeeDeletedElsewhereIsNamedAndTheListShowsTheStore)
{
    const struct
    {
        const char* what;
        const char* elsewhere;
        // Run after the case's window has opened, so that rowOf searches the list of that window.
        std::function<void()> edit;
        const char* said;
        QStringList shown;
    } cases[] = {
        {"a package renamed",
         "delete from [fee groups]",
         [this] { typeInCell(packageList(), rowOf("Kids"), 0, QStringLiteral("Juniors")); },
         "The fee package \"Kids\" was deleted elsewhere",
         {}},
        {"a fee repriced",
         "delete from [fee group link] where itemk = 'HQ.lesson'",
         [this] { typeInCell(packageList(), rowOf("Lesson"), 2, QStringLiteral("11")); },
         "The fee of the package \"Lesson\" was deleted elsewhere",
         {"Kids", "  Monthly dues $50.00"}},
        {"a package deleted in another window, renamed",
         "update [fee groups] set deleted = 46000",
         [this] { typeInCell(packageList(), rowOf("Kids"), 0, QStringLiteral("Juniors")); },
         "The fee package \"Kids\" was deleted elsewhere",
         {}},
        {"a fee taken out in another window, repriced",
         "update [fee group link] set deleted = 46000 where itemk = 'HQ.lesson'",
         [this] { typeInCell(packageList(), rowOf("Lesson"), 2, QStringLiteral("11")); },
         "The fee of the package \"Lesson\" was deleted elsewhere",
         {"Kids", "  Monthly dues $50.00"}},
        {"a fee taken out",
         "delete from [fee group link] where itemk = 'HQ.lesson'",
         [this] {
             // The window still lists the fee, so it can be selected and the button used. The
             // deletion then finds no live link and says so.
             packageList().grid().setRowSelected(rowOf("Lesson"), true);
             window->enablebuttons();
             clickButton("cmddelpack");
         },
         "The fee of the package \"Lesson\" was deleted elsewhere",
         {"Kids", "  Monthly dues $50.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied outright, so that a row marked deleted in one case does not
        // appear in the next case's snapshot.
        db().execNative(QStringLiteral("delete from [fee groups]"));
        db().execNative(QStringLiteral("delete from [fee group link]"));
        addPackage(QStringLiteral("Kids"), {{"HQ.monthly", 50}, {"HQ.lesson", 9}});
        open();
        // The change is made once the window has loaded its list, which leaves a row on screen
        // that the store no longer has.
        db().execNative(QString::fromLatin1(c.elsewhere));
        // Taken after the outside change, so that the comparison below covers the edit alone.
        const QString stored = storedPackages();
        dialogs().clear();

        c.edit();

        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_TRUE(dialogs().messages().first().text.contains(QLatin1String(c.said)))
            << dialogs().messages().first().text.toStdString();
        EXPECT_EQ(storedPackages(), stored);
        // The list is loaded again from the store: it is empty when the package has gone, and has
        // one fee left when just Lesson has.
        EXPECT_EQ(packageRows(), c.shown);
    }
}
