// The ledger list: the opening row, debits, credits and the running balance, the order of the
// day and of writing, the alternating colours, and rows with nothing in a field.
#include "billing/ui/LedgerList.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "tests/support/ContractSchoolTest.h"

#include <memory>

class LedgerListTest : public ContractSchoolTest
{
protected:
    // Description and amount are variants so that a test can store null by passing {}.
    void row(qint64 id, const QDate& stamp, const QVariant& description, const QVariant& amount)
    {
        db().execNative("INSERT INTO ledger (db, id, account, stamp, description, amt) "
                        "VALUES ('HQ', ?, 'HQ.bank', ?, ?, ?)",
                        {id, stamp, description, amount});
    }

    // Reads the account's rows in the given order and returns the closing balance. The order is
    // joined into the statement as text, so it must be a valid column list.
    Db::Currency fill(const QString& order, const char* opening = "100.00")
    {
        const auto rows = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from ledger where deleted is null and account=? order by ") +
                order,
            {QStringLiteral("HQ.bank")});
        Db::Currency balance = money(opening);
        // The balance goes in as the opening amount and comes back as the closing one. The opening
        // row is listed by this call as well, since two of the tests never call ledgerlist_init.
        Financials::ledgerlist_fill(m_grid, *rows, kStart, balance);
        return balance;
    }

    // Each row in list order: date|description|debit|credit|balance as shown.
    QStringList shown()
    {
        QStringList lines;
        for (int r = 0; r < m_grid.rowCount(); ++r) {
            QStringList cells;
            // Starts at 1 because column 0 is hidden, with a width of 0.
            for (int c = 1; c <= 5; ++c)
                cells << m_grid.cellView(r, c).text;
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

    const QDate kStart{2024, 11, 1};
    Grid m_grid;
};

TEST_F(LedgerListTest, WithoutRowsOnlyTheOpeningBalanceIsListed)
{
    QString sortKeys;
    // The sort keys come back through the last argument, and the same text names the column that
    // holds a row's sort value.
    Financials::ledgerlist_init(m_grid, kStart, money("100.00"), sortKeys);
    EXPECT_EQ(sortKeys, QStringLiteral("stamp,id"));
    EXPECT_EQ(fill(QStringLiteral("stamp, id")), money("100.00"));
    EXPECT_EQ(shown(), QStringList({"11/1/2024|Opening Balance|||$100.00"}));
    EXPECT_TRUE(m_grid.cellView(0, 2).look.bold);
    EXPECT_EQ(m_grid.text(0, QStringLiteral("is")), QStringLiteral("Ledger"));
    EXPECT_EQ(m_grid.topLevel().column(0).width(), 0);
}

TEST_F(LedgerListTest, RowsRunTheBalanceInTheOrderOfDayAndWriting)
{
    // On one day the tenth row comes after the ninth, though "10" sorts before "9" as text.
    row(10, {2024, 11, 4}, QStringLiteral("Sales"), 50.0);
    // Written after row 10 but with a lower id, so it must be listed first on their shared day.
    row(9, {2024, 11, 4}, QStringLiteral("Payment"), -20.0);
    row(12, {2024, 11, 5}, QStringLiteral("Member Order"), 0.0);
    // 100.00 less 20.00 plus 50.00 plus 0.00 gives 130.00.
    EXPECT_EQ(fill(QStringLiteral("stamp, id")), money("130.00"));
    // A negative amount shows in the debit column without its sign, and a positive one in the
    // credit column. An amount of 0 counts as a credit and shows as $0.00.
    EXPECT_EQ(
        shown(),
        QStringList({"11/1/2024|Opening Balance|||$100.00", "11/4/2024|Payment|$20.00||$80.00",
                     "11/4/2024|Sales||$50.00|$130.00", "11/5/2024|Member Order||$0.00|$130.00"}));
    // The id is padded with zeros to ten digits, so sorting this column as text puts 0000000009
    // before 0000000010, in line with the numeric order.
    EXPECT_EQ(m_grid.text(2, QStringLiteral("stamp,id")), QStringLiteral("20241104_0000000010"));
    EXPECT_EQ(m_grid.text(2, QStringLiteral("k")), QStringLiteral("HQ.10"));
    const QColor green(180, 255, 180);
    // The colours alternate from the first ledger row on: green, white, green.
    EXPECT_EQ(m_grid.cellView(1, 2).look.backColour, green);
    EXPECT_EQ(m_grid.cellView(2, 2).look.backColour, QColor(Qt::white));
    EXPECT_EQ(m_grid.cellView(3, 2).look.backColour, green);
    EXPECT_FALSE(m_grid.cellView(1, 2).look.bold);
}

TEST_F(LedgerListTest, ARowWithoutDescriptionOrAmountIsListedAndTheRestFollow)
{
    // Both fields are null. The row must still be listed, with its amount counted as 0.
    row(13, {2024, 11, 6}, {}, {});
    row(14, {2024, 11, 7}, QStringLiteral("Transfer"), 10.0);
    // 100.00 plus nothing plus 10.00: the null amount must not spoil the balance of the row after
    // it.
    EXPECT_EQ(fill(QStringLiteral("stamp, id")), money("110.00"));
    EXPECT_EQ(shown(),
              QStringList({"11/1/2024|Opening Balance|||$100.00", "11/6/2024|||$0.00|$100.00",
                           "11/7/2024|Transfer||$10.00|$110.00"}));
}
