// The Family Discounts tab of the fees window: schedules and their places, the buttons that
// follow the selection, renumbering and moves stored together, one schedule per fee, money and
// names typed in place, and keys.
#include "billing/ui/DiscountsTab.h"
#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/FeesWindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

// Drives the discounts tab through its buttons, drops, typed cells and key presses, then compares
// what the grid shows (rows) with what the tables hold (storedPlaces, feeOf). A test stores its
// schedules with addSchedule and then calls openOnDiscounts, since rows written behind an open
// window do not appear in its list by themselves. Row numbers count schedules and places together:
// a schedule of three places at row 0 has them at rows 1 to 3, and the next schedule is row 4.
// Forced statement failures and rows removed by SQL check that the store stays whole and the list
// follows it.
class frmFeesDiscountsTest : public FeesWindowTest
{
protected:
    // Two fees are stored so that one schedule can hold a fee while another schedule's fee is
    // chosen for it.
    void SetUp() override
    {
        FeesWindowTest::SetUp();
        addFee(QStringLiteral("HQ.monthly"), QStringLiteral("Monthly dues"), 65);
        addFee(QStringLiteral("HQ.lesson"), QStringLiteral("Lesson"), 12);
    }

    // A schedule with places 1..n (rebates 0, 5, 10, ...), stored.
    QString addSchedule(const QString& name, const QString& fee, int places)
    {
        // An empty fee is stored as null, so several schedules without a fee can exist beside the
        // rule of one live schedule per fee.
        const QString key = DBCalls::insertkeyed(
            QStringLiteral(
                "insert into [Fee Discounts] (DB, description, feek) values ('HQ', ?, ?)"),
            {name, fee.isEmpty() ? QVariant() : QVariant(fee)}, QStringLiteral("[Fee Discounts]"),
            true);
        // The rebate is (place - 1) * 5, so four places hold 0, 5, 10 and 15. As the rebates
        // differ, a place can still be recognised by its rebate after its number has changed.
        for (int place = 1; place <= places; ++place)
            DBCalls::insertkeyed(
                QStringLiteral("insert into [Discount rows] (DB, feediscount, "
                               "[member number], subtract) values ('HQ', ?, ?, ?)"),
                {key, place, (place - 1) * 5}, QStringLiteral("[Discount rows]"), true);
        // Tests keep this key because names may repeat; storedPlaces and feeOf both look a
        // schedule up by it.
        return key;
    }

    // The window on its Family Discounts tab.
    void openOnDiscounts()
    {
        open();
        // Index 1 is the second tab. The events are processed afterwards so that work queued by
        // the switch is done before a test reads or clicks anything.
        window->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
        QCoreApplication::processEvents();
    }

    // These three ask the window on each call instead of keeping a pointer, so they stay right
    // when a test opens a second window. They need an open window.
    DiscountsTab& tab() const { return *window->discounts(); }
    GridView& list() const { return *tab().list(); }
    Grid& grid() const { return list().grid(); }

    // "name [fee]" for a schedule, "  n rebate" for a place, in list order.
    QStringList rows() const
    {
        // Pending view changes are flushed first, so that the rows read below are current.
        grid().flushView();
        QStringList shown;
        for (int row = 0; row < grid().rowCount(); ++row) {
            // Depth 0 is a schedule and anything deeper is a place. The rebate is taken from the
            // cell's view, not its value, so it reads as the user sees it: a stored 5 gives "  2
            // $5.00".
            if (grid().rowDepth(row) == 0)
                shown << QStringLiteral("%1 [%2]").arg(grid().text(row, "description"),
                                                       grid().text(row, "applies"));
            else
                shown << QStringLiteral("  %1 %2").arg(grid().text(row, "student"),
                                                       grid().cellView(row, 2).text);
        }
        return shown;
    }

    // The live places of a schedule in the database, "number rebate" in number order.
    QStringList storedPlaces(const QString& schedule)
    {
        // Deleted places keep their row with a date in deleted, so they are filtered out here. A
        // null rebate reads as "null" and can be told from a stored 0.
        const auto rs = db().openRecordset(
            QStringLiteral("select [member number], subtract from [discount rows] where "
                           "feediscount = ? and deleted is null order by [member number]"),
            {schedule});
        QStringList places;
        for (; !rs->eof(); rs->moveNext())
            places << rs->text("member number") + " " + rs->textOr("subtract", "null");
        return places;
    }

    // A null fee comes back as an empty string, which is what the tests compare with. Deleted
    // schedules are read as well, since only the key is matched.
    QString feeOf(const QString& schedule)
    {
        return db()
            .scalarNative(QStringLiteral("select feek from [fee discounts] where k = ?"),
                          {schedule})
            .toString();
    }

    // Selecting from code is followed by enablebuttons, so that the buttons match the new row
    // before a test checks or clicks them.
    void select(int row)
    {
        tab().select_discountrow(row);
        window->enablebuttons();
    }

    // The name must be the object name of a button in the window, as the search result is used
    // directly.
    bool enabled(const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled();
    }

    // The dragged row of the library is its current row.
    void dragFee(const QString& key, bool isStock = false)
    {
        const int row = library->addItem(key, key, isStock, 10);
        library->tlstIcons->grid().setCurrentRow(row);
    }
};

TEST_F(frmFeesDiscountsTest, ANewScheduleStartsWithPlaceOneAndPlacesAreAddedAfterTheLast)
{
    const QString three = addSchedule(QStringLiteral("Monthly family rate"), "HQ.monthly", 3);
    openOnDiscounts();
    clickButton("cmdAddFam");
    EXPECT_EQ(rows(), (QStringList{"Monthly family rate [HQ.monthly]", "  1 $0.00", "  2 $5.00",
                                   "  3 $10.00", "New Discount Family []", "  1 $0.00"}));
    // Rows 0 to 3 are the stored schedule and its places and row 4 is the new schedule, so row 5
    // is its first place.
    EXPECT_EQ(grid().currentRow(), 5);
    const QString added = db().scalarNative("select k from [fee discounts] where description = "
                                            "'New Discount Family'")
                              .toString();
    EXPECT_EQ(storedPlaces(added), (QStringList{"1 0"}));
    // The amounts of a new place start as null, meaning not set, and not as 0.
    EXPECT_EQ(db().scalarNative("select count(*) from [discount rows] where feediscount = ? and "
                                "minimum is null and maximum is null and [family maximum] is null",
                                {added}),
              1);

    // Row 2 is a place, not the schedule's own row: the new place goes to the schedule that owns
    // the selected row. The last number is 3, so it becomes 4, with a rebate of 0.
    select(2);
    clickButton("cmdAdd");
    EXPECT_EQ(storedPlaces(three), (QStringList{"1 0", "2 5", "3 10", "4 0"}));
    EXPECT_EQ(grid().text(grid().currentRow(), "student"), "4");
}

// Two schedules of one name, their places read in the order of their numbers: each is listed
// once with its own places, and a place added to each is numbered from its own.
TEST_F(frmFeesDiscountsTest, SchedulesOfOneNameStayApart)
{
    const QString first = addSchedule(QStringLiteral("New Discount Family"), QString(), 2);
    const QString second = addSchedule(QStringLiteral("New Discount Family"), QString(), 1);
    // 3 - number swaps places 1 and 2, so the place stored first, with rebate 0, is now number 2.
    // Reading places in the order they were stored would show them the wrong way round.
    db().execute(QStringLiteral("update [discount rows] set [member number] = 3 - [member number] "
                                "where feediscount = ?"),
                 {first});
    // A schedule whose places are all deleted is missing from the rows expected below.
    const QString empty = addSchedule(QStringLiteral("All gone"), QString(), 1);
    db().execute(QStringLiteral("update [discount rows] set deleted = now() where feediscount = ?"),
                 {empty});
    openOnDiscounts();
    EXPECT_EQ(rows(), (QStringList{"New Discount Family []", "  1 $5.00", "  2 $0.00",
                                   "New Discount Family []", "  1 $0.00"}));
    // Adding a place to the first schedule pushes the second down by one. Row 4, which was the
    // second schedule's place, is therefore its own row when it is selected next.
    select(0);
    clickButton("cmdAdd");
    select(4);
    clickButton("cmdAdd");
    EXPECT_EQ(storedPlaces(first), (QStringList{"1 5", "2 0", "3 0"}));
    EXPECT_EQ(storedPlaces(second), (QStringList{"1 0", "2 0"}));
}

// Deleting a place takes several statements, one to mark it and others to renumber those after it,
// and they must succeed or fail as one.
TEST_F(frmFeesDiscountsTest, DeletingAPlaceRenumbersTheRestTogether)
{
    const QString schedule = addSchedule(QStringLiteral("Family"), QString(), 4);
    openOnDiscounts();
    select(2); // place 2
    // The second statement is made to fail, after the first has already run. All four places with
    // their old numbers show that the first was undone too.
    db().failStatement(2);
    clickButton("cmdDelete");
    // The failure is lifted before the checks, which run queries of their own.
    db().clearFailure();
    EXPECT_EQ(storedPlaces(schedule), (QStringList{"1 0", "2 5", "3 10", "4 15"}));
    EXPECT_EQ(grid().childCount(0), 4);

    // Messages from the failed attempt are dropped, so that the check below sees just those of the
    // second deletion.
    dialogs().clear();
    select(2);
    clickButton("cmdDelete");
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "a place goes without a question";
    // Rebate 5 has gone with place 2, and the places with 10 and 15 have moved up from 3 and 4 to
    // 2 and 3.
    EXPECT_EQ(storedPlaces(schedule), (QStringList{"1 0", "2 10", "3 15"}));
    EXPECT_EQ(rows(), (QStringList{"Family []", "  1 $0.00", "  2 $10.00", "  3 $15.00"}));
    // The deleted row stays in the table with its old number 2; renumbering touches the live
    // places alone.
    EXPECT_EQ(db().scalarNative("select [member number] from [discount rows] where deleted is "
                                "not null"),
              2);
}

TEST_F(frmFeesDiscountsTest, TheButtonsFollowTheSelectedRow)
{
    // With an empty list there is nothing to move, extend or delete, so adding a schedule is the
    // one action left.
    openOnDiscounts();
    EXPECT_TRUE(enabled("cmdAddFam"));
    for (const char* name : {"cmdup", "cmddown", "cmdAdd", "cmdDelete"})
        EXPECT_FALSE(enabled(name)) << name << " with no schedule";

    addSchedule(QStringLiteral("Family"), QString(), 3);
    addSchedule(QStringLiteral("Single"), QString(), 1);
    // The schedules were stored while the window was open. The window is discarded and opened
    // again so that it loads them.
    window.reset();
    openOnDiscounts();
    struct Case
    {
        int row;
        bool up, down, add, del;
    };
    // Rows 1 to 3 are Family's places: the first cannot go up, the last cannot go down and the
    // middle one can do both. Row 0 is the schedule itself, which does not move but can be
    // deleted. Row 5 is the only place of Single, so it can neither move nor be deleted.
    for (const Case& c : {Case{0, false, false, true, true}, Case{1, false, true, true, true},
                          Case{2, true, true, true, true}, Case{3, true, false, true, true},
                          Case{5, false, false, true, false}}) {
        SCOPED_TRACE(c.row);
        select(c.row);
        EXPECT_EQ(enabled("cmdup"), c.up);
        EXPECT_EQ(enabled("cmddown"), c.down);
        EXPECT_EQ(enabled("cmdAdd"), c.add);
        EXPECT_EQ(enabled("cmdDelete"), c.del);
        EXPECT_TRUE(enabled("cmdAddFam"));
    }
}

// A move exchanges the numbers of two places, so a half-stored move would leave two places with
// one number.
TEST_F(frmFeesDiscountsTest, AMovedPlaceSwapsWithItsNeighbourAndStaysSelected)
{
    const QString schedule = addSchedule(QStringLiteral("Family"), QString(), 3);
    openOnDiscounts();
    select(3); // place 3
    // The second statement of the swap fails, and the first must be undone with it: the stored
    // order stays 0, 5, 10.
    db().failStatement(2);
    clickButton("cmdup");
    db().clearFailure();
    EXPECT_EQ(storedPlaces(schedule), (QStringList{"1 0", "2 5", "3 10"}));

    select(3);
    clickButton("cmdup");
    // The place with rebate 10 went from 3 to 2 and the one with 5 took number 3. Number and
    // rebate stay paired in the list as well.
    EXPECT_EQ(storedPlaces(schedule), (QStringList{"1 0", "2 10", "3 5"}));
    EXPECT_EQ(rows(), (QStringList{"Family []", "  1 $0.00", "  2 $10.00", "  3 $5.00"}));
    // The selection has to follow the place to row 2. If it stayed at row 3, the next click would
    // act on the neighbour.
    EXPECT_EQ(grid().currentRow(), 2);
    EXPECT_EQ(grid().selectedCount(), 1);
    EXPECT_EQ(grid().selectedRow(0), 2);

    // No new selection is made here. The move itself must leave the place selected, and the same
    // place then goes back down to row 3.
    clickButton("cmddown");
    EXPECT_EQ(storedPlaces(schedule), (QStringList{"1 0", "2 5", "3 10"}));
    EXPECT_EQ(grid().selectedRow(0), 3);
}

TEST_F(frmFeesDiscountsTest, AScheduleGoesWithItsPlacesAfterAskingAndItsOnlyPlaceStays)
{
    const QString single = addSchedule(QStringLiteral("Single"), QString(), 1);
    openOnDiscounts();
    // Row 1 is the only place of the schedule. The click must change nothing, because a schedule
    // keeps at least one place.
    select(1);
    clickButton("cmdDelete");
    EXPECT_EQ(storedPlaces(single), (QStringList{"1 0"}));

    select(0);
    dialogs().answer(Dialogs::Cancel);
    clickButton("cmdDelete");
    // Messages were not cleared since the window opened, so a count of one also shows that the
    // click on the only place asked nothing.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].text,
              "Are you sure you want to delete the entire 'Single' discount schedule?");
    EXPECT_EQ(grid().rowCount(), 2);

    // The refused deletion left row 0 selected, so the button is clicked again without selecting.
    dialogs().answer(Dialogs::Ok);
    clickButton("cmdDelete");
    EXPECT_EQ(grid().rowCount(), 0);
    // The places are marked deleted together with their schedule, so none is left live without an
    // owner.
    EXPECT_TRUE(storedPlaces(single).isEmpty());
    EXPECT_EQ(db().scalarNative("select count(*) from [fee discounts] where deleted is null"), 0);
}

// Giving a fee to one schedule takes it from the schedule that held it, which is why the user is
// asked first.
TEST_F(frmFeesDiscountsTest, AFeeIsPricedByOneScheduleAtMost)
{
    const QString monthly = addSchedule(QStringLiteral("Monthly"), "HQ.monthly", 1);
    const QString family = addSchedule(QStringLiteral("Family"), QString(), 1);
    openOnDiscounts();
    // Family is listed first, Monthly below it.
    dragFee(QStringLiteral("HQ.monthly"));
    dialogs().answer(Dialogs::Cancel);
    // Row 1 is Family's place, yet the question names Family: a drop on a place counts for its
    // schedule. After Cancel both schedules keep what they had.
    dropOn(list(), 1, 1);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Confirm Fee Discount Change");
    EXPECT_EQ(dialogs().messages()[0].text,
              "Are you sure you want to change the discount schedule for this fee to 'Family'?");
    EXPECT_EQ(feeOf(monthly), "HQ.monthly");
    EXPECT_EQ(feeOf(family), "");

    dialogs().clear();
    dialogs().answer(Dialogs::Ok);
    // Row 0 is Family's own row. On Ok the fee leaves Monthly and goes to Family, in the store and
    // in the list.
    dropOn(list(), 0, 1);
    EXPECT_EQ(feeOf(monthly), "");
    EXPECT_EQ(feeOf(family), "HQ.monthly");
    EXPECT_EQ(rows(), (QStringList{"Family [HQ.monthly]", "  1 $0.00", "Monthly []", "  1 $0.00"}));

    dialogs().clear();
    // The dragged fee is still HQ.monthly, which Family now holds. Nothing would change, so
    // nothing is asked.
    dropOn(list(), 1, 1);
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "the fee it holds already";

    // This update goes round the tab and would give Monthly the fee that Family holds. The
    // database itself refuses it, so the rule does not depend on the window.
    EXPECT_THROW(db().execute(QStringLiteral("update [fee discounts] set feek = 'HQ.monthly' "
                                             "where k = ?"),
                              {monthly}),
                 Db::DbError)
        << "the database keeps one live schedule per fee";
}

TEST_F(frmFeesDiscountsTest, OnlyAFeeDroppedOnARowIsTaken)
{
    const QString family = addSchedule(QStringLiteral("Family"), QString(), 1);
    openOnDiscounts();
    // The first drop is a stock item on a valid row; the second is a fee on row -1, which is no
    // row. Each fails for one reason, and the messages are checked in that order.
    dragFee(QStringLiteral("HQ.belt"), true);
    dropOn(list(), 0, 1);
    dragFee(QStringLiteral("HQ.lesson"));
    dropOn(list(), -1, 1);
    const auto asked = dialogs().messages();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].title, "Not a fee");
    EXPECT_EQ(asked[0].icon, Dialogs::Icon::Critical);
    EXPECT_EQ(asked[1].title, "No Discount Selected");
    EXPECT_EQ(asked[1].text, "You  drop the fee item onto an item in the list.");
    EXPECT_EQ(feeOf(family), "");
}

TEST_F(frmFeesDiscountsTest, TypedMoneyAndNamesAreStored)
{
    const QString family = addSchedule(QStringLiteral("Family"), QString(), 1);
    openOnDiscounts();
    // The column name is put into the SQL text because a bound parameter can stand for a value but
    // not for a column. The schedule has one place, so its key is enough to find the row.
    const auto stored = [&](const char* column) {
        return db().scalarNative(QStringLiteral("select [%1] from [discount rows] where "
                                                "feediscount = ?")
                                     .arg(QLatin1String(column)),
                                 {family});
    };
    // On a place's row, columns 2, 3 and 4 are the rebate, the minimum and the maximum. On a
    // schedule's row, column 1 is the name.
    typeInCell(list(), 1, 3, QStringLiteral("12.50"));
    EXPECT_EQ(stored("minimum").toDouble(), 12.5);
    // Text that is no amount stores nothing: the column is named and the stored amount shown.
    const QVariant maximum = stored("maximum");
    typeInCell(list(), 1, 4, QStringLiteral("abc"));
    EXPECT_EQ(stored("maximum"), maximum);
    // The last message is the one about this edit. Its two fixed parts are matched separately,
    // leaving the name of the place between them open.
    ASSERT_FALSE(dialogs().messages().isEmpty());
    const QString said = dialogs().messages().back().text;
    EXPECT_TRUE(said.contains("\"Maximum Fee\" of \"") && said.contains("\" holds \"abc\""))
        << said.toStdString();
    dialogs().clear();
    // A blank amount is valid, unlike "abc": it stores null, and the cell is empty instead of
    // showing $0.00.
    typeInCell(list(), 1, 2, QStringLiteral(" "));
    EXPECT_TRUE(stored("subtract").isNull());
    EXPECT_EQ(grid().cellView(1, 2).text, "");

    // Spaces at both ends are trimmed before storing, and the apostrophe must come through the
    // update unharmed.
    typeInCell(list(), 0, 1, QStringLiteral(" Bob's family "));
    EXPECT_EQ(db().scalarNative("select description from [fee discounts] where k = ?", {family}),
              "Bob's family");
    typeInCell(list(), 0, 1, QStringLiteral("  "));
    // Messages were last cleared before the blank rebate, so a count of one also shows that the
    // rebate and the good name raised none.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].text, "Name cannot be blank");
    EXPECT_EQ(grid().text(0, "description"), "Bob's family");
}

TEST_F(frmFeesDiscountsTest, AFeeChosenFromAnotherScheduleAndRefusedStaysWhereItWas)
{
    const QString monthly = addSchedule(QStringLiteral("Monthly"), "HQ.monthly", 1);
    const QString family = addSchedule(QStringLiteral("Family"), "HQ.lesson", 1);
    // Family is listed first, at row 0, and holds HQ.lesson. Monthly holds the fee that is about
    // to be chosen.
    openOnDiscounts();
    dialogs().answer(Dialogs::Cancel);
    list().editCell(0, 2);
    auto* combo = list().viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // The choice is found by the fee's key, not its text, and Return then commits it as a user
    // would.
    combo->setCurrentIndex(combo->findData(QStringLiteral("HQ.monthly")));
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs().wasAsked("Confirm Fee Discount Change"));
    EXPECT_EQ(feeOf(monthly), "HQ.monthly");
    EXPECT_EQ(feeOf(family), "HQ.lesson");
    // The cell must go back to the stored fee, as the combo box had already moved to HQ.monthly
    // when the question was refused.
    EXPECT_EQ(grid().text(0, "applies"), "HQ.lesson");
}

TEST_F(frmFeesDiscountsTest, DeleteKeysDeleteAPlaceOrClearTheFeeBeingEdited)
{
    const QString family = addSchedule(QStringLiteral("Family"), "HQ.lesson", 2);
    openOnDiscounts();
    select(2);
    // The key goes to the list with no editor open, so it acts on the selected place, as cmdDelete
    // does.
    QTest::keyClick(&list(), Qt::Key_Delete);
    EXPECT_EQ(storedPlaces(family), (QStringList{"1 0"}));

    list().editCell(0, 2);
    auto* combo = list().viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // Here the key goes to the open combo box instead. It clears the fee and stores that at once,
    // without Return, and the schedule itself stays.
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(feeOf(family), "");
    EXPECT_EQ(grid().text(0, "applies"), "");
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(frmFeesDiscountsTest, AnEditOpenWhenTheWindowClosesIsStored)
{
    const QString family = addSchedule(QStringLiteral("Family"), QString(), 1);
    openOnDiscounts();
    // Column 5 of a place is the family maximum. The text is set but never committed with a key,
    // so closing the window has to store it.
    list().editCell(1, 5);
    auto* editor = list().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("300"));
    window->close();
    EXPECT_EQ(db().scalarNative("select [family maximum] from [discount rows] where "
                                "feediscount = ?",
                                {family})
                  .toDouble(),
              300);
    // The closed window deletes itself, so the fixture's pointer must give it up or it would be
    // deleted twice.
    window.release(); // it goes by itself
    // Qt leaves deferred deletions out of ordinary event processing, so they are sent here to make
    // the window go before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(frmFeesDiscountsTest, AnEditOfAScheduleOrPlaceDeletedElsewhereIsNamedAndTheListShowsTheStore)
{
    // Place 3 keeps its number. After a refused edit the list is loaded from the store as it is,
    // gaps included, and nothing is renumbered.
    const QStringList withoutPlaceTwo{"Family []", "  1 $0.00", "  3 $10.00"};
    const struct
    {
        const char* what;
        const char* elsewhere;
        // Each edit is a function so that it runs after its case has opened a window; the list and
        // rows it uses are those of that window.
        std::function<void()> edit;
        const char* said;
        QStringList shown;
    } cases[] = {
        {"a schedule renamed",
         "delete from [fee discounts]",
         [this] { typeInCell(list(), 0, 1, QStringLiteral("Clan")); },
         "The discount schedule \"Family\" was deleted elsewhere",
         {}},
        {"a fee dropped on a schedule deleted in another window",
         "update [fee discounts] set deleted = 46000",
         [this] {
             // The fee is free, so no question about another schedule comes first and the one
             // message is about the missing schedule.
             dragFee(QStringLiteral("HQ.monthly"));
             dropOn(list(), 0, 1);
         },
         "The discount schedule \"Family\" was deleted elsewhere",
         {}},
        {"a schedule deleted in another window, renamed",
         "update [fee discounts] set deleted = 46000",
         [this] { typeInCell(list(), 0, 1, QStringLiteral("Clan")); },
         "The discount schedule \"Family\" was deleted elsewhere",
         {}},
        {"a place deleted in another window, its money typed",
         "update [discount rows] set deleted = 46000 where [member number] = 2",
         [this] { typeInCell(list(), 2, 3, QStringLiteral("12.50")); },
         "The discount place \"2 of Family\" was deleted elsewhere", withoutPlaceTwo},
        {"a place's money typed", "delete from [discount rows] where [member number] = 2",
         [this] { typeInCell(list(), 2, 3, QStringLiteral("12.50")); },
         "The discount place \"2 of Family\" was deleted elsewhere", withoutPlaceTwo},
        {"a place moved past one gone", "delete from [discount rows] where [member number] = 2",
         [this] {
             // Place 3 still exists; its neighbour does not. The message therefore names place 2,
             // the one the swap could not find, and place 3 is not moved.
             select(3);
             clickButton("cmdup");
         },
         "The discount place \"2 of Family\" was deleted elsewhere", withoutPlaceTwo},
        {"a place deleted", "delete from [discount rows] where [member number] = 2",
         [this] {
             // Deleting a place that is gone already is reported too, and the places after it are
             // not renumbered.
             select(2);
             clickButton("cmdDelete");
         },
         "The discount place \"2 of Family\" was deleted elsewhere", withoutPlaceTwo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows are removed outright, not marked, so that nothing from the case before can affect
        // this one.
        db().execNative(QStringLiteral("delete from [fee discounts]"));
        db().execNative(QStringLiteral("delete from [discount rows]"));
        const QString schedule = addSchedule(QStringLiteral("Family"), QString(), 3);
        openOnDiscounts();
        // The rows change after the window has loaded, so the list still shows what is no longer
        // there, as it would after a deletion in another window.
        db().execNative(QString::fromLatin1(c.elsewhere));
        // Read after the outside change and before the edit, so that an equal result afterwards
        // shows the edit wrote nothing to the places.
        const QStringList stored = storedPlaces(schedule);
        dialogs().clear();

        c.edit();

        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_TRUE(dialogs().messages().first().text.contains(QLatin1String(c.said)))
            << dialogs().messages().first().text.toStdString();
        EXPECT_EQ(storedPlaces(schedule), stored);
        EXPECT_EQ(rows(), c.shown);
    }
}
