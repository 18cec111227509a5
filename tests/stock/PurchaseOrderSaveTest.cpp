// Saving a purchase order: the header and its key, the lines, sending with its ledger booking,
// deliveries by day, supplier payments and their cancelling, closing, and a save that fails
// anywhere leaving the database as it was.
#include "stock/PurchaseOrderSave.h"

#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "stock/PurchaseOrderPayments.h"
#include "stock/PurchaseOrderRead.h"
#include "tests/stock/StockSchool.h"

#include <QMap>

using Stock::PoSave;

namespace {

// Dereferences the result of fromString unchecked, so pass only text that parses as an amount.
Db::Currency poMoney(const char* text)
{
    return *Db::Currency::fromString(QString::fromLatin1(text));
}

} // namespace

// Fixture for the order tests. They build a PoSave with fresh() or sent(), add to it with
// receiving() and paying(), run saveorder, and then compare the stored rows, the record itself and
// what moved() reports from the ledger.
class PurchaseOrderSaveTest : public StockSchool
{
protected:
    void SetUp() override
    {
        StockSchool::SetUp();
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        // The clock stands at 20 March 2026, 10:00, so stamps taken from it can be compared
        // exactly. The order and delivery days used below are all earlier, which shows whether a
        // booking took its own day or today's.
        Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        // No system number is given for this account, which is why the ledger queries below show
        // it as "F".
        db().execNative("insert into accounts (db, k, name, acctype) values ('HQ', 'HQ.F', "
                        "'Bank', 1)");
        db().execNative("insert into [External Suppliers] (db, k, name, active) values "
                        "('HQ', 'HQ.S', 'Budo Supply', 1)");
        // The standard cost of 9.00 differs from the 10.00 the order pays, so a booking at the
        // wrong one of the two shows up in the sums. The apostrophe in the name would break SQL
        // that pasted it in unescaped.
        item({.k = QStringLiteral("HQ.A"), .name = QStringLiteral("Gi's best"), .buy = 9.0});
        item({.k = QStringLiteral("HQ.B"), .name = QStringLiteral("Belt"), .buy = 5.0});
        location = db().scalarNative("select k from [stock locations]").toString();
    }
    void TearDown() override
    {
        // The fixed time is set through a static call and outlives the test object, so it has to
        // be cleared here or later tests would run on it.
        Clock::clearFixed();
        StockSchool::TearDown();
    }

    // A new order of A 3 at 10.00 and B 2 at 5.00 with 5.00 shipping.
    PoSave fresh(const QVariant& sent = {})
    {
        PoSave save;
        // The key and number stay empty, which makes the first saveorder store a new order and
        // fill both in.
        save.header = {.supplier = QStringLiteral("HQ.S"),
                       .sentDate = sent,
                       .locationk = location,
                       .delivery = QStringLiteral("1 Dojo Lane"),
                       .user = QStringLiteral("HQ.staff")};
        // The lines come to 3 × 10 + 2 × 5 = 40.00. With the 5.00 shipping the supplier is owed
        // 45.00, the figure the ledger and payment tests count from.
        save.lines = {{.itemKey = QStringLiteral("HQ.A"),
                       .name = QStringLiteral("Gi's best"),
                       .qty = 3,
                       .cost = poMoney("10")},
                      {.itemKey = QStringLiteral("HQ.B"),
                       .name = QStringLiteral("Belt"),
                       .qty = 2,
                       .cost = poMoney("5")}};
        save.shipping = poMoney("5");
        return save;
    }
    // The order as the window holds it after a save: stored, the outstanding lines to receive.
    PoSave sent()
    {
        PoSave save = fresh(d0);
        Stock::saveorder(save);
        // Set by hand so that the following saves start from an order that has already gone out.
        save.header.wasSent = true;
        // Moves the mark past the rows booked by sending, so the first moved() of a test reports
        // only what the test did itself.
        ledgerMark = lastLedgerId();
        return save;
    }
    // Adds one delivery row: count is what arrives now, outstanding what was still to come before
    // it. The item key doubles as the name, hence "HQ.A|HQ.A" in the stored rows. The day belongs
    // to the whole save, so calls made before the same saveorder must agree on it; the last one
    // wins.
    static void receiving(PoSave& save, const QString& item, qint64 count, qint64 outstanding,
                          const QDate& day)
    {
        save.receipts.append({.itemKey = item,
                              .name = item,
                              .count = count,
                              .qty = outstanding,
                              .cost = poMoney("10")});
        save.receiveDate = day;
    }
    // Adds a payment without a key, which marks it as not yet stored. Several may be added before
    // one save.
    static void paying(PoSave& save, const char* amount)
    {
        save.payments.append({.payer = QStringLiteral("HQ.staff"),
                              .date = QDate(2026, 3, 20),
                              .amount = poMoney(amount),
                              .account = QStringLiteral("HQ.F")});
    }

    // An empty ledger gives 0 instead of null, so the result can serve as a mark that lies before
    // the first row.
    qint64 lastLedgerId()
    {
        return db().scalarNative("select ifnull(max(id), 0) from ledger").toLongLong();
    }
    // Each account's sum over the ledger rows since the mark: "F" for the bank, else the
    // system account's number.
    QMap<QString, QString> moved()
    {
        QMap<QString, Db::Currency> sums;
        const auto rows = db().openNative(
            "select ifnull(a.system, 'F') as who, l.amt from ledger l join accounts a on a.k = "
            "l.account where l.id > ?",
            {ledgerMark});
        for (; !rows->eof(); rows->moveNext())
            sums[rows->text(QStringLiteral("who"))] += rows->currencyValue(QStringLiteral("amt"));
        // Reading also advances the mark, so each call reports only the rows since the previous
        // one. A second call straight after returns an empty map.
        ledgerMark = lastLedgerId();
        QMap<QString, QString> shown;
        // An account whose rows cancel out is left out, so a test that expects a map also asserts
        // that no other account changed on balance.
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            if (!it.value().isZero())
                shown[it.key()] = it.value().toString();
        return shown;
    }
    // Lists the rows of an order as "item|name|count|price|day". Order lines have no supply date
    // and end in a bare "|"; the tests expect them ahead of the deliveries, which follow by day
    // and then by item.
    QStringList stored(const QString& order)
    {
        const auto rows = db().openNative(
            "select [item type], description, [count], buy, [supply date] from [PO - Items] "
            "where [order] = ? order by [supply date], [item type]",
            {order});
        QStringList lines;
        for (; !rows->eof(); rows->moveNext())
            lines << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(rows->text(QStringLiteral("item type")),
                              rows->text(QStringLiteral("description")),
                              rows->text(QStringLiteral("count")),
                              rows->currencyValue(QStringLiteral("buy")).toString(),
                              rows->isNull(QStringLiteral("supply date"))
                                  ? QString()
                                  : rows->dateValue(QStringLiteral("supply date"))
                                        .date()
                                        .toString(Qt::ISODate));
        return lines;
    }

    // Key of a stock location that the base fixture's data must already contain.
    QString location;
    // Highest ledger id already accounted for; moved() looks only at rows above it.
    qint64 ledgerMark = 0;
    // The day orders are sent; the two days after it are delivery days.
    const QDate d0{2026, 3, 2};
    const QDate d1{2026, 3, 10};
    const QDate d2{2026, 3, 12};
};

TEST_F(PurchaseOrderSaveTest, ANewOrderGetsItsKeyNumberAndLinesAndBooksNothing)
{
    PoSave save = fresh();
    Stock::saveorder(save);

    const qint64 id =
        db().scalarNative("select id from [purch order] where k = ?", {save.header.key})
            .toLongLong();
    // The key is built from the row's id, so it is known only once the row is inserted. For id 12
    // it is "c.HQ.12", and the number is the same without dots and in capitals, "CHQ12".
    EXPECT_EQ(save.header.key, QStringLiteral("c.HQ.%1").arg(id));
    EXPECT_EQ(save.header.number, QStringLiteral("CHQ%1").arg(id));
    EXPECT_EQ(stored(save.header.key),
              (QStringList{"HQ.A|Gi's best|3|10.00|", "HQ.B|Belt|2|5.00|"}));
    // The save writes the new line keys back into the record, so that a later save can find the
    // rows again.
    EXPECT_FALSE(save.lines.at(0).key.isEmpty());
    EXPECT_FALSE(save.becameSent);
    EXPECT_TRUE(
        db().scalarNative("select [order date] from [purch order] where k = ?", {save.header.key})
            .isNull());
    // The amount is joined to text inside the query, which shows it as 5.0 and not in the 5.00
    // form that Currency prints.
    EXPECT_EQ(db().scalarNative("select PO || '|' || [membership number] || '|' || shipping || "
                                "'|' || delivery from [purch order] where k = ?",
                                {save.header.key})
                  .toString(),
              QStringLiteral("CHQ%1|HQ.staff|5.0|1 Dojo Lane").arg(id));
    // Zero means the ledger has no rows at all: an order without a sent date books nothing.
    EXPECT_EQ(lastLedgerId(), 0);
    EXPECT_EQ(Stock::ponumber(QStringLiteral("c.ab.17")), QStringLiteral("CAB17"));

    // A typed number is kept; a removed line is deleted, a changed one written again.
    save.header.number = QStringLiteral("Spring gear");
    // The record now carries its key, so this save changes the stored order instead of adding
    // another.
    save.lines[0].qty = 4;
    save.lines[1].removed = true;
    Stock::saveorder(save);
    EXPECT_EQ(stored(save.header.key), QStringList{"HQ.A|Gi's best|4|10.00|"});
    // The removed line leaves the record as well as the table, so positions in save.lines shift
    // after a save.
    EXPECT_EQ(save.lines.size(), 1);
    EXPECT_EQ(
        db().scalarNative("select PO from [purch order] where k = ?", {save.header.key}).toString(),
        QStringLiteral("Spring gear"));
}

// A sent date alone is not enough. When the save ends with no line left, the order date stays
// null, becameSent stays false and nothing is booked.
TEST_F(PurchaseOrderSaveTest, ASentDateWithoutALiveItemLineLeavesTheOrderUnsent)
{
    PoSave save = fresh(d0);
    save.lines[0].removed = true;
    save.lines[1].removed = true;
    Stock::saveorder(save);

    EXPECT_FALSE(save.becameSent);
    EXPECT_TRUE(stored(save.header.key).isEmpty());
    EXPECT_TRUE(
        db().scalarNative("select [order date] from [purch order] where k = ?", {save.header.key})
            .isNull());
    EXPECT_EQ(lastLedgerId(), 0);
}

TEST_F(PurchaseOrderSaveTest, SendingBooksTheOrderAndItsStandardCostOnTheSentDate)
{
    PoSave save = fresh(d0);
    Stock::saveorder(save);
    ASSERT_TRUE(save.becameSent);

    // Sorted by id, so the order in which the entries are written is part of what is checked.
    const auto rows = db().openNative(
        "select ifnull(a.system, 'F') as who, l.amt, l.srctype, l.src, l.stamp, l.description "
        "from ledger l join accounts a on a.k = l.account order by l.id");
    QStringList booked;
    for (; !rows->eof(); rows->moveNext()) {
        EXPECT_EQ(rows->value(QStringLiteral("srctype")).toInt(), 2);
        EXPECT_EQ(rows->text(QStringLiteral("src")), save.header.key);
        // Stamped with the day the order was sent, although the clock stands at 20 March.
        EXPECT_EQ(rows->dateValue(QStringLiteral("stamp")).date(), d0);
        booked << rows->text(QStringLiteral("who")) + QLatin1Char(' ') +
                      rows->currencyValue(QStringLiteral("amt")).toString();
    }
    // 45.00 owed at the order's prices; stock on order at standard cost 3 × 9 + 2 × 5 = 37.
    EXPECT_EQ(booked, (QStringList{"5 -45.00", "7 45.00", "8 8.00", "7 -8.00"}));
    // Only two of the four rows carry this text, so the cost difference is booked under another
    // description.
    EXPECT_EQ(db().scalarNative("select count(*) from ledger where description = 'New Purchase "
                                "Order'")
                  .toInt(),
              2);
}

TEST_F(PurchaseOrderSaveTest, DeliveriesAreBookedPerDayAndAddUpOnTheirDay)
{
    PoSave save = sent();

    receiving(save, QStringLiteral("HQ.A"), 2, 3, d1);
    Stock::saveorder(save);
    // Goods move at standard cost, 2 × 9.00 = 18.00, not at the 10.00 on the delivery row.
    EXPECT_EQ(moved(), (QMap<QString, QString>{{"2", "18.00"}, {"7", "-18.00"}}));
    ASSERT_EQ(save.receipts.size(), 1);
    EXPECT_EQ(save.receipts.at(0).mark, PoSave::kFirstDeliveryMark);
    EXPECT_EQ(save.deliveryDays, QList<QDate>{d1});
    // The save also brings the order line's received count up to date.
    EXPECT_EQ(save.lines.at(0).received, 2);

    // One more than is outstanding: the surplus is booked apart.
    receiving(save, QStringLiteral("HQ.A"), 2, 1, d2);
    Stock::saveorder(save);
    // Of the two pieces only one was still on order, so 9.00 leaves account 7 and the surplus 9.00
    // is set against account 6. Stock in account 2 still rises by the full 18.00.
    EXPECT_EQ(moved(), (QMap<QString, QString>{{"2", "18.00"}, {"6", "-9.00"}, {"7", "-9.00"}}));

    // Another delivery on the first day adds to that day's row; a row left at 0 records nothing.
    receiving(save, QStringLiteral("HQ.A"), 1, 0, d1);
    receiving(save, QStringLiteral("HQ.B"), 0, 2, d1);
    Stock::saveorder(save);
    // The first day now holds 2 + 1 = 3 pieces in a single row, and the HQ.B row with count 0 has
    // left no trace.
    EXPECT_EQ(stored(save.header.key),
              (QStringList{"HQ.A|Gi's best|3|10.00|", "HQ.B|Belt|2|5.00|",
                           "HQ.A|HQ.A|3|10.00|2026-03-10", "HQ.A|HQ.A|2|10.00|2026-03-12"}));
    // The record is merged in the same way: one row per item and day remains, not the four that
    // were added.
    EXPECT_EQ(save.receipts.size(), 2);

    // A day before the others: its tab comes first and every row keeps its own day.
    receiving(save, QStringLiteral("HQ.B"), 1, 2, d0);
    Stock::saveorder(save);
    EXPECT_EQ(save.deliveryDays, (QList<QDate>{d0, d1, d2}));
    QMap<int, QString> days;
    for (const auto& row : std::as_const(save.receipts))
        days[row.mark] += row.itemKey;
    // Marks follow the position of the day in deliveryDays. Putting 2 March in front therefore
    // moves the rows of 10 and 12 March up by one, to 4 and 5. Keys sharing a mark would be run
    // together, so a row on the wrong day shows here.
    EXPECT_EQ(days, (QMap<int, QString>{{3, "HQ.B"}, {4, "HQ.A"}, {5, "HQ.A"}}));
}

// Of the 45.00 owed, payments first settle account 5 and only the excess goes to account 8. After
// 30.00 there is 15.00 left, so a further 20.00 splits into 15.00 and 5.00. Paid in one save, the
// two amounts must split the same way in total.
TEST_F(PurchaseOrderSaveTest, PaymentsAreBookedAgainstWhatWasPaidBeforeThem)
{
    const struct
    {
        const char* name;
        QList<QList<const char*>> saves; // the new payments of each save
        // What each save is expected to book, matched to saves by position, so both lists need the
        // same length.
        QList<QMap<QString, QString>> moves;
    } cases[] = {
        {"30 then 20",
         {{"30"}, {"20"}},
         {{{"F", "-30.00"}, {"5", "30.00"}}, {{"F", "-20.00"}, {"5", "15.00"}, {"8", "5.00"}}}},
        {"30 and 20 at once", {{"30", "20"}}, {{{"F", "-50.00"}, {"5", "45.00"}, {"8", "5.00"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case pays a new order of its own, and sent() resets the mark, so nothing carries
        // over from the case before.
        PoSave save = sent();
        for (qsizetype s = 0; s < c.saves.size(); ++s) {
            for (const char* amount : c.saves.at(s))
                paying(save, amount);
            Stock::saveorder(save);
            EXPECT_EQ(moved(), c.moves.at(s));
        }
    }
}

TEST_F(PurchaseOrderSaveTest, CancellingAPaymentStampsItsLinkAndBooksItBack)
{
    PoSave save = sent();
    paying(save, "30");
    paying(save, "20");
    Stock::saveorder(save);
    // Called only to advance the mark past the two payments; the result is not needed.
    moved();
    ASSERT_EQ(save.payments.size(), 2);
    // Copied first, because the save drops the cancelled payment from the record.
    const QString cancelled = save.payments.at(0).key;

    save.payments[0].removed = true;
    Stock::saveorder(save);
    // 5.00 overpaid comes back first, the other 25.00 makes the supplier owed again.
    EXPECT_EQ(moved(), (QMap<QString, QString>{{"F", "30.00"}, {"5", "-25.00"}, {"8", "-5.00"}}));
    EXPECT_EQ(save.payments.size(), 1);
    // The payment row itself is kept; the cancelling is recorded on its link, checked next.
    EXPECT_EQ(db().scalarNative("select count(*) from payments where k = ?", {cancelled}).toInt(),
              1);
    // An exact comparison works only because the clock is fixed.
    EXPECT_EQ(
        db().scalarNative("select refunded from [payment link] where payment = ?", {cancelled})
            .toDouble(),
        Db::toSerial(Clock::now()));
}

TEST_F(PurchaseOrderSaveTest, ClosingValuesWhatNeverCameAndAnUnsentOrderBooksNothing)
{
    PoSave save = sent();
    receiving(save, QStringLiteral("HQ.A"), 3, 3, d1);
    save.header.close = true;
    Stock::saveorder(save);
    EXPECT_TRUE(save.closed);
    // Account 7 held 37.00 after sending. The delivery of three HQ.A takes off 27.00, and closing
    // must clear the remaining 10.00 for the two HQ.B that never came.
    EXPECT_EQ(db().scalarNative("select sum(l.amt) from ledger l join accounts a on a.k = "
                                "l.account where a.system = 7 and l.src = ?",
                                {save.header.key})
                  .toDouble(),
              0.0);

    PoSave unsent = fresh();
    unsent.header.close = true;
    // Taken after the first order's bookings, so any row added by closing the unsent order would
    // raise the id.
    const qint64 before = lastLedgerId();
    Stock::saveorder(unsent);
    EXPECT_EQ(lastLedgerId(), before);
    EXPECT_EQ(db().scalarNative("select closed from [purch order] where k = ?", {unsent.header.key})
                  .toInt(),
              1);
}

// Repeats the same save with a failure placed one statement later each time, until a run gets
// through. After every failure both the tables and the caller's record must be unchanged.
TEST_F(PurchaseOrderSaveTest, AFailureAnywhereLeavesTheDatabaseAndTheRecordsAsTheyWere)
{
    // Takes every column of the five tables in id order, so a row that was added, lost or altered
    // makes the lists differ.
    const auto everything = [this] {
        QStringList rows;
        for (const char* table :
             {"purch order", "PO - Items", "payments", "payment link", "ledger"})
            rows << rowsOf(
                QStringLiteral("select * from [%1] order by id").arg(QString::fromLatin1(table)));
        return rows;
    };
    PoSave base = sent();
    paying(base, "30");
    Stock::saveorder(base);
    // From here the changes exist only in memory: a cancelled payment, a new one, a delivery and
    // closing. Together they take one save through all these steps.
    base.payments[0].removed = true;
    paying(base, "10");
    receiving(base, QStringLiteral("HQ.A"), 2, 3, d1);
    base.header.close = true;
    const QStringList before = everything();

    int failing = 1;
    for (; failing < 200; ++failing) {
        SCOPED_TRACE(failing);
        // A fresh copy for each try, since saveorder changes the record it is given.
        PoSave attempt = base;
        db().failStatement(failing);
        try {
            Stock::saveorder(attempt);
        } catch (const talvora::Error&) {
            // Has to come before everything(), which runs statements of its own that must not hit
            // the planted failure.
            db().clearFailure();
            EXPECT_EQ(everything(), before);
            // The cancelled payment is still listed and the new one has no key yet, so the same
            // record can be saved again.
            EXPECT_EQ(attempt.payments.size(), 2);
            EXPECT_TRUE(attempt.payments.at(1).key.isEmpty());
            EXPECT_EQ(attempt.receipts.size(), 1);
            continue;
        }
        db().clearFailure();
        // The first run without an error ends the loop, leaving in failing one more than the
        // number of failures seen.
        break;
    }
    // Every step failed once before the save went through.
    EXPECT_GT(failing, 10);
    // Reaching 200 would mean the loop ran out before any save got through.
    EXPECT_LT(failing, 200);
}

TEST_F(PurchaseOrderSaveTest, ASavedOrderReadsBackWholeAndAMissingOneIsRefused)
{
    PoSave save = sent();
    paying(save, "30");
    receiving(save, QStringLiteral("HQ.A"), 2, 3, d1);
    Stock::saveorder(save);

    const Stock::PoStored stored = Stock::readorder(save.header.key);
    EXPECT_EQ(stored.supplier, QStringLiteral("HQ.S"));
    EXPECT_EQ(stored.sentDate, d0);
    EXPECT_FALSE(stored.closed);
    EXPECT_EQ(stored.number, save.header.number);
    EXPECT_EQ(stored.delivery.toString(), QStringLiteral("1 Dojo Lane"));
    EXPECT_TRUE(stored.notes.isNull());
    EXPECT_EQ(stored.shipping.toString(), QStringLiteral("5.00"));
    EXPECT_EQ(stored.lines->recordCount(), 2);
    EXPECT_EQ(stored.deliveries->recordCount(), 1);
    EXPECT_EQ(stored.payments->recordCount(), 1);
    EXPECT_EQ(stored.payments->currencyValue(QStringLiteral("Sumofamount")).toString(),
              QStringLiteral("30.00"));

    try {
        // Must throw; if it returns, the next line reports the failure, as the catch block alone
        // would let the test pass.
        Stock::readorder(QStringLiteral("c.HQ.999"));
        ADD_FAILURE() << "a missing order was read";
    } catch (const talvora::Error& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("This purchase order is no longer stored: it was deleted "
                                 "elsewhere."));
    }
}

TEST_F(PurchaseOrderSaveTest, DroppedItemsAreReadAtOnceInTheirOrderAndOnlyLiveStockItems)
{
    // Not a stock item, so it must be missing from the result, just like the unknown key HQ.none.
    item({.k = QStringLiteral("HQ.fee"), .name = QStringLiteral("Grading"), .isstock = false});
    const QList<Stock::PoItem> items =
        Stock::readpoitems({QStringLiteral("HQ.B"), QStringLiteral("HQ.fee"),
                            QStringLiteral("HQ.none"), QStringLiteral("hq.a")});
    QStringList read;
    for (const Stock::PoItem& item : items)
        read << item.key + u'|' + item.name + u'|' + item.defaultBuy.toString() + u'|' +
                    item.avail.toString();
    // The result follows the order of the request. Keys match regardless of case, and the item
    // comes back under the spelling that was asked for, "hq.a".
    EXPECT_EQ(read, (QStringList{"HQ.B|Belt|5.00|0", "hq.a|Gi's best|9.00|0"}));
}

TEST_F(PurchaseOrderSaveTest, ThePaymentsListCancelsStoredPaymentsAndWaitsForCompleteNewOnes)
{
    PoSave save = sent();
    paying(save, "30");
    Stock::saveorder(save);
    // Gives the payer a name; payername returns a placeholder for a key without a member, as the
    // last check shows.
    member(QStringLiteral("HQ.staff"), QStringLiteral("Kim"), QStringLiteral("Lee"));

    Grid list;
    Stock::PoPayments::fill(list, *Stock::readorder(save.header.key).payments);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_TRUE(Stock::PoPayments::isStored(list, 0));
    EXPECT_TRUE(Stock::PoPayments::complete(list));

    Stock::PoPayments::add(list, QStringLiteral("HQ.staff"),
                           Stock::payername(QStringLiteral("HQ.staff")), {});
    EXPECT_EQ(list.text(1, QStringLiteral("paid by")), QStringLiteral("Kim Lee"));
    // A new row starts with the current day, here the one the clock is fixed to.
    EXPECT_EQ(list.value(1, QStringLiteral("date")).toDate(), QDate(2026, 3, 20));
    EXPECT_FALSE(Stock::PoPayments::complete(list)) << "no amount and no account yet";
    list.setValue(1, QStringLiteral("payment"), QStringLiteral("12.50"));
    // Needed after the cell is set, to take the typed text over as the row's amount.
    Stock::PoPayments::amountTyped(list, 1);
    list.setValue(1, QStringLiteral("account"), QStringLiteral("HQ.F"));
    EXPECT_TRUE(Stock::PoPayments::complete(list));
    // Stored and new rows both count: 30.00 + 12.50.
    EXPECT_EQ(Stock::PoPayments::paid(list).toString(), QStringLiteral("42.50"));

    // Removing both: the new one goes, the stored one waits to be cancelled by the save.
    list.setRowSelected(0, true);
    list.setRowSelected(1, true);
    EXPECT_TRUE(Stock::PoPayments::removeSelected(list));
    ASSERT_EQ(list.rowCount(), 1);
    // The stored payment is still in the list but no longer counts as paid.
    EXPECT_EQ(Stock::PoPayments::paid(list).toString(), QStringLiteral("0.00"));
    const QList<Stock::PoPayment> records = Stock::PoPayments::records(list);
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records.at(0).removed);
    // The amount as stored stays on the record after the removal.
    EXPECT_EQ(records.at(0).oldAmount.toString(), QStringLiteral("30.00"));
    EXPECT_EQ(Stock::payername(QStringLiteral("HQ.nobody")), QStringLiteral("? Unknown User"));
}

TEST_F(PurchaseOrderSaveTest, WhatIsOwedCountsThePaymentBeingTypedAtItsTypedAmount)
{
    Grid list;
    // Both rows are complete apart from the amount, so the second one counts nothing until a value
    // is typed.
    Stock::PoPayments::add(list, QStringLiteral("HQ.staff"), QStringLiteral("Kim Lee"),
                           QStringLiteral("HQ.F"));
    Stock::PoPayments::add(list, QStringLiteral("HQ.staff"), QStringLiteral("Kim Lee"),
                           QStringLiteral("HQ.F"));
    list.setValue(0, QStringLiteral("payment"), QStringLiteral("12.50"));
    Stock::PoPayments::amountTyped(list, 0);
    // Raw values carry four decimals, so 400000 is 40.00 and 100000 below is 10.00.
    const Db::Currency total = Db::Currency::fromRaw(400000); // 40.00
    EXPECT_EQ(Stock::PoPayments::owing(total, list).toString(), QStringLiteral("27.50"));
    // The typed amount counts on top of the other row: 40.00 - 12.50 - 10.00 = 17.50.
    EXPECT_EQ(Stock::PoPayments::owing(total, list, 1, Db::Currency::fromRaw(100000)).toString(),
              QStringLiteral("17.50"))
        << "the second row counted at the 10.00 being typed";
    EXPECT_EQ(Stock::PoPayments::owing(total, list, 0, Db::Currency::fromRaw(400000)).toString(),
              QStringLiteral("0.00"))
        << "the first row counted at 40.00 instead of its 12.50";
    EXPECT_EQ(Stock::PoPayments::owing(total, list, 5, Db::Currency::fromRaw(400000)).toString(),
              QStringLiteral("27.50"))
        << "a row that is not there counts nothing";
}

TEST_F(PurchaseOrderSaveTest, ANewOrderGoesToItsLocationsAddressElseWhereTheUserLastHadOneSent)
{
    // Without an address on the location, only the user's earlier orders can supply one, and at
    // this point there are none.
    db().execNative("update [stock locations] set Shipping = null where k = ?", {location});
    EXPECT_EQ(Stock::newOrderDelivery(QStringLiteral("HQ.staff"), location), QString());
    PoSave save = fresh();
    Stock::saveorder(save);
    // The order just saved has no sent date, yet its delivery address is already used.
    EXPECT_EQ(Stock::newOrderDelivery(QStringLiteral("HQ.staff"), location),
              QStringLiteral("1 Dojo Lane"));
    EXPECT_EQ(Stock::newOrderDelivery(QStringLiteral("HQ.staff"), QString()),
              QStringLiteral("1 Dojo Lane"));
    // Earlier orders count only for the user who made them.
    EXPECT_EQ(Stock::newOrderDelivery(QStringLiteral("HQ.other"), location), QString());
    db().execNative("update [stock locations] set Shipping = '9 Store Road' where k = ?",
                    {location});
    // The location's own address wins over the one from the earlier order.
    EXPECT_EQ(Stock::newOrderDelivery(QStringLiteral("HQ.staff"), location),
              QStringLiteral("9 Store Road"));
    db().execNative("update [stock locations] set Shipping = '  ' where k = ?", {location});
    EXPECT_EQ(Stock::newOrderDelivery(QStringLiteral("HQ.staff"), location),
              QStringLiteral("1 Dojo Lane"))
        << "a blank address is none";
}
