/*
 * Spreads the money at hand over the bill lines and derives the totals, their labels and the
 * decision to save. recalc is the centre: it rewrites the rows and stores allocated, owing and
 * change, which the label methods turn into text and which a caller passes on in OkInputs for
 * checkok. It also remembers what it handed out, so each run moves only the difference since the
 * last one. creditof supplies a member's credit from the database.
 */
#include "billing/PaymentTotals.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"

#include <QVariantList>
#include <algorithm>

namespace Billing {

using Db::Currency;

namespace {

bool takesNoMoney(const BillMoney& row)
{
    return row.supplied == QLatin1String("Cancel") || row.supplied == QLatin1String("Return");
}

QString moneyText(Currency value)
{
    return Db::jetFormat(QVariant::fromValue(value), QStringLiteral("Currency")).toString();
}

// Clears the running mark however the run ends.
class RunningMark
{
public:
    explicit RunningMark(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunningMark() { m_flag = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    bool& m_flag;
};

} // namespace

// With lines of 50 and 30 and 60 received, the first run pays 50 and 10. If the amount then drops
// to 45, free is 45 - 60 = -15, and going up from the bottom the run takes 10 from the second line
// and 5 from the first.
bool PaymentTotals::recalc(std::vector<BillMoney>& rows, Currency creditAvailable,
                           const ReadAmounts& read)
{
    if (m_running)
        return false;
    // Should read throw, the mark is still cleared; left set, it would make each later recalc
    // return false.
    const RunningMark mark(m_running);

    TypedAmounts typed = read();
    Currency free = (typed.received + creditAvailable - m_handedOut - typed.retained).roundCents();
    // A negative Pay is a refund and adds to the money at hand. With a refund of 20 and nothing
    // received, the first run hands out 20; the next finds 0 - 20 + 20 = 0 and moves nothing.
    for (const BillMoney& row : rows)
        if (row.pay < Currency())
            free -= row.pay;

    Currency allocated;
    Currency handedOut;
    Currency owingTotal;
    // Settled once before the loop, because free shrinks on the way and the direction must not
    // change in mid-run.
    const bool handingOut = free > Currency();
    const auto visit = [&](BillMoney& row) {
        row.owing = row.price - row.paid;
        owingTotal += row.owing;
        if (handingOut) {
            const Currency unpaid = row.owing - row.pay;
            if (unpaid > Currency() && free > Currency() && !takesNoMoney(row)) {
                const Currency t = std::min(unpaid, free);
                // A locked line keeps its Pay, yet its unpaid part is still taken out of free, so
                // that money does not pass to the lines below.
                free -= t;
                if (!row.locked)
                    row.pay += t;
            }
        } else if (row.pay > Currency() && free < Currency() && !takesNoMoney(row) && !row.locked) {
            const Currency t = std::min(row.pay, -free);
            free += t;
            row.pay -= t;
        }
        allocated += row.pay;
        if (row.pay > Currency())
            handedOut += row.pay;
    };
    if (handingOut)
        std::for_each(rows.begin(), rows.end(), visit);
    else
        std::for_each(rows.rbegin(), rows.rend(), visit);

    // Stored before the second read, so that a callback asking for allocated() gets the new
    // figure. The change is then worked out from what the boxes hold after that read.
    m_allocated = allocated;
    m_handedOut = handedOut;
    // Credit counts against the total owed, and credit beyond it shows as nothing owing, not as a
    // negative amount.
    m_owingnet = owingTotal > creditAvailable ? owingTotal - creditAvailable : Currency();
    typed = read();
    m_change = (typed.received + creditAvailable - m_allocated - typed.retained).roundCents();
    return true;
}

TotalsLabel PaymentTotals::allocatedLabel() const
{
    return {moneyText(m_allocated), false, 0};
}

TotalsLabel PaymentTotals::owingLabel() const
{
    return {moneyText(m_owingnet), false, 0};
}

TotalsLabel PaymentTotals::changeLabel() const
{
    if (m_change < Currency())
        return {moneyText(m_change), true, kChangeShortRgb};
    if (m_change > Currency())
        return {moneyText(m_change), true, kChangeOverRgb};
    return {moneyText(m_change), false, 0};
}

// The cap at owing comes last and wins over the floor of 0: a price of 10 with 15 already paid
// gives an owing of -5 and a Pay of -5.
void clamppay(Currency& price, Currency paid, Currency& owing, Currency& pay)
{
    if (price < Currency())
        price = Currency();
    owing = price - paid;
    if (pay < Currency())
        pay = Currency();
    if (pay > owing)
        pay = owing;
}

bool checkok(const OkInputs& in)
{
    return whyNotOk(in).isEmpty();
}

QString whyNotOk(const OkInputs& in)
{
    if (!in.received)
        return QStringLiteral("Enter an amount in Amount Received.");
    if (!in.retained)
        return QStringLiteral("Enter an amount in Retained Credit.");
    const Currency received = *in.received;
    if (in.forMember) {
        // Both sides are rounded to cents before the comparison, so a fraction of a cent cannot
        // block a transaction.
        if ((received + in.creditAvailable).roundCents() >=
            (*in.retained + in.allocated).roundCents())
            return {};
        return QStringLiteral("The Amount Received and the Amount in Credit do not cover what "
                              "is Allocated and the Retained Credit.");
    }
    // A line without a tick value is passed over; only a tick that is there and off refuses.
    for (const std::optional<bool>& tick : in.supplyTicks)
        if (tick.has_value() && !*tick)
            return QStringLiteral("Tick Supplied on every line: the goods of a sale to someone "
                                  "who is not a member are handed over now.");
    // With 50 received and 8 change, the owing must be 42.
    if ((received - in.change).roundCents() != in.owingnet.roundCents())
        return QStringLiteral("The Amount Received less the Change must be what is Owing.");
    return {};
}

Currency creditof(const QString& memberk)
{
    // A member's stored money holds the same two sums, kept as each payment and link is written:
    // reading it costs the same however long the member's history.
    const auto stored = DBCalls::gConn().openNative(
        QStringLiteral("SELECT [totalpay], [allocated] FROM [member money] WHERE [k] = ?"),
        {memberk});
    if (!stored->eof())
        return stored->currencyValue(QStringLiteral("totalpay")) -
               stored->currencyValue(QStringLiteral("allocated"));
    // A payer with no member row (removed, or never entered) has nothing stored.
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT (SELECT TOTAL(p.[amount]) FROM [zz_member_payments] p "
                       "WHERE p.[membership number] = ?) AS [paidin], "
                       "(SELECT TOTAL(l.[amount]) FROM [zz_member_payments] p "
                       "INNER JOIN [payment link] l ON l.[payment] = p.[k] "
                       "WHERE p.[membership number] = ? AND l.[refunded] IS NULL) AS [linked]"),
        QVariantList{memberk, memberk});
    // The query has no outer table and TOTAL gives 0 for no rows, so there is always one row to
    // read and a payer without payments has a credit of 0.
    return rows->currencyValue(QStringLiteral("paidin")) -
           rows->currencyValue(QStringLiteral("linked"));
}

} // namespace Billing
