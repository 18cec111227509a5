// The members' stored money against the orders and payments it sums: after every save of a long
// run of sales, payments of other members' bills, cancellations and returns, the stored row of
// every member equals what the member money query works out afresh, and so does the credit read
// from it.
#include "billing/PaymentTotals.h"
#include "billing/TransactionSave.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/billing/TransactionFixture.h"

#include <QRandomGenerator>

using Billing::BillLine;
using Db::Currency;

class StoredMemberMoneyTest : public TransactionFixture
{
protected:
    void SetUp() override
    {
        TransactionFixture::SetUp();
        for (const QString& member : m_members)
            db().execNative(QStringLiteral("INSERT INTO Members (db, k) VALUES ('HQ', ?)"),
                            {member});
    }

    // The values of the query's one column, joined by ' ' in one string: empty for no rows.
    QStringList column(const char* sql, const QVariantList& params = {})
    {
        return db()
            .scalarNative(
                QStringLiteral("SELECT group_concat(v, ' ') FROM (%1)").arg(QLatin1String(sql)),
                params)
            .toString()
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

    // The member's live items that only the member's own payments have paid for, as the
    // member may take them back; `supplied` picks those handed over or those not.
    QStringList ownItems(const QString& member, bool supplied)
    {
        return column(
            "SELECT i.k AS v FROM [order items] i INNER JOIN [order] o ON o.k = i.[order] "
            "WHERE o.[membership number] = ?1 AND i.cancelled IS NULL "
            "AND (i.[supply date] IS NOT NULL) = ?2 AND (?2 = 0 OR i.[item type] = "
            "'HQ.gi') AND NOT EXISTS (SELECT 1 FROM [payment link] l INNER JOIN "
            "payments p ON p.k = l.payment WHERE l.[order] = i.k AND l.refunded IS "
            "NULL AND p.[membership number] <> ?1) ORDER BY i.id",
            {member, supplied ? 1 : 0});
    }

    // Live items of anyone that still owe, each as "item|buyer".
    QStringList owingItems()
    {
        return column("SELECT i.k || '|' || i.member AS v FROM [zz_item_money] i WHERE i.cancelled "
                      "IS NULL AND ROUND(COALESCE(i.buy, 0) - i.paid, 4) > 0 "
                      "ORDER BY i.k");
    }

    // What the member paid less what of it went to items, summed from the payments and links.
    Currency creditFromPayments(const QString& member)
    {
        const auto rows = db().openNative(
            QStringLiteral("SELECT (SELECT TOTAL(amount) FROM payments WHERE accountk IS NULL AND "
                           "[membership number] = ?1) AS paidin, (SELECT TOTAL(l.amount) FROM "
                           "payments p INNER JOIN [payment link] l ON l.payment = p.k WHERE "
                           "p.accountk IS NULL AND p.[membership number] = ?1 AND l.refunded "
                           "IS NULL) AS linked"),
            {member});
        return rows->currencyValue(QStringLiteral("paidin")) -
               rows->currencyValue(QStringLiteral("linked"));
    }

    static Currency half(Currency amount)
    {
        return Currency::fromRaw(amount.raw() / 2).roundCents();
    }

    Currency price()
    {
        return Currency::fromDouble(double(m_dice.bounded(1, 60)) + 0.25 * m_dice.bounded(4));
    }

    // Up to three new lines, each paid in full, in half or not at all.
    std::vector<BillLine> sale()
    {
        std::vector<BillLine> lines;
        const int count = m_dice.bounded(1, 4);
        for (int i = 0; i < count; ++i) {
            static const char* const types[] = {"HQ.fee", "HQ.gi", "HQ.plain"};
            const char* type = types[m_dice.bounded(3)];
            const bool stock = QLatin1String(type) == QLatin1String("HQ.gi");
            BillLine line = newLine(
                type, "0", "0", stock ? std::optional<bool>(m_dice.bounded(2) == 0) : std::nullopt);
            line.price = price();
            line.owing = line.price;
            const int share = m_dice.bounded(3);
            line.pay = share == 0 ? line.price : share == 1 ? half(line.price) : Currency();
            lines.push_back(std::move(line));
        }
        return lines;
    }

    // Bills of the payer's or of other members, paid in full or in part.
    std::vector<BillLine> paymentOfBills()
    {
        std::vector<BillLine> lines;
        const QStringList owing = owingItems();
        for (int i = 0; i < 2 && i < owing.size(); ++i) {
            const QStringList item = owing.at(m_dice.bounded(int(owing.size()))).split('|');
            if (std::any_of(lines.begin(), lines.end(),
                            [&](const BillLine& line) { return line.k == item.at(0); }))
                continue;
            BillLine line = savedLine(item.at(0));
            line.memberk = item.at(1);
            line.pay = m_dice.bounded(2) == 0 ? line.owing : half(line.owing);
            lines.push_back(std::move(line));
        }
        return lines;
    }

    std::vector<BillLine> takingBack(BillLine::Mark mark)
    {
        std::vector<BillLine> lines;
        const QStringList items = ownItems(m_payer, mark == BillLine::Mark::Return);
        if (!items.isEmpty())
            lines.push_back(
                takenBack(savedLine(items.at(m_dice.bounded(int(items.size())))), mark));
        return lines;
    }

    // What the lines ask for, received with something over now and then, and part of what is
    // left kept as credit.
    Billing::TransactionMoney moneyOf(const std::vector<BillLine>& lines)
    {
        Billing::TransactionMoney m = moneyFor(lines, "0");
        if (m.change < Currency())
            m.received = -m.change;
        m.received += Currency::fromDouble(m_dice.bounded(3) * 5.0);
        const Currency left = m.received + m.creditavailable - m.allocated;
        m.retained = m_dice.bounded(2) == 0 ? left : Currency();
        m.change = (left - m.retained).roundCents();
        m.retained = left - m.change;
        return m;
    }

    const QStringList m_members{QStringLiteral("HQ.ann"), QStringLiteral("HQ.ben"),
                                QStringLiteral("HQ.cat")};
    QRandomGenerator m_dice{142};
};

// The rows of either that the other lacks, as "stored:" or "summed:" and the row's fields.
const char* const kDifferences =
    "SELECT 'stored:' || k || '|' || totalbuy || '|' || totalpay || '|' || allocated || '|' || "
    "openorders || '|' || howmany || '|' || owing AS v FROM (SELECT * FROM [member money] EXCEPT "
    "SELECT * FROM [zz_member_money]) UNION ALL SELECT 'summed:' || k || '|' || totalbuy || "
    "'|' || totalpay || '|' || allocated || '|' || openorders || '|' || howmany || '|' || owing "
    "FROM (SELECT * FROM [zz_member_money] WHERE k IS NOT NULL EXCEPT SELECT * FROM [member "
    "money])";

TEST_F(StoredMemberMoneyTest, EqualsTheOrdersAndPaymentsAfterEverySaveCancellationAndReturn)
{
    enum Kind
    {
        Sale,
        Bills,
        Cancel,
        Return
    };
    static const char* const kinds[] = {"a sale", "bills paid", "a cancellation", "a return"};
    int saved[4] = {};
    for (int step = 0; step < 120; ++step) {
        m_payer = m_members.at(m_dice.bounded(int(m_members.size())));
        const Kind kind = Kind(m_dice.bounded(4));
        std::vector<BillLine> lines =
            kind == Sale ? sale()
            : kind == Bills
                ? paymentOfBills()
                : takingBack(kind == Cancel ? BillLine::Mark::Cancel : BillLine::Mark::Return);
        if (lines.empty())
            continue;
        SCOPED_TRACE(QStringLiteral("step %1: %2 by %3")
                         .arg(step)
                         .arg(QLatin1String(kinds[kind]), m_payer)
                         .toStdString());
        const Billing::TransactionMoney money = moneyOf(lines);
        ASSERT_TRUE(save(money, lines).saved);
        ++saved[kind];
        ASSERT_EQ(column(kDifferences), QStringList());
        for (const QString& member : m_members)
            ASSERT_EQ(Billing::creditof(member), creditFromPayments(member))
                << member.toStdString();
    }
    // The run took every path at least a few times.
    for (int kind = Sale; kind <= Return; ++kind)
        EXPECT_GE(saved[kind], 5) << kinds[kind];
}
