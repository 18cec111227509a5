// The money of a transaction worked out again after every change: what each bill still owes,
// how the money at hand is spread over the bills, what is allocated, still owed and given back,
// and whether the transaction may be saved. No widgets: the transaction window feeds its rows
// and boxes in and shows what comes out.
#pragma once

#include "platform/db/Currency.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace Billing {

// One bill line as the totals see it.
struct BillMoney
{
    Db::Currency price;
    Db::Currency paid;
    Db::Currency owing;  // written by recalc
    Db::Currency pay;    // handed out or taken back by recalc unless locked
    bool locked = false; // the user typed this Pay: it keeps its amount
    QString supplied;    // "Cancel" and "Return" lines take no money
};

// What the two amount boxes hold when read.
struct TypedAmounts
{
    Db::Currency received;
    Db::Currency retained;
};

// How a figure is shown: its text, whether bold, and its colour as 0xRRGGBB.
struct TotalsLabel
{
    QString text;
    bool bold = false;
    quint32 rgb = 0;
};

inline constexpr quint32 kChangeShortRgb = 0xFF0000; // red: the money does not cover it
inline constexpr quint32 kChangeOverRgb = 0x0000FF;  // blue: money to give back

class PaymentTotals
{
public:
    // Reads the amount boxes; called twice a run, and it may rewrite the boxes, whose change
    // handlers then call recalc again: such a call returns false at once.
    using ReadAmounts = std::function<TypedAmounts()>;

    // Works the rows out again with the member's credit at hand. Money not yet allocated is
    // handed out from the top; too much allocated is taken back from the bottom.
    bool recalc(std::vector<BillMoney>& rows, Db::Currency creditAvailable,
                const ReadAmounts& read);

    bool running() const { return m_running; }
    Db::Currency allocated() const { return m_allocated; }
    Db::Currency owingnet() const { return m_owingnet; }
    Db::Currency change() const { return m_change; }

    TotalsLabel allocatedLabel() const;
    TotalsLabel owingLabel() const;
    TotalsLabel changeLabel() const;

private:
    bool m_running = false;
    Db::Currency m_allocated;
    // What the last run left handed out to the bills, refunds not counted: a refund frees its
    // money once, in the run that first sees it.
    Db::Currency m_handedOut;
    Db::Currency m_owingnet;
    Db::Currency m_change;
};

// A typed Pay kept within what the line owes: a price below 0 becomes 0, owing is price less
// paid, and pay is kept between 0 and owing.
void clamppay(Db::Currency& price, Db::Currency paid, Db::Currency& owing, Db::Currency& pay);

// What decides whether the transaction may be saved.
struct OkInputs
{
    bool forMember = true; // "Transaction for:" ticked
    // The two amount boxes as read; no value when a box holds no amount.
    std::optional<Db::Currency> received;
    std::optional<Db::Currency> retained;
    Db::Currency creditAvailable;
    Db::Currency allocated;
    Db::Currency change;
    Db::Currency owingnet;
    // Each line's Supplied tick when it is one the user may set; no value otherwise.
    std::vector<std::optional<bool>> supplyTicks;
};

// A member's money must cover the allocation and the retained credit; a sale to someone who
// is not a member must have every goods line handed over and be paid exactly, in whole cents.
// Never while an amount box holds no amount.
bool checkok(const OkInputs& in);
// Why checkok refuses, naming the box or column to mend; empty when it allows.
QString whyNotOk(const OkInputs& in);

// The member's money no order item has taken yet: payments and payouts less their links.
// Refunded links and payments to suppliers count nowhere.
Db::Currency creditof(const QString& memberk);

} // namespace Billing
