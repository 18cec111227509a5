// The items' stored stock figures against the orders and deliveries they sum: after every save of
// a long run of purchase orders written, changed, sent, received and closed, stock adjustments
// and member orders waited for, handed over and cancelled, the stored row of every item equals
// what the stock figures query works out afresh; and the same after writes no window makes
// (keys filled in later, rows whose order or item comes and goes).
#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "stock/PurchaseOrderSave.h"
#include "stock/StockCommands.h"
#include "tests/stock/StockSchool.h"

#include <QRandomGenerator>
#include <map>

using Stock::PoSave;

class StoredItemStockTest : public StockSchool
{
protected:
    void SetUp() override
    {
        StockSchool::SetUp();
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        db().execNative("insert into [External Suppliers] (db, k, name, active) values "
                        "('HQ', 'HQ.S', 'Budo Supply', 1)");
        for (const QString& key : m_items)
            item({.k = key, .name = key, .buy = 4.0});
        item({.k = QStringLiteral("HQ.fee"), .name = QStringLiteral("Fee"), .isstock = false});
        member(QStringLiteral("HQ.m1"), QStringLiteral("Ana"), QStringLiteral("Ito"));
        m_location = db().scalarNative("select k from [stock locations]").toString();
    }
    void TearDown() override
    {
        Clock::clearFixed();
        StockSchool::TearDown();
    }

    // The rows of either that the other lacks, as "stored:" or "summed:" and the row's fields.
    QString differences()
    {
        return db()
            .scalarNative(
                "SELECT group_concat(v, ' ') FROM (SELECT 'stored:' || k || '|' || avail || '|' "
                "|| onorder || '|' || unsent || '|' || held AS v FROM (SELECT * FROM [item "
                "stock] EXCEPT SELECT * FROM [zz_item_stock]) UNION ALL SELECT 'summed:' || k "
                "|| '|' || avail || '|' || onorder || '|' || unsent || '|' || held FROM (SELECT "
                "* FROM [zz_item_stock] WHERE k IS NOT NULL EXCEPT SELECT * FROM [item stock]))")
            .toString();
    }

    QString anyItem() { return m_items.at(m_dice.bounded(int(m_items.size()))); }

    // A line of one of the items, of one to six units.
    Stock::PoLine anyLine()
    {
        return {.itemKey = anyItem(),
                .name = QStringLiteral("line"),
                .qty = m_dice.bounded(1, 7),
                .cost = Db::Currency::fromDouble(3.5)};
    }

    // Orders by their state: not sent and open, or sent and open.
    QStringList orders(bool sent) const
    {
        QStringList found;
        for (const auto& [key, order] : m_orders)
            if (!order.header.wasClosed && order.header.wasSent == sent)
                found << key;
        return found;
    }

    // A new order of one to three lines, sent at once now and then.
    void newOrder()
    {
        PoSave order;
        order.header = {.supplier = QStringLiteral("HQ.S"),
                        .sentDate =
                            m_dice.bounded(3) == 0 ? QVariant(QDate(2026, 3, 2)) : QVariant(),
                        .locationk = m_location,
                        .user = QStringLiteral("HQ.staff")};
        for (int n = m_dice.bounded(1, 4); n > 0; --n)
            order.lines.append(anyLine());
        save(order);
    }

    // An unsent order with one quantity changed, one line removed or one added.
    void changeLines(PoSave& order)
    {
        const int line = m_dice.bounded(int(order.lines.size()));
        switch (m_dice.bounded(3)) {
        case 0:
            order.lines[line].qty = m_dice.bounded(1, 9);
            break;
        case 1:
            if (order.lines.size() > 1) {
                order.lines[line].removed = true;
                break;
            }
            [[fallthrough]];
        default:
            order.lines.append(anyLine());
        }
        save(order);
    }

    // A delivery of one or two of the order's items: what is outstanding, less, or more.
    void receive(PoSave& order)
    {
        QStringList received;
        for (int n = m_dice.bounded(1, 3); n > 0; --n) {
            const Stock::PoLine& line = order.lines.at(m_dice.bounded(int(order.lines.size())));
            if (received.contains(line.itemKey))
                continue;
            received << line.itemKey;
            const qint64 outstanding = std::max<qint64>(0, line.qty - line.received);
            order.receipts.append({.itemKey = line.itemKey,
                                   .name = line.name,
                                   .count = m_dice.bounded(1, int(outstanding) + 3),
                                   .qty = outstanding,
                                   .cost = line.cost});
        }
        order.receiveDate = QDate(2026, 3, m_dice.bounded(3, 6));
        save(order);
    }

    // Saves the order as its window would, and keeps it as the window then holds it.
    void save(PoSave& order)
    {
        Stock::saveorder(order);
        order.header.wasSent = order.header.wasSent || order.becameSent;
        order.header.wasClosed = order.closed;
        m_orders[order.header.key] = order;
    }

    // A member's order item of a stock item waiting, handed over or given up.
    void memberItem(int kind)
    {
        const QString waiting = db().scalarNative("select k from [order items] where [supply "
                                                  "date] is null and cancelled is null "
                                                  "order by random() limit 1")
                                    .toString();
        if (kind == 0 || waiting.isEmpty())
            memberOrder(anyItem(), QStringLiteral("HQ.m1"));
        else if (kind == 1)
            db().execNative("update [order items] set [supply date] = 46100 where k = ?",
                            {waiting});
        else
            db().execNative("update [order items] set cancelled = 46101 where k = ?", {waiting});
    }

    const QStringList m_items{QStringLiteral("HQ.A"), QStringLiteral("HQ.B"),
                              QStringLiteral("HQ.C")};
    std::map<QString, PoSave> m_orders;
    QString m_location;
    QRandomGenerator m_dice{142};
};

TEST_F(StoredItemStockTest, EqualsTheOrdersAndDeliveriesAfterEverySave)
{
    enum Kind
    {
        NewOrder,
        ChangeLines,
        Send,
        Receive,
        Close,
        Adjust,
        MemberWaits,
        HandOver,
        MemberCancels,
        Kinds
    };
    static const char* const kinds[] = {"a new order",    "lines changed",   "a send",
                                        "a delivery",     "an order closed", "a stock count",
                                        "a member order", "a hand-over",     "a member cancels"};
    int done[Kinds] = {};
    for (int step = 0; step < 200; ++step) {
        // Lines change and deliveries come more often than orders are sent or closed.
        static const Kind plan[] = {NewOrder, NewOrder,    ChangeLines, ChangeLines,  ChangeLines,
                                    Send,     Receive,     Receive,     Receive,      Close,
                                    Adjust,   MemberWaits, HandOver,    MemberCancels};
        const Kind kind = plan[m_dice.bounded(int(std::size(plan)))];
        const QStringList unsent = orders(false);
        const QStringList sent = orders(true);
        const QStringList& pool = kind == Receive ? sent : unsent;
        const bool needsOrder = kind == ChangeLines || kind == Send || kind == Receive;
        if (needsOrder && pool.isEmpty())
            continue;
        SCOPED_TRACE(
            QStringLiteral("step %1: %2").arg(step).arg(QLatin1String(kinds[kind])).toStdString());
        PoSave* order = needsOrder ? &m_orders[pool.at(m_dice.bounded(int(pool.size())))] : nullptr;
        switch (kind) {
        case NewOrder:
            newOrder();
            break;
        case ChangeLines:
            changeLines(*order);
            break;
        case Send:
            order->header.sentDate = QDate(2026, 3, 2);
            save(*order);
            break;
        case Receive:
            receive(*order);
            break;
        case Close: {
            const QStringList open = unsent + sent;
            if (open.isEmpty())
                continue;
            PoSave& closing = m_orders[open.at(m_dice.bounded(int(open.size())))];
            closing.header.close = true;
            save(closing);
            break;
        }
        case Adjust:
            ASSERT_TRUE(Stock::adjuststock(anyItem(), m_dice.bounded(0, 12)));
            break;
        default:
            memberItem(kind - MemberWaits);
        }
        ++done[kind];
        ASSERT_EQ(differences(), QString());
    }
    // The run took every path a few times.
    for (int kind = NewOrder; kind < Kinds; ++kind)
        EXPECT_GE(done[kind], 5) << kinds[kind];
}

// Writes no window makes, each followed by the figures of HQ.A as [itemstatus] shows them
// (avail, waiting, unsent, held) or "none" when it has no row there.
TEST_F(StoredItemStockTest, EqualsTheOrdersAfterKeysAndOwnersChange)
{
    const struct
    {
        const char* write;
        const char* shown;
    } steps[] = {
        {"insert into [purch order] (db, [order date], closed) values ('HQ', 46000, 0)", "0|0|0|0"},
        {"insert into [PO - Items] (db, k, [order], [item type], [count]) values "
         "('HQ', 'l1', 'HQ.p9', 'HQ.A', 5), ('HQ', 'l2', 'HQ.p9', 'HQ.A', 2)",
         "0|0|0|0"},
        // The order comes after its rows, its key in other letters.
        {"insert into [purch order] (db, k, closed) values ('HQ', 'hq.P9', 0)", "0|0|7|0"},
        {"update [purch order] set [order date] = 46001 where k = 'HQ.p9'", "0|7|0|0"},
        {"insert into [PO - Items] (db, k, [order], [item type], [count], [supply date]) values "
         "('HQ', 'l3', 'HQ.p9', 'hq.a', 9, 46002)",
         "9|0|0|0"},
        {"update [PO - Items] set [count] = 4 where k = 'l3'", "4|3|0|0"},
        {"update [PO - Items] set cancelled = 46003 where k = 'l1'", "4|0|0|0"},
        {"update [purch order] set k = 'HQ.p10' where k = 'HQ.p9'", "4|0|0|0"},
        {"update [PO - Items] set [order] = 'HQ.p10' where k = 'l2'", "4|2|0|0"},
        {"update [PO - Items] set cancelled = null where k = 'l1'", "4|2|0|0"},
        {"update [PO - Items] set [order] = 'HQ.p10' where k in ('l1', 'l3')", "4|3|0|0"},
        {"update [PO - Items] set [item type] = 'HQ.B' where k = 'l2'", "4|1|0|0"},
        {"delete from [purch order] where k = 'HQ.p10'", "4|0|0|0"},
        {"insert into [order] (db, k) values ('HQ', 'HQ.o9')", "4|0|0|0"},
        {"insert into [order items] (db, k, [order], [item type]) values "
         "('HQ', 'i1', 'HQ.o9', 'HQ.A'), ('HQ', 'i2', 'HQ.o9', 'HQ.A')",
         "4|0|0|2"},
        {"update [order items] set [supply date] = 46004 where k = 'i1'", "3|0|0|1"},
        {"update [order items] set cancelled = 46005 where k = 'i2'", "3|0|0|0"},
        {"update [order items] set [item type] = 'HQ.new', cancelled = null where k = 'i2'",
         "3|0|0|0"},
        // An item made after its rows, and an item's key changed.
        {"insert into [item types] (db, k, name) values ('HQ', 'HQ.new', 'New')", "3|0|0|0"},
        {"update [item types] set k = 'HQ.A2' where k = 'HQ.A'", "none"},
        {"update [item types] set k = 'HQ.A' where k = 'HQ.new'", "3|0|0|0"},
        {"update [item types] set isstock = 0 where k = 'HQ.A'", "none"},
        {"update [item types] set isstock = 1 where k = 'HQ.A'", "3|0|0|0"},
        {"delete from [item types] where k = 'HQ.A'", "none"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.write);
        db().execNative(QString::fromLatin1(step.write));
        ASSERT_EQ(differences(), QString());
        const QStringList shown = rowsOf(QStringLiteral(
            "select avail, waiting, unsent, held from itemstatus where itemk = 'HQ.A'"));
        EXPECT_EQ(shown.isEmpty() ? QStringLiteral("none") : shown.join(QLatin1Char(' ')),
                  QLatin1String(step.shown));
    }
}
