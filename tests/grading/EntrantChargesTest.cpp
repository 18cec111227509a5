// Fees, stock and order lines dropped on the events window's entrants: a bill per entrant with
// its own ledger lines, written whole or not at all; item families open the entrant's
// transaction window; the grid's rows refreshed by the member broadcast; the grid as a drag
// source; flagged members.
#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/ui/frmEvent.h"
#include "lists/DragSource.h"
#include "lists/ui/cDrag.h"
#include "members/ui/StudentUpdater.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "tests/grading/GradingSchool.h"
#include "tests/lists/GridPoints.h"
#include "tests/support/FailingStatements.h"
#include "tests/support/KindStandIns.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>

namespace {

using GridPoints::twips;

// The transaction window: records whom it was opened for and what was dropped on it.
class EntrantPaymentOpened : public QWidget, public PaymentWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow PaymentWindow)
public:
    // Marks the widget with PaymentKind, the same kind that SetUp registers this class for.
    EntrantPaymentOpened() { WindowKinds::mark(this, PaymentKind); }
    // One entry per drop, as "payer|entry|rows chosen". The list is static, so it outlives the
    // windows and has to be cleared before each test.
    static inline QStringList opened;

    // Built from what setup() stored, so the key is meaningful only once setup() has run.
    QString reuseKey() const override { return Routines::paymentReuseKey(m_payer, m_entry); }
    // Keeps the first and fourth arguments alone; the object and the number passed between them
    // are ignored.
    void setup(const QString& payer, QObject*, int, const QString& entry) override
    {
        m_payer = payer;
        m_entry = entry;
    }
    void MY_tlstBills_DragDrop(QObject* dropped) override
    {
        // A count of -1 tells a dropped object that has no grid from a grid with no row chosen,
        // which gives 0.
        const Grid* rows = GridView::gridOf(dropped);
        opened << m_payer + QLatin1Char('|') + m_entry + QLatin1Char('|') +
                      QString::number(rows ? rows->selectedCount() : -1);
    }

private:
    QString m_payer;
    QString m_entry;
};

} // namespace

class EntrantChargesTest : public GradingSchool
{
protected:
    // The base fixture runs first because the event and the inserts need its database, and the
    // event comes before the entries because they are bound to its key.
    void SetUp() override
    {
        GradingSchool::SetUp();
        // A failure here leaves SetUp at once, and the test body is then not run on half-written
        // data.
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        m_event =
            gradingEvent(QStringLiteral("Spring grading"), QDateTime({2024, 11, 23}, {10, 0}), 60);
        // The three members cover the photo cases: Ann has none, Bob's is dated 45580 (15 October
        // 2024) and Cara's 43831 (1 January 2020). Cara's membership number is left empty too.
        db().execNative("INSERT INTO Members (db, k, [Membership Number], [Given Names], Surname, "
                        "[last photo]) VALUES ('HQ', 'HQ.ann', '101', 'Ann', 'Lee', NULL), "
                        "('HQ', 'HQ.bob', '102', 'Bob', 'Ng', 45580), "
                        "('HQ', 'HQ.cara', '', 'Cara', 'Diaz', 43831)");
        // One entry per member in the event. 45619 is the event's own day, 23 November 2024, and
        // comes back as the supply date of the fees billed below.
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when]) "
                        "VALUES ('HQ', 'HQ.e1', 'HQ.ann', 'HQ.karate', ?, 45619), "
                        "('HQ', 'HQ.e2', 'HQ.bob', 'HQ.karate', ?, 45619), "
                        "('HQ', 'HQ.e3', 'HQ.cara', 'HQ.karate', ?, 45619)",
                        {m_event, m_event, m_event});
        // Each holds a belt from an earlier grading: fees list under the arts a member is graded
        // in.
        db().execNative("INSERT INTO belts (db, k, art, level, description) VALUES ('HQ', "
                        "'HQ.yellow', 'HQ.karate', 1, 'Yellow'), ('HQ', 'HQ.green', 'HQ.karate', "
                        "2, 'Green')");
        // The SELECT makes one earlier entry for each member, keyed for example
        // 'HQ.before.HQ.ann'. They belong to the grading 'HQ.before', so they add no rows to the
        // window under test.
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when], "
                        "result) SELECT 'HQ', 'HQ.before.' || k, k, 'HQ.karate', 'HQ.before', "
                        "45000, 'HQ.yellow' FROM Members");
        // These keys are the ones the dragged stock rows carry, and they reappear as the item type
        // in the bills.
        db().execNative("INSERT INTO [item types] (db, k, name) VALUES ('HQ', 'HQ.gradefee', "
                        "'Grading fee'), ('HQ', 'HQ.belt', 'Belt')");
        // Ann paid an earlier fee, filed under her entry.
        db().execNative("INSERT INTO [order] (db, k, [membership number], [order date]) VALUES "
                        "('HQ', 'HQ.o1', 'HQ.ann', 45600)");
        // 'HQ.old' names Ann's entry in locationk and so shows under her row; 'HQ.loose' names no
        // entry until a test files it. Both hang on 'HQ.o1', the order that the bill queries leave
        // out.
        db().execNative("INSERT INTO [order items] (db, k, [order], buy, description, [supply "
                        "date], suppliercode, locationk) VALUES ('HQ', 'HQ.old', 'HQ.o1', 20, "
                        "'Old fee', 45600, 'grading', 'HQ.e1'), ('HQ', 'HQ.loose', 'HQ.o1', 9, "
                        "'Patch', 45600, NULL, NULL)");
        // Makes the recording window above the one built for PaymentKind, so that a test can read
        // what reached it.
        WindowFactory::registerKind(PaymentKind, [] { return new EntrantPaymentOpened; });
        EntrantPaymentOpened::opened.clear();
        // Kept so that TearDown can put the setting back after a test has changed it.
        m_photoExpires = DBCalls::settings().gPhotoExpires;
    }
    // The setting and the drag source are shared beyond this fixture, so both are put back before
    // the base class tears down, even when a test stopped early on a failed assertion.
    void TearDown() override
    {
        DBCalls::settings().gPhotoExpires = m_photoExpires;
        DragSource::clear();
        GradingSchool::TearDown();
    }

    // Opens the window on the fixture's event; the entrants must already be in the tables by then.
    frmEvent* window() { return openEvent(m_event, 2024); }
    // A row of the dragged list: a grading fee, a belt from stock, an order line or a payment.
    static int sourceRow(Grid& rows, const char* is, const char* key, const char* price = "0",
                         bool stock = false)
    {
        const int row = rows.addRow(QLatin1String(key));
        rows.setValue(row, "is", QLatin1String(is));
        // A stock item carries its key in "id" and every other kind in "k": "HQ.gradefee" goes to
        // "id", while "HQ.loose" and "HQ.gis" go to "k".
        rows.setValue(row, is == QLatin1String("StockItem") ? "id" : "k", QLatin1String(key));
        // The parsed price is dereferenced without a check, so callers must pass text that reads
        // as an amount.
        rows.setValue(row, "price", QVariant::fromValue(*Db::Currency::fromString(price)));
        rows.setValue(row, "isstock", stock);
        return row;
    }
    // Drops the chosen rows of the source on the entrant grid's row (-1: below the rows).
    void dropOn(frmEvent* w, GridView& source, const QList<int>& chosen, int row)
    {
        // Starts from no selection, so the rows of an earlier drop cannot join this one.
        source.grid().clearSelection();
        for (int r : chosen)
            source.grid().setRowSelected(r, true);
        // A height of a million lies far below the last row of these small grids, so it hits none;
        // otherwise the point is taken from the row's own cell.
        const QPointF at = row < 0 ? QPointF(50, 1e6) : twips(*w->listView(), row, 3);
        // The signal is sent with a null first argument, so the source has to be set beforehand
        // for the handler to find the dragged rows.
        DragSource::set(&source);
        emit w->listView()->dropped(nullptr, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier, at.x(),
                                    at.y());
        DragSource::clear();
    }
    // Each new order as "member: item type supplied-day suppliercode locationk price".
    QStringList newBills()
    {
        QStringList bills;
        // The join gives one line per item, so an order without items gives none; tests that care
        // count the orders separately. Sorting by the ids keeps the lines in the order they were
        // written.
        const auto rs = db().openNative(
            "SELECT o.[membership number], i.[item type], ifnull(i.[supply date], '-'), "
            "ifnull(i.suppliercode, '-'), ifnull(i.locationk, '-'), i.buy FROM [order] o JOIN "
            "[order items] i ON i.[order] = o.k WHERE o.k <> 'HQ.o1' ORDER BY o.id, i.id");
        for (; !rs->eof(); rs->moveNext())
            bills << QStringLiteral("%1: %2 %3 %4 %5 %6")
                         .arg(rs->value(0).toString(), rs->value(1).toString(),
                              rs->value(2).toString(), rs->value(3).toString(),
                              rs->value(4).toString(), rs->value(5).toString());
        return bills;
    }
    // Reads the single value of the query as a whole number, which serves for sums as well as
    // counts.
    qint64 count(const char* sql)
    {
        return db().scalarNative(QString::fromLatin1(sql)).toLongLong();
    }

    // Key of the event made in SetUp, bound into the inserts and used to open the window.
    QString m_event;
    int m_photoExpires = 0;
};

TEST_F(EntrantChargesTest, AFeeDroppedOnThreeChosenEntrantsBillsEachOnceWithItsOwnLedgerLines)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    GridView source;
    // The fee has isstock false and the belt true; the two are expected to be filed differently.
    const int fee = sourceRow(source.grid(), "StockItem", "HQ.gradefee", "30");
    const int belt = sourceRow(source.grid(), "StockItem", "HQ.belt", "12", true);
    selectMembers(g, {"HQ.ann", "HQ.bob", "HQ.cara"});
    // Bob is one of the three chosen rows, so the drop counts for all of them and not for him
    // alone.
    dropOn(w, source, {fee, belt}, rowOf(g, "HQ.bob"));

    // The fee carries the event's day, 'grading' and the entrant's own entry key, while the belt
    // from stock has none of the three. Each member gets one order holding both items, in the
    // order of the dragged rows.
    EXPECT_EQ(
        newBills(),
        QStringList({"HQ.ann: HQ.gradefee 45619 grading HQ.e1 30", "HQ.ann: HQ.belt - - - 12",
                     "HQ.bob: HQ.gradefee 45619 grading HQ.e2 30", "HQ.bob: HQ.belt - - - 12",
                     "HQ.cara: HQ.gradefee 45619 grading HQ.e3 30", "HQ.cara: HQ.belt - - - 12"}));
    // The order date is 45611, 15 November 2024, and not the event's day eight days later: a bill
    // is dated apart from the supply of its fee.
    EXPECT_EQ(count("SELECT count(*) FROM [order] WHERE k <> 'HQ.o1' AND [order date] = 45611"), 3);
    // Each bill's sale once: 42 owed per member, nothing posted twice.
    EXPECT_EQ(count("SELECT count(*) FROM ledger WHERE amt > 0"), 3);
    // Three members at 30 + 12 = 42 each make 126.
    EXPECT_EQ(count("SELECT sum(amt) FROM ledger WHERE amt > 0"), 126);
    // The positive amounts are matched by negative ones, so the ledger as a whole stays at zero.
    EXPECT_EQ(count("SELECT sum(amt) FROM ledger"), 0);
    // A drop that went through clears the choice in the source; the failing drop further down
    // keeps it.
    EXPECT_EQ(source.grid().selectedCount(), 0);
    // The broadcast brings each entrant's new fee under the row.
    const int ann = rowOf(g, "HQ.ann");
    w->expandchild(ann);
    // Two are the old fee and the new one. The belt names no entry, so it does not appear here.
    EXPECT_EQ(g.childCount(ann), 2);
}

// An account window reads its account again once a fee is charged to it, and the open windows
// read the entrant again: a failure of either reading, or of any statement after the charge's
// commit, is told as a fee saved.
TEST_F(EntrantChargesTest, AFeeChargedIsToldAsSavedWhenItsAccountsCannotBeReadAgain)
{
    // Gives the reloader a real query, so that reading the account again is itself a statement
    // that can be made to fail.
    Financials::setAccountReloader([this](const QString& account) {
        db().scalarNative(QStringLiteral("SELECT sum(amt) FROM ledger WHERE account = ?"),
                          {account});
    });
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    GridView source;
    const int fee = sourceRow(source.grid(), "StockItem", "HQ.gradefee", "30");
    // The highest ledger id before any charge, or 0 for an empty ledger; the reset deletes only
    // what lies above it.
    const QVariant lastLine = db().scalarNative("SELECT ifnull(max(id), 0) FROM ledger");
    // The drop is repeated with a different statement failing, so each round needs the tables as
    // they were. The reset removes the round's ledger lines, items and orders, and leaves 'HQ.o1'
    // alone.
    const int afterCommit = failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset =
             [&] {
                 db().execNative("DELETE FROM ledger WHERE id > ?", {lastLine});
                 db().execScript("DELETE FROM [order items] WHERE [order] <> 'HQ.o1'; DELETE "
                                 "FROM [order] WHERE k <> 'HQ.o1'");
             },
         .save = [&] { dropOn(w, source, {fee}, rowOf(g, "HQ.ann")); },
         .stored = [&] { return newBills().join(u';'); },
         .eachUnreadTold = true});
    // With no statement after the commit, the helper would have had nothing to fail and the test
    // would prove nothing.
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
    // The reloader captures this fixture, so it must be taken away before the fixture is
    // destroyed.
    Financials::setAccountReloader({});
}

TEST_F(EntrantChargesTest, TheRowsDroppedOnDecideWhoIsCharged)
{
    struct Case
    {
        const char* name;
        QStringList selected; // entrant rows chosen, in order
        const char* dropOn;   // member row dropped on, "" for below the rows
        bool withOwnFeeRow;   // Ann's earlier fee row chosen after the selection
        const char* dragged;  // "fee", "payment" or "order"
        QStringList expected;
    };
    // A drop on a chosen row charges every chosen entrant, a drop on a row outside the choice
    // charges that entrant alone, and a drop below the rows with nothing chosen charges nobody.
    const Case cases[] = {
        {"on one of three chosen rows",
         {"HQ.ann", "HQ.bob", "HQ.cara"},
         "HQ.cara",
         false,
         "fee",
         {"HQ.ann: HQ.gradefee 45619 grading HQ.e1 30",
          "HQ.bob: HQ.gradefee 45619 grading HQ.e2 30",
          "HQ.cara: HQ.gradefee 45619 grading HQ.e3 30"}},
        {"on a row not chosen while others are",
         {"HQ.ann", "HQ.bob"},
         "HQ.cara",
         false,
         "fee",
         {"HQ.cara: HQ.gradefee 45619 grading HQ.e3 30"}},
        {"nothing chosen",
         {},
         "HQ.bob",
         false,
         "fee",
         {"HQ.bob: HQ.gradefee 45619 grading HQ.e2 30"}},
        {"a member and her own fee row chosen",
         {"HQ.ann"},
         "HQ.ann",
         true,
         "fee",
         {"HQ.ann: HQ.gradefee 45619 grading HQ.e1 30"}},
        {"below the rows with nothing chosen", {}, "", false, "fee", {}},
        {"payment rows: no empty bill", {"HQ.ann", "HQ.bob"}, "HQ.ann", false, "payment", {}},
    };
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the bills of the case before, items and orders both, while 'HQ.o1' with Ann's
        // earlier fee stays for the case that chooses its row.
        db().execNative("DELETE FROM [order items] WHERE [order] <> 'HQ.o1'");
        db().execNative("DELETE FROM [order] WHERE k <> 'HQ.o1'");
        db().execNative("DELETE FROM ledger");
        // Fills the grid again from the cleaned tables, so that fee rows from the case before are
        // gone.
        w->reloadevent();
        GridView source;
        // Any word other than "fee" makes a payment row.
        const int dragged = QLatin1String(c.dragged) == QLatin1String("fee")
                                ? sourceRow(source.grid(), "StockItem", "HQ.gradefee", "30")
                                : sourceRow(source.grid(), "Payment", "HQ.p1", "30");
        selectMembers(g, c.selected);
        // Ann is then chosen twice over, by her own row and by her fee's row, and must still be
        // billed once.
        if (c.withOwnFeeRow) {
            const int ann = rowOf(g, "HQ.ann");
            // The fee rows are loaded on expanding, so childRow() has a row to return only after
            // this call.
            w->expandchild(ann);
            g.setRowSelected(g.childRow(ann, 0), true);
        }
        // An empty name starts with the terminating zero and gives -1, which dropOn() takes as
        // below the rows.
        const int target = *c.dropOn ? rowOf(g, QLatin1String(c.dropOn)) : -1;
        dropOn(w, source, {dragged}, target);
        EXPECT_EQ(newBills(), c.expected);
        // Each expected bill has a single item, so orders and lines must be equal in number. An
        // order left without items would show up here and not in newBills(), whose join skips it.
        EXPECT_EQ(count("SELECT count(*) FROM [order] WHERE k <> 'HQ.o1'"), c.expected.size())
            << "no bill without items";
    }
}

TEST_F(EntrantChargesTest, OrderLinesDroppedOnAnEntrantBecomeItsGradingFees)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    GridView source;
    const int fee = sourceRow(source.grid(), "StockItem", "HQ.gradefee", "30");
    // Added after the fee, which makes it the last of the chosen rows; the price stays at the
    // default 0.
    const int loose = sourceRow(source.grid(), "Order", "HQ.loose");
    // With no entrant chosen, the row under the drop alone decides that the line goes to Bob.
    g.clearSelection();
    // An order line is the last row chosen: the lines are filed, nothing is billed.
    dropOn(w, source, {fee, loose}, rowOf(g, "HQ.bob"));
    // Filing means writing 'grading' and the key of Bob's entry into the existing line, not making
    // a new one.
    EXPECT_EQ(db().scalarNative("SELECT suppliercode || ' ' || locationk FROM [order items] "
                                "WHERE k = 'HQ.loose'")
                  .toString(),
              "grading HQ.e2");
    // The fee dragged along with the order line has not been charged either.
    EXPECT_EQ(count("SELECT count(*) FROM [order] WHERE k <> 'HQ.o1'"), 0);
    // Bob had no fees before, so this state shows that his row was read again after the drop. The
    // fee itself is loaded only when the row is expanded.
    EXPECT_EQ(g.childState(rowOf(g, "HQ.bob")), Grid::ChildrenToLoad);
}

TEST_F(EntrantChargesTest, AnEntrantWhoseBillFailsKeepsNothingAndTheOnesBeforeKeepTheirs)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    GridView source;
    const int fee = sourceRow(source.grid(), "StockItem", "HQ.gradefee", "30");
    // Bob's item cannot be written.
    db().execNative("CREATE TRIGGER no_room_for_bob BEFORE INSERT ON [order items] WHEN (SELECT "
                    "[membership number] FROM [order] WHERE k = NEW.[order]) = 'HQ.bob' BEGIN "
                    "SELECT RAISE(ABORT, 'disk full'); END");
    // Bob stands between the other two, so one failure shows both what is kept before him and what
    // is not started after him.
    selectMembers(g, {"HQ.ann", "HQ.bob", "HQ.cara"});
    dropOn(w, source, {fee}, rowOf(g, "HQ.ann"));

    // Asserted and not just expected, because the next lines read the first message.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Critical Error");
    EXPECT_EQ(dialogs().messages()[0].text,
              "Unable to save all new order items, please quit and check your disk space");
    EXPECT_EQ(newBills(), QStringList({"HQ.ann: HQ.gradefee 45619 grading HQ.e1 30"}));
    // The trigger looks up the member through the order, so Bob's order was already there when his
    // item was refused. SQLite's ABORT undoes only the failing statement, so the missing order
    // shows that the whole bill was rolled back.
    EXPECT_EQ(count("SELECT count(*) FROM [order] WHERE [membership number] = 'HQ.bob'"), 0);
    // Only Ann's sale of 30 was posted; nothing of Bob's reached the ledger.
    EXPECT_EQ(count("SELECT count(*) FROM ledger WHERE amt > 0"), 1);
    EXPECT_EQ(count("SELECT sum(amt) FROM ledger WHERE amt > 0"), 30);
    // The drop stopped there: Cara is not charged and the dragged row stays chosen.
    EXPECT_EQ(count("SELECT count(*) FROM [order] WHERE [membership number] = 'HQ.cara'"), 0);
    EXPECT_EQ(source.grid().selectedCount(), 1);
    // The failed bill must not leave its transaction open, or later writes would land inside it.
    EXPECT_FALSE(db().inTransaction());
    db().execNative("DROP TRIGGER no_room_for_bob");
}

TEST_F(EntrantChargesTest, AnItemFamilyOpensTheTransactionWindowOfTheEntrantDroppedOn)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    GridView source;
    const int family = sourceRow(source.grid(), "StockFamily", "HQ.gis");
    // Both are chosen, and still only one window may open, for the entrant dropped on.
    selectMembers(g, {"HQ.ann", "HQ.bob"});
    const int ann = rowOf(g, "HQ.ann");
    w->expandchild(ann);
    // Dropped on Ann's fee row, chosen rows or not: Ann's window, her entry as fixed payer.
    dropOn(w, source, {family}, g.childRow(ann, 0));
    // The parts are the payer, her entry and the one dragged row, which was still chosen when the
    // window received the drop.
    EXPECT_EQ(EntrantPaymentOpened::opened, QStringList({"HQ.ann|HQ.e1|1"}));
    // The one order is 'HQ.o1': opening the window charges nothing by itself.
    EXPECT_EQ(count("SELECT count(*) FROM [order]"), 1);
}

TEST_F(EntrantChargesTest, TheBroadcastReadsOnlyTheChangedMembersRowsAgain)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    // Expanded beforehand, so that the checks below can see whether the row stays open when it is
    // read again.
    w->expandchild(rowOf(g, "HQ.ann"));
    // Changed behind the window: Ann's result, Bob's name, Cara's entry removed.
    db().execNative("UPDATE gradings SET result = 'HQ.green' WHERE k = 'HQ.e1'");
    // An entry is removed by putting a date in deleted; the record itself stays.
    db().execNative("UPDATE gradings SET deleted = 45611 WHERE k = 'HQ.e3'");
    db().execNative("UPDATE Members SET Surname = 'Nguyen' WHERE k = 'HQ.bob'");
    cStudentUpdater& updater = Members::studentUpdater();
    // Ann and Cara are announced and Bob is left out on purpose, although his name has changed as
    // well.
    updater.add(QStringLiteral("HQ.ann"), true, true, QString());
    updater.add(QStringLiteral("HQ.cara"), true, true, QString());
    updater.doUpdates();

    // Cara's row has gone and the status bar's count follows it.
    ASSERT_EQ(g.topRowCount(), 2);
    EXPECT_EQ(w->panel(1)->text(), "2 students");
    const int ann = rowOf(g, "HQ.ann");
    EXPECT_EQ(g.text(ann, "result"), "HQ.green");
    EXPECT_TRUE(g.isExpanded(ann));
    // Still the one old fee: reading the row again has neither lost nor doubled it.
    EXPECT_EQ(g.childCount(ann), 1);
    EXPECT_EQ(g.text(rowOf(g, "HQ.bob"), "lastname"), "Ng") << "not in the broadcast";
    EXPECT_EQ(rowOf(g, "HQ.cara"), -1);
}

TEST_F(EntrantChargesTest, AMemberWhosePhotoIsOutOfDateIsFlagged)
{
    // Set before the window opens, because the flags are checked on the rows as first filled. With
    // 365 days, Cara's photo from January 2020 is out of date and Bob's from October 2024 is not.
    DBCalls::settings().gPhotoExpires = 365;
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    // Cara's photo is from 2020 and her number blank; Bob's is a month old; Ann has none.
    const int cara = rowOf(g, "HQ.cara");
    // The question mark stands where her blank number would be, which gives the red, bold look
    // some text to show on.
    EXPECT_EQ(g.cellView(cara, 1).text, "?");
    EXPECT_TRUE(g.cellView(cara, 1).look.bold);
    EXPECT_EQ(g.cellView(cara, 1).look.textColour, QColor(Qt::red));
    // Ann has no photo at all, and that does not count as an outdated one.
    for (const char* member : {"HQ.bob", "HQ.ann"}) {
        const int row = rowOf(g, QLatin1String(member));
        EXPECT_FALSE(g.cellView(row, 1).look.bold) << member;
        EXPECT_NE(g.cellView(row, 1).text, "?") << member;
    }
}

TEST_F(EntrantChargesTest, ChosenEntrantsCanBeDraggedButNotOntoTheirOwnGrid)
{
    frmEvent* w = window();
    GridView& view = *w->listView();
    Grid& g = view.grid();
    selectMembers(g, {"HQ.bob"});
    QObject* started = nullptr;
    QString carried;
    // Starts as a copy, so the final IgnoreAction can only come from the code under test.
    Qt::DropAction overItself = Qt::CopyAction;
    cDrag* drag = nullptr;
    // The search can return several drag helpers, so the one tied to this grid is picked by its
    // list.
    for (cDrag* candidate : w->findChildren<cDrag*>()) {
        if (candidate->tlist() == &view)
            drag = candidate;
    }
    ASSERT_NE(drag, nullptr);
    // Takes the place of starting a real drag, which would run its own event loop until a drop.
    // The steps are played by hand: fill the data, hover over the same grid, then report the end.
    drag->setDragStarter([&](GridView& list) {
        started = DragSource::current();
        QDrag dragging(&list);
        dragging.setMimeData(new QMimeData);
        Qt::DropActions allowed;
        // The handlers of this signal fill the mime data, so the text can be read only afterwards.
        emit list.dragStarting(&dragging, &allowed);
        carried = dragging.mimeData()->text();
        overItself = Qt::CopyAction;
        drag->OLEDragOver(dragging.mimeData(), &overItself, Qt::LeftButton, Qt::NoModifier, 0, 0,
                          GridView::DragPhase::Enter);
        // Reports the end of the drag, after which no source may remain in progress.
        emit list.dragCompleted(Qt::CopyAction);
    });
    const QPoint press = GridPoints::viewportPoint(view, rowOf(g, "HQ.bob"), 3);
    GridPoints::mouse(view, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // The move covers 20 pixels with the button held, more than Qt's usual distance for starting a
    // drag.
    GridPoints::mouse(view, QEvent::MouseMove, press + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
    GridPoints::mouse(view, QEvent::MouseButtonRelease, press + QPoint(20, 0), Qt::LeftButton,
                      Qt::NoButton);
    EXPECT_EQ(started, &view);
    EXPECT_TRUE(carried.contains("Bob")) << carried.toStdString();
    // Only the chosen row is carried, not the whole grid.
    EXPECT_FALSE(carried.contains("Ann")) << carried.toStdString();
    EXPECT_EQ(overItself, Qt::IgnoreAction);
    EXPECT_FALSE(DragSource::inProgress());
}

#include "EntrantChargesTest.moc"
