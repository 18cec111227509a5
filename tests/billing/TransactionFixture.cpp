/*
 * Seeds the tax rate and item types, then wraps the real save so that a test can sell, take back
 * and reread items in a few calls. Lines from newLine or savedLine go through moneyFor, which
 * totals their Pay amounts, and then through save, which writes them to the database. The
 * remaining helpers turn tables and lines into text or sums to compare before and after. All of
 * this hangs on m_payer: it names the member on lines, credit and payments, so a test that
 * switches payer must set it before building them.
 */
#include "tests/billing/TransactionFixture.h"

#include "billing/PaymentTotals.h"
#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "core/RecordingDialogs.h"
#include "core/RoutinesUser.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

using Billing::BillLine;
using Db::Currency;

void TransactionFixture::SetUp()
{
    LedgerTest::SetUp();
    Routines::setUser(QStringLiteral("HQ.staff"));
    // Prices include this tax: an 11.00 item splits into 10.00 of sale and 1.00 of tax, which is
    // why the tests use multiples of 11.
    addRate(QStringLiteral("HQ.r1"), QStringLiteral("G1"), QStringLiteral("GST"), 0.1);
    addItem(QStringLiteral("HQ.fee"), QStringLiteral("G1"), true);
    addItem(QStringLiteral("HQ.gi"), QStringLiteral("G1"), true, 4.0);
    // Has to come after addItem, since the update would match no row before it.
    db().execute(QStringLiteral("update [item types] set isstock=1 where k='HQ.gi'"));
    addItem(QStringLiteral("HQ.plain"), QString(), false);
}

// Nothing is paid yet, so owing starts at the full price whatever pay is. A tick of true or false
// also makes the item physical; without one it is neither ticked nor physical.
BillLine TransactionFixture::newLine(const char* type, const char* price, const char* pay,
                                     std::optional<bool> supplyTick)
{
    BillLine line;
    line.type = QString::fromLatin1(type);
    line.price = money(price);
    line.pay = money(pay);
    line.owing = line.price;
    line.memberk = m_payer;
    line.supplyTick = supplyTick;
    line.physical = supplyTick.has_value();
    line.taxes = std::make_unique<Billing::cTax>();
    line.taxes->setItemk(line.type);
    return line;
}

// The save fills in the key of the line, which is then used to read the item back. A failed save
// is recorded without ending the test, and the caller gets an empty line.
BillLine TransactionFixture::sell(const char* type, const char* price, const char* pay,
                                  const char* received, const char* retained,
                                  std::optional<bool> supplyTick)
{
    std::vector<BillLine> sale;
    sale.push_back(newLine(type, price, pay, supplyTick));
    const bool saved = save(moneyFor(sale, received, retained), sale).saved;
    EXPECT_TRUE(saved);
    return saved ? savedLine(sale.front().k) : BillLine();
}

// Pay becomes the negative of what was paid: 11.00 paid gives -11.00, and an unpaid line gives 0.
BillLine TransactionFixture::takenBack(BillLine line, BillLine::Mark mark)
{
    line.mark = mark;
    line.pay = -line.paid;
    return line;
}

BillLine TransactionFixture::savedLine(const QString& k, const char* pay)
{
    const auto row =
        db().openRecordset(QStringLiteral("select * from [order items] where k=?"), {k});
    BillLine line;
    line.k = k;
    line.type = row->text(QStringLiteral("item type"));
    line.price = row->currencyValue(QStringLiteral("buy"));
    line.shownPrice = line.price;
    line.memberk = m_payer;
    // An item without a supply date gets an unticked box; one already handed over gets its date
    // and no box.
    if (row->isNull(QStringLiteral("supply date")))
        line.supplyTick = false;
    else
        line.supplied = row->dateValue(QStringLiteral("supply date")).date();
    line.physical = line.type == QLatin1String("HQ.gi");
    // Read as a line marked for cancellation, so that a cancelled item is read as well.
    std::vector<BillLine> marked{line};
    marked.front().mark = BillLine::Mark::Cancel;
    // Works on a copy, so the Cancel mark stays out of the returned line and only paid and owing
    // are taken over.
    Billing::reverify(marked, false, {}, Billing::MarkedCancelled::Keep);
    line.paid = marked.front().paid;
    line.owing = marked.front().owing;
    line.pay = money(pay);
    if (!row->isNull(QStringLiteral("taxdetail"))) {
        line.taxes = std::make_unique<Billing::cTax>();
        // The last argument is the unpaid part of the price: 11.00 with 5.50 paid passes 5.50.
        line.taxes->oldorder(row->text(QStringLiteral("taxdetail")), line.price,
                             line.price - line.paid);
    }
    return line;
}

// Refunds count as negative Pay and so raise the change: nothing received, 3.00 credit and a line
// of -11.00 give 0 + 3 + 11 - 0 = 14.00.
Billing::TransactionMoney TransactionFixture::moneyFor(const std::vector<BillLine>& lines,
                                                       const char* received, const char* retained,
                                                       bool forMember)
{
    Billing::TransactionMoney m;
    m.payerk = forMember ? m_payer : QString();
    m.forMember = forMember;
    m.date = day();
    m.received = money(received);
    m.retained = money(retained);
    m.creditavailable = forMember ? Billing::creditof(m_payer) : Currency();
    for (const BillLine& line : lines)
        m.allocated += line.pay;
    // Rounding hides fractions of a cent: a shortfall of 0.004 becomes a change of 0.
    m.change = (m.received + m.creditavailable - m.allocated - m.retained).roundCents();
    return m;
}

Billing::SaveResult TransactionFixture::save(const Billing::TransactionMoney& money,
                                             std::vector<BillLine>& lines)
{
    // An answer is queued only when there is change to confirm; a test that wants to decline it
    // must call savetransaction itself.
    if (money.change > Currency())
        dialogs().answer(Dialogs::Ok);
    return Billing::savetransaction(money, lines);
}

// Inserts the row directly, bypassing the save, so it raises the payer's credit without any ledger
// row being written here.
void TransactionFixture::addPayment(const QString& k, const char* amount, const QDate& stamp,
                                    const QString& member)
{
    db().execute(
        QStringLiteral("insert into payments (db, k, [membership number], amount, stamp) "
                       "values ('HQ', ?, ?, ?, ?)"),
        {k, member.isEmpty() ? m_payer : member, QVariant::fromValue(money(amount)), stamp});
}

QStringList TransactionFixture::links()
{
    QStringList rows;
    const auto rs = db().openRecordset(
        QStringLiteral("select payment, [order], amount from [payment link] order by id"));
    for (; !rs->eof(); rs->moveNext()) {
        rows << rs->text(QStringLiteral("payment")) + QLatin1Char(' ') +
                    rs->text(QStringLiteral("order")) + QLatin1Char(' ') +
                    rs->currencyValue(QStringLiteral("amount")).toString(2);
    }
    return rows;
}

QStringList TransactionFixture::everything()
{
    // The table name leads each row and rows come in id order, so two calls compare equal only if
    // nothing was added, removed or altered.
    QStringList rows;
    for (const char* table : {"[order]", "[order items]", "payments", "[payment link]", "ledger",
                              "[purch order]", "[PO - Items]"}) {
        const auto rs = db().openNative(
            QStringLiteral("select * from %1 order by id").arg(QString::fromLatin1(table)));
        for (; !rs->eof(); rs->moveNext()) {
            QStringList fields{QString::fromLatin1(table)};
            for (int i = 0; i < rs->fieldCount(); ++i)
                fields << rs->value(i).toString();
            rows << fields.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The text lands straight after "from", so callers may add a where clause or a join to the table
// name.
int TransactionFixture::count(const QString& table)
{
    return int(
        db().scalarNative(QStringLiteral("select count(*) from %1").arg(table)).toLongLong());
}

// The id itself is excluded, so pass lastLedgerId() taken before the step under test, or 0 for the
// whole ledger.
Currency TransactionFixture::postedSince(qint64 id)
{
    const auto rs = db().openNative(QStringLiteral("select amt from ledger where id > ?"), {id});
    Currency total;
    for (; !rs->eof(); rs->moveNext())
        total += rs->currencyValue(QStringLiteral("amt"));
    return total;
}

qint64 TransactionFixture::lastLedgerId()
{
    // An empty ledger gives 0, which postedSince takes as "from the start".
    return db()
        .scalarNative(QStringLiteral("select coalesce(max(id), 0) from ledger"))
        .toLongLong();
}

QStringList TransactionFixture::describe(const std::vector<BillLine>& lines)
{
    QStringList texts;
    for (const BillLine& l : lines) {
        // A missing tick box shows as "-", apart from an unticked 0, and missing taxes show as
        // "none", so a save that added or dropped either would be noticed.
        texts << QStringList{l.k,
                             l.supplyTick ? QString::number(*l.supplyTick) : QStringLiteral("-"),
                             l.supplied.toString(Qt::ISODate),
                             QString::number(int(l.mark)),
                             QString::number(l.reprice),
                             l.price.toString(2),
                             l.pay.toString(2),
                             l.paid.toString(2),
                             l.owing.toString(2),
                             l.taxes ? l.taxes->taxString() : QStringLiteral("none"),
                             l.taxes ? l.taxes->linepaid().toString(2) : QString()}
                     .join(QLatin1Char(' '));
    }
    return texts;
}
