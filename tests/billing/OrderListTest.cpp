// The order and payment rows under members: the order columns and their stored widths, the
// one-time loading of a member's rows by the three queries, the look of each kind of row, and
// the order newest first.
#include "billing/ui/OrderList.h"

#include "billing/cTax.h"
#include "billing/ui/BillingWindows.h"
#include "core/DBCalls.h"
#include "core/OrderRows.h"
#include "lists/cformdefault.h"
#include "lists/mLocale.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "tests/billing/IconKeys.h"
#include "tests/support/MoneySchoolTest.h"

#include <memory>

namespace {

// Column numbers as the grid counts them. Column 0 is the hidden tree column, so the order columns
// start at 1. The tests loop from Date to Detail and from Date to Owing, so the values must stay
// consecutive and in display order.
enum Column
{
    Date = 1,
    Who,
    Desc,
    Detail,
    Price,
    Paid,
    Owing
};

// Back colours the look test expects: yellow on live items and money received, pink on a payout,
// grey on a cancelled item. White is the back colour SetUp gives the grid itself.
const QColor kYellow(255, 255, 176);
const QColor kPink(255, 236, 236);
const QColor kGrey(200, 200, 200);
const QColor kWhite(Qt::white);

// The key of the shared icon a cell shows, "" for none.
QString orderIconKey(const QIcon& icon)
{
    return iconKeyAmong(icon, {"givestock", "money", "schedcash", "delete"});
}

} // namespace

// The base fixture supplies the database and the helpers that write members, items and payments;
// this one adds a grid. A typical test writes records, makes a row with memberRow, fills it
// through orderlist_fillnode and reads the child rows back by key.
class OrderListTest : public MoneySchoolTest
{
protected:
    void SetUp() override
    {
        MoneySchoolTest::SetUp();
        mLocale::initLocale();
        m_grid.setBackColour(kWhite);
        m_grid.topLevel().setColumnCount(2);
    }
    void TearDown() override
    {
        mLocale::reset();
        MoneySchoolTest::TearDown();
    }

    // A member row as the member lists leave it: its key, children still to load, and the
    // order columns on the level that will hold them.
    int memberRow(const QString& k, bool showPaid = true)
    {
        const int row = m_grid.addRow(k);
        m_grid.setValue(row, QStringLiteral("k"), k);
        m_grid.setChildState(row, Grid::ChildrenToLoad);
        // The order columns belong to the level below this row, not to the member's own level.
        // This has to come before orderlist_fillnode, whose rows go into those columns.
        ListCode::orderlist_init(m_grid, m_grid.childLevel(row), showPaid, nullptr);
        return row;
    }

    QStringList childKeys(int row)
    {
        QStringList keys;
        for (int i = 0; i < m_grid.childCount(row); ++i)
            keys << m_grid.text(m_grid.childRow(row, i), QStringLiteral("k"));
        return keys;
    }

    // Items and payments number their keys apart, so a key names a row only with its kind.
    int childOf(int row, const QString& k, const char* is = "Order")
    {
        for (int i = 0; i < m_grid.childCount(row); ++i) {
            const int child = m_grid.childRow(row, i);
            if (m_grid.text(child, QStringLiteral("k")) == k &&
                m_grid.text(child, QStringLiteral("is")) == QLatin1String(is))
                return child;
        }
        // ADD_FAILURE marks the test as failed but lets it run on with -1. The look test stops on
        // that with ASSERT_GE before it reads any cell.
        ADD_FAILURE() << "no row " << k.toStdString();
        return -1;
    }

    Grid m_grid;
};

TEST_F(OrderListTest, ColumnsAreTheSevenOrderColumnsBehindAHiddenTreeColumn)
{
    for (const bool showPaid : {false, true}) {
        SCOPED_TRACE(showPaid);
        Grid grid;
        GridLevel& level = grid.topLevel();
        ListCode::orderlist_init(grid, level, showPaid, nullptr);
        ASSERT_EQ(level.columnCount(), 8);
        EXPECT_EQ(level.column(0).width(), 0);
        QStringList shown;
        for (int c = Date; c <= Owing; ++c)
            shown << grid.headerCell(c).text() + "=" + level.column(c).key();
        EXPECT_EQ(shown, QStringList({"Date=date", "Who=who", "Description=desc", "Detail=detail",
                                      "Price=price", "Paid=paid", "Owing=owing"}));
        // The Paid column exists either way. Without showPaid it just has no width, so Owing keeps
        // the same column number in both cases.
        EXPECT_EQ(level.column(Paid).width() > 0, showPaid);
    }
}

TEST_F(OrderListTest, StoredWidthsSitTenSlotsBehindTheirColumns)
{
    struct Case
    {
        const char* what;
        bool layout;
        QList<qint32> widths; // from slot 11, the order columns'
        qint32 date, who, desc;
    };
    // 777 is the width each column had before: a column the layout says nothing of keeps it.
    const Case cases[] = {
        {"no layout", false, {1500, 1600, 1700}, 777, 777, 777},
        {"stored widths win", true, {1500, 1600, 1700}, 1500, 1600, 1700},
        {"nothing stored: the defaults, none for Who", true, {0, 0, 0}, 1000, 777, 2000},
    };
    // Slot 11 is 10 + Date, slot 12 is 10 + Who and slot 13 is 10 + Desc. In the last case the
    // three slots hold 0, which counts as nothing stored: Date falls back to 1000 and Desc to
    // 2000, while Who has no default and stays at 777.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridLevel& level = m_grid.topLevel();
        // This call creates the columns so that they can be given 777. The second call is the one
        // under test: it runs on columns that already exist and must leave their widths alone when
        // the layout is null.
        ListCode::orderlist_init(m_grid, level, true, nullptr);
        for (int column = Date; column <= Owing; ++column)
            level.column(column).setWidth(777);
        cformdefault layout;
        for (int i = 0; i < c.widths.size(); ++i)
            layout.Setcolwidth(11 + i, c.widths.at(i));
        ListCode::orderlist_init(m_grid, level, true, c.layout ? &layout : nullptr);
        EXPECT_EQ(level.column(Date).width(), c.date);
        EXPECT_EQ(level.column(Who).width(), c.who);
        EXPECT_EQ(level.column(Desc).width(), c.desc);
    }
}

TEST_F(OrderListTest, ExpandingLoadsTheMembersUnpaidItemsOnceNewestFirst)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    const QString older = orderItem(Item(anna, "30.00").orderedOn(QDate(2024, 10, 1)));
    const QString first = orderItem(Item(anna, "10.00"));
    const QString second = orderItem(Item(anna, "20.00"));
    const QString paidOff = orderItem(Item(anna, "5.00"));
    allocate(pay(anna, "5.00", {2024, 11, 4}), paidOff, "5.00");

    const int row = memberRow(anna, false);
    ListCode::orderlist_fillnode(m_grid, row, false, 0, 0, {}, {});
    // Same day: the later key first.
    EXPECT_EQ(childKeys(row), QStringList({second, first, older}));
    // Filling clears the mark that memberRow set. With the mark gone, the second call below loads
    // nothing.
    EXPECT_EQ(m_grid.childState(row), Grid::NoChildrenToLoad);
    EXPECT_EQ(m_grid.childLevel(row).column(Paid).width(), 0);

    // A second expansion asks nothing more: the new item is not listed.
    orderItem(Item(anna, "1.00"));
    ListCode::orderlist_fillnode(m_grid, row, false, 0, 0, {}, {});
    EXPECT_EQ(childKeys(row), QStringList({second, first, older}));

    const int child = childOf(row, first);
    EXPECT_EQ(m_grid.text(child, QStringLiteral("is")), QStringLiteral("Order"));
    EXPECT_EQ(m_grid.text(child, QStringLiteral("studentk")), anna);
    EXPECT_EQ(m_grid.text(child, QStringLiteral("who")), QStringLiteral("Anna"));
    EXPECT_EQ(m_grid.text(child, QStringLiteral("lastname")), QStringLiteral("Lee"));
    EXPECT_EQ(m_grid.text(child, QStringLiteral("membernumber")), QStringLiteral("AL"));
    // Items written without orderedOn carry 4 November 2024, which is why first and second share a
    // day and older, from 1 October, comes last.
    EXPECT_EQ(m_grid.text(child, QStringLiteral("date")), mLocale::formatDate({2024, 11, 4}));
    EXPECT_EQ(m_grid.value(child, QStringLiteral("price")).value<Db::Currency>(), money("10.00"));
}

// An empty member key stands for records that belong to no member. November 2024 takes in the
// socks of the 4th and the cash of the 5th, the later one first. Anna's item has a member and the
// 9.00 item falls in December, so both stay out.
TEST_F(OrderListTest, RowsWithoutAMemberKeyAreEveryoneElsesInMonthMode)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    orderItem(Item(anna));
    const QString socks = orderItem(Item({}, "7.00"));
    const QString cash = pay({}, "7.00", {2024, 11, 5});
    orderItem(Item({}, "9.00").orderedOn(QDate(2024, 12, 1)));

    const int walkIns = memberRow({});
    ListCode::orderlist_fillnode(m_grid, walkIns, true, 11, 2024, QStringLiteral("HQ.karate"), {});
    EXPECT_EQ(childKeys(walkIns), QStringList({cash, socks}));

    // Outside month mode the rows are members' owing items: none without a member.
    const int none = memberRow({});
    ListCode::orderlist_fillnode(m_grid, none, false, 0, 0, {}, {});
    EXPECT_EQ(m_grid.childCount(none), 0);
}

// The last argument of orderlist_fillnode, an entry key, narrows the rows to items made from that
// grading entry. The fee of entry2 and the item with no source belong to the same member and stay
// out. Month and year are 0 although month mode is on, so the date plays no part here.
TEST_F(OrderListTest, GradingEntryRowsAreTheFeesOfThatEntry)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.blue"), 3);
    const QString fee = orderItem(Item(anna, "15.00").from("grading", "HQ.entry1"));
    orderItem(Item(anna, "15.00").from("grading", "HQ.entry2"));
    orderItem(Item(anna, "15.00"));
    const int row = memberRow(QStringLiteral("HQ.entry1"));
    ListCode::orderlist_fillnode(m_grid, row, true, 0, 0, QStringLiteral("HQ.karate"),
                                 QStringLiteral("HQ.entry1"));
    EXPECT_EQ(childKeys(row), QStringList({fee}));
}

TEST_F(OrderListTest, EachKindOfRowHasItsLook)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.blue"), 3);
    const QString cancelled = orderItem(Item(anna, "20.00").cancelledOn(QDate(2024, 11, 5)));
    const QString paid = orderItem(Item(anna, "15.00").suppliedOn(QDate(2024, 11, 6)));
    const QString owing = orderItem(Item(anna, "12.50"));
    const QString charge = orderItem(Item(anna, "45.00").from("contract", "HQ.contract1"));
    const QString received = pay(anna, "20.00", {2024, 11, 6});
    // 15.00 of the 20.00 covers the paid item exactly, so it shows Paid. The other 5.00 stays
    // unallocated and reduces neither the 12.50 nor the 45.00 item.
    allocate(received, paid, "15.00");
    const QString payout = pay(anna, "-5.00", {2024, 11, 6});

    const int row = memberRow(anna);
    ListCode::orderlist_fillnode(m_grid, row, true, 11, 2024, QStringLiteral("HQ.karate"), {});

    struct Case
    {
        const char* what;
        QString k;
        const char* is;
        QString owingText; // as shown
        QColor owingColour;
        bool owingBold;
        const char* descIcon;
        const char* priceIcon;
        const char* owingIcon;
        // The cells are coloured in groups. An order row leaves Paid in the grid's white, while a
        // payment row colours Paid and leaves Price and Owing white.
        QColor back;  // Date to Detail
        QColor price; // Price
        QColor paid;  // Paid
        QColor owe;   // Owing
    };
    const Case cases[] = {
        {"cancelled", cancelled, "Order", "Cancelled", Qt::black, false, "", "", "delete", kGrey,
         kGrey, kWhite, kGrey},
        {"paid", paid, "Order", "Paid", Qt::black, false, "", "", "", kYellow, kYellow, kWhite,
         kYellow},
        {"owing", owing, "Order", "$12.50", Qt::red, true, "givestock", "", "", kYellow, kYellow,
         kWhite, kYellow},
        {"contract charge", charge, "Order", "$45.00", Qt::red, true, "givestock", "schedcash", "",
         kYellow, kYellow, kWhite, kYellow},
        {"money received", received, "Payment", "", Qt::red, true, "money", "", "", kYellow, kWhite,
         kYellow, kWhite},
        {"payout", payout, "Payment", "", Qt::red, true, "money", "", "", kPink, kWhite, kPink,
         kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int child = childOf(row, c.k, c.is);
        ASSERT_GE(child, 0);
        EXPECT_EQ(m_grid.text(child, QStringLiteral("is")), QString::fromLatin1(c.is));
        const Grid::CellView owingCell = m_grid.cellView(child, Owing);
        EXPECT_EQ(owingCell.text, c.owingText);
        // The two payment cases show no text under Owing, so their text colour and bold entries in
        // the table are fillers and go unchecked.
        if (!c.owingText.isEmpty()) {
            EXPECT_EQ(owingCell.look.textColour, c.owingColour);
            EXPECT_EQ(owingCell.look.bold, c.owingBold);
        }
        EXPECT_EQ(orderIconKey(m_grid.cellView(child, Desc).picture), QString::fromLatin1(c.descIcon));
        EXPECT_EQ(orderIconKey(m_grid.cellView(child, Price).picture), QString::fromLatin1(c.priceIcon));
        EXPECT_EQ(orderIconKey(owingCell.picture), QString::fromLatin1(c.owingIcon));
        for (int column = Date; column <= Detail; ++column)
            EXPECT_EQ(m_grid.cellView(child, column).look.backColour, c.back) << column;
        EXPECT_EQ(m_grid.cellView(child, Price).look.backColour, c.price);
        EXPECT_EQ(m_grid.cellView(child, Paid).look.backColour, c.paid);
        EXPECT_EQ(owingCell.look.backColour, c.owe);
    }
    EXPECT_EQ(m_grid.text(childOf(row, charge), QStringLiteral("schedk")),
              QStringLiteral("HQ.contract1"));
    EXPECT_FALSE(m_grid.hasValue(childOf(row, owing), QStringLiteral("schedk")));
    // The payout of -5.00 is shown in brackets without a minus sign. The kind has to be passed,
    // because an item may have the same key as this payment.
    EXPECT_EQ(m_grid.cellView(childOf(row, payout, "Payment"), Paid).text,
              QStringLiteral("($5.00)"));
    EXPECT_TRUE(m_grid.hasValue(childOf(row, paid), QStringLiteral("supplied")));
    EXPECT_FALSE(m_grid.hasValue(childOf(row, owing), QStringLiteral("supplied")));
}

TEST_F(OrderListTest, APaymentOutsideMonthModeShowsNoPaidAmount)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    pay(anna, "20.00", {2024, 11, 6});
    for (const bool monthMode : {false, true}) {
        SCOPED_TRACE(monthMode);
        m_grid.clear();
        ListCode::orderlist_init(m_grid, m_grid.topLevel(), true, nullptr);
        auto records = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from MonthOrdersAndPayments where [studentk] = ?"), {anna});
        const int row = m_grid.addRow(records->value(0).toString());
        ListCode::orderlist_addrow(m_grid, m_grid.topLevel(), row, 1, monthMode, *records,
                                   QStringLiteral("OrderItemk"));
        // orderlist_addrow moves the recordset past what it has read. Anna has one record, so the
        // set is now at its end; a caller must not step it on again itself.
        EXPECT_TRUE(records->eof());
        EXPECT_EQ(m_grid.text(row, QStringLiteral("is")), QStringLiteral("Payment"));
        EXPECT_EQ(m_grid.hasValue(row, QStringLiteral("paid")), monthMode);
    }
}

// Tax detail is text on the item, and the row carries it parsed into a cTax under taxes. One
// component is written here, so count is 1. An item without tax detail gets no value at all, which
// code reading the row must allow for.
TEST_F(OrderListTest, AnItemWithTaxDetailCarriesItsOwnTaxObject)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    const QString taxed =
        orderItem(Item(anna, "11.00").taxed(QStringLiteral("HQ.gst|HQ.acct|10|1|0|GST^")));
    const QString plain = orderItem(Item(anna, "5.00"));
    const int row = memberRow(anna);
    ListCode::orderlist_fillnode(m_grid, row, false, 0, 0, {}, {});
    const auto tax = m_grid.value(childOf(row, taxed), QStringLiteral("taxes"))
                         .value<std::shared_ptr<const Billing::cTax>>();
    ASSERT_TRUE(tax);
    EXPECT_EQ(tax->count(), 1);
    EXPECT_FALSE(m_grid.hasValue(childOf(row, plain), QStringLiteral("taxes")));
}

// OrderRows holds functions that Billing::registerWindows installs, so its callers reach the order
// rows without naming ListCode. The steps are the same as with the direct calls: columns first,
// then a row, then its values from the record.
TEST_F(OrderListTest, TheMemberWindowReachesTheRowsThroughTheCore)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    const QString item = orderItem(Item(anna, "12.50"));
    Billing::registerWindows();
    ASSERT_TRUE(OrderRows::installed());
    OrderRows::orderlist_init(m_grid, m_grid.topLevel(), true, nullptr);
    EXPECT_EQ(m_grid.topLevel().columnCount(), 8);
    auto records = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from MonthOrdersAndPayments where [studentk] = ?"), {anna});
    const int row = m_grid.addRow(records->value(0).toString());
    OrderRows::orderlist_addrow(m_grid, m_grid.topLevel(), row, 1, true, *records,
                                QStringLiteral("OrderItemk"));
    // The installed functions outlive the fixture, so they are taken out again here. The row keeps
    // its values, so the checks below still hold.
    OrderRows::install({});
    EXPECT_EQ(m_grid.text(row, QStringLiteral("k")), item);
    EXPECT_EQ(m_grid.cellView(row, Owing).text, QStringLiteral("$12.50"));
}

TEST_F(OrderListTest, TheMemberBrowserExpandsAMemberThroughTheCore)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    const QString item = orderItem(Item(anna, "12.50"));
    const int row = memberRow(anna);
    Billing::registerWindows();
    OrderRows::orderlist_fillnode(m_grid, row, false, 0, 0, {}, {});
    // The fill function is installed apart from the others, so it has a clearing call of its own.
    OrderRows::installFillNode({});
    EXPECT_EQ(childKeys(row), QStringList{item});
}
