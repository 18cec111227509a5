// The ledger's module functions: the eleven system accounts found at start-up, the one routine
// that writes a ledger row, the tax object of an existing order item, and the hooks by which
// the windows above are told of postings.
#pragma once

#include "platform/db/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>

namespace Db {
class Recordset;
}

namespace Billing {
class cTax;
}

namespace Financials {

// The roles of the system accounts, by their number in accounts.system.
enum SysAccount
{
    CashReceived = 0,
    SalesOwed = 1, // sales owed by members, tax excluded
    StockOnHand = 2,
    Sales = 3,
    GoodsHandedOver = 4,
    OwedToSuppliers = 5,
    StockAdjustments = 6,
    StockOnOrder = 7,
    PurchaseDifferences = 8,
    MemberFunds = 9, // money received and not yet applied
    TaxUnpaid = 10,  // tax charged to members and not yet paid
};
inline constexpr int kSysAccountCount = 11;

// The account keys by number; a number no account claims (or claimed twice) holds "".
const std::array<QString, kSysAccountCount>& gSysAccounts();
// The key of a system account; talvora::Error naming the account when it has none.
const QString& sysAccount(SysAccount which);
// "cash received", "sales", ... for messages.
QString sysAccountRole(int number);

// Fills gSysAccounts from the accounts table. Returns what is wrong, one sentence each: a number
// no account claims, a number two accounts claim (neither is used), a number outside 0 to 10.
QStringList loadsysaccounts();
// The start-up check: loadsysaccounts, and the user is told when anything is wrong.
void loadAndCheckSysAccounts();

// Inserts one ledger row on the day of `date`; srctype -1 and an empty src are written as Null.
// Returns the new key, "" when nothing was inserted. talvora::Error for an empty account.
QString addledgerrow(const QString& account, qint32 srctype, const QString& src,
                     Db::Currency amount, const QString& description, const QDateTime& date);

// The tax object of the order item the recordset stands on (columns taxdetail, buy, owing);
// none when its taxdetail is Null.
std::unique_ptr<Billing::cTax> ordertax(const Db::Recordset& row);

// The hover text of a row's "taxes" cell for a price: the cell holds a tax object
// (std::shared_ptr<const Billing::cTax>), a taxdetail text, or nothing.
QString taxPopup(const QVariant& taxes, Db::Currency price);

// Asks the open ledger account windows to reload an account. The windows' library installs
// the way to reach them; without it nothing is open to reload.
using AccountReloader = std::function<void(const QString& accountKey)>;
void setAccountReloader(AccountReloader reloader);
void reloadaccountsfor(const QString& accountKey);

// Asks every open window to reload, after postings that change what many windows show. The
// windows' library installs it; without it nothing is open to reload.
using WindowsReloader = std::function<void()>;
void setWindowsReloader(WindowsReloader reloader);
void reloadall();

// Makes Billing::cLedgerBlock the block that code below billing creates (LedgerBlock::create).
void registerLedgerBlock();

} // namespace Financials

Q_DECLARE_METATYPE(std::shared_ptr<const Billing::cTax>)
