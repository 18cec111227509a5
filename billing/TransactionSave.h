// Saving a transaction, all or nothing: the checks on the money, then in one database
// transaction the bill lines (new items, supply, reprices, cancellations and returns), the
// payment and the change given, the refunds of cancelled lines and of prices lowered below what was
// paid, the allocation of the payer's money to the lines, and the ledger block posted last. Any
// failure rolls everything back before the user is told, and the lines come back as they were. No
// widgets: the transaction window reads its rows into BillLine values and its boxes into
// TransactionMoney.
#pragma once

#include "billing/cTax.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Billing {

class cLedgerBlock;

// One bill line of the window.
struct BillLine
{
    int row = -1; // the caller's own tag, carried through unchanged
    QString k;    // the order item; empty until saved
    QString type; // the item type
    QString name; // as the list shows it; names the line's item when it was removed elsewhere
    Db::Currency price;
    std::unique_ptr<cTax> taxes; // the line's own copy; none for a line without taxes
    QString memberk;
    // The Supplied cell: a tick box (shown: a value; ticked: true) for an item not handed over,
    // else the supply date, or the marks of a cancellation or return.
    std::optional<bool> supplyTick;
    QDate supplied;
    enum class Mark
    {
        None,
        Cancel,
        Return
    } mark = Mark::None;
    bool reprice = false; // the price of a saved item was changed
    // A saved item's price as stored when the window last read it: another save that
    // repriced it since is caught by it.
    std::optional<Db::Currency> shownPrice;
    Db::Currency pay; // what this transaction gives the line; a cancelled line's refund < 0
    Db::Currency paid;
    Db::Currency owing;
    bool physical = false;

    BillLine() = default;
    BillLine(const BillLine& other);
    BillLine& operator=(const BillLine& other);
    BillLine(BillLine&&) = default;
    BillLine& operator=(BillLine&&) = default;

    bool toSupplyNow() const { return supplyTick.value_or(false); }
    bool unsupplied() const { return supplyTick.has_value() && !*supplyTick; }
};

// The money of the transaction as the window worked it out.
struct TransactionMoney
{
    QString payerk;
    bool forMember = false; // "Transaction for:" ticked
    QDate date;
    Db::Currency received;
    Db::Currency retained;
    Db::Currency creditavailable;
    Db::Currency allocated;
    Db::Currency change;
    QString fixedpayerk; // new items carry it as their location
};

enum class SaveCheck
{
    Passed,
    NotEnoughFunds,
    InvalidPayment,
    InvalidRetainedCredit,
    UnsuppliedItems,
    ChangeDeclined,
    ChangedMeanwhile, // a line or the credit changed elsewhere: refused before change is asked
    NotRead,          // the lines could not be read before change was asked for
};

struct SaveResult
{
    bool saved = false;
    SaveCheck check = SaveCheck::Passed; // the check that stopped the save, before any write
    bool changedMeanwhile = false;       // rolled back because the bills or the credit had changed
    // The payer (when for a member) and each line's member, for the member-change broadcast.
    QStringList members;
};

// False, after "Transaction Error", when a line's supply box is shown and not ticked.
bool checksupplied(const std::vector<BillLine>& lines);

// Whether a line marked here for cancellation or return keeps its cancelled item when read
// again: only a save reading back its own cancellations keeps it.
enum class MarkedCancelled
{
    Drop,
    Keep
};

// Reads again what each saved line has been paid: paid and owing (never below 0), the Pay kept
// within owing (a line marked for cancellation or return gives back what is paid now, one
// repriced here below what is paid gives back the difference), the supply date of an item handed
// over elsewhere, the paid parts of its taxes and the stored price (the price too, unless
// repriced here); a line whose item is gone or cancelled is dropped. Returns the credit at hand
// of the payer (0 when the transaction is for no member).
Db::Currency reverify(std::vector<BillLine>& lines, bool forMember, const QString& payerk,
                      MarkedCancelled marked = MarkedCancelled::Drop);

// The checks, in order, each telling the user when it fails; "Change Required" is asked last.
SaveCheck checktransaction(const TransactionMoney& money, const std::vector<BillLine>& lines);

// The writing, in one database transaction. A saved line whose item was paid, cancelled,
// repriced, handed over or deleted since the window read it refuses the save naming the item, as
// does a refund that would come from payments of someone other than this payer. After
// the commit the lines hold their keys, paid parts and supply states, and the ledger accounts
// touched are reloaded. After a failure the database is as before, `beforeTelling` runs, the user
// is told, and the lines are as given.
SaveResult writetransaction(const TransactionMoney& money, std::vector<BillLine>& lines,
                            const std::function<void()>& beforeTelling = {});

// Both: nothing is written when a check fails.
SaveResult savetransaction(const TransactionMoney& money, std::vector<BillLine>& lines);

} // namespace Billing
