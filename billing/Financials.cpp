/*
 * Keeps the keys of the system accounts for the current session and uses them as the gate to
 * bookings. loadsysaccounts fills the array from the accounts table, and sysAccount hands out a
 * key or throws, so loading has to come before the first booking: until then the strings are
 * empty. addledgerrow writes the rows and refuses an empty account itself. The two reload hooks
 * are held once per process, outside the session, and do nothing until a function is installed.
 */
#include "billing/Financials.h"

#include "billing/cLedgerBlock.h"
#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QMap>

namespace Financials {
namespace {

// The strings start empty, which sysAccount reads as "not set up", so a session that has not
// loaded its accounts refuses bookings instead of using a wrong key.
struct SysAccountState
{
    std::array<QString, kSysAccountCount> sysAccounts;
};

SysAccountState& sysAccountState()
{
    return Session::current().part<SysAccountState>();
}

// The static inside the function is built on first use, so a hook can be installed at any point of
// start-up. It begins as an empty function, which is why reloadaccountsfor tests it before
// calling.
AccountReloader& accountReloader()
{
    static AccountReloader reloader;
    return reloader;
}

WindowsReloader& windowsReloader()
{
    static WindowsReloader reloader;
    return reloader;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// Returns the session's own array, not a copy: a reference that is kept shows the new keys after
// the next loadsysaccounts in that session.
const std::array<QString, kSysAccountCount>& gSysAccounts()
{
    return sysAccountState().sysAccounts;
}

// An empty key stands both for a number without an account and for one claimed twice. The message
// says that nothing was saved, so a caller must fetch its keys before it writes, or undo what it
// wrote.
const QString& sysAccount(SysAccount which)
{
    const QString& key = sysAccountState().sysAccounts.at(which);
    if (key.isEmpty()) {
        throw talvora::Error(
            QStringLiteral("This cannot be booked: no ledger account is set up as system account "
                           "%1 (%2). Nothing was saved; correct the accounts table, then start "
                           "Talvora again.")
                .arg(int(which))
                .arg(sysAccountRole(which)));
    }
    return key;
}

QString sysAccountRole(int number)
{
    // The position in this list is the account number, so the order must follow the SysAccount
    // enum: index 3 is "sales", as Sales is 3.
    static const std::array<const char*, kSysAccountCount> roles = {
        "cash received",
        "sales owed by members",
        "stock on hand",
        "sales",
        "cost of goods handed over",
        "owed to suppliers",
        "stock adjustments",
        "stock on order",
        "purchase differences and supplier overpayments",
        "member funds not yet applied",
        "tax charged and not yet paid"};
    return number >= 0 && number < kSysAccountCount ? QString::fromLatin1(roles[number])
                                                    : QString();
}

// Works in two passes: it first gathers the claims on each number, then settles the numbers one by
// one. If two accounts are marked 3, keys[3] holds two entries, slot 3 becomes empty and one
// sentence names both accounts.
QStringList loadsysaccounts()
{
    // Every account that claims each number, in the order the accounts were made.
    QMap<int, QStringList> keys;
    // Runs parallel to keys and serves the message about accounts that share a number.
    QMap<int, QStringList> names;
    QStringList problems;
    const auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from accounts where system is not null order by id"));
    for (; !rs->eof(); rs->moveNext()) {
        const qint64 number = rs->longValue(QStringLiteral("system"));
        const QString name = rs->textOr(QStringLiteral("name"), {});
        // The range is tested on the 64-bit value, before the cast to int below. Cast first,
        // 4294967296 would turn into 0 and claim the cash account.
        if (number < 0 || number >= kSysAccountCount) {
            problems << QStringLiteral("The account %1 is marked as system account %2, but system "
                                       "accounts are numbered 0 to 10.")
                            .arg(quoted(name))
                            .arg(number);
            continue;
        }
        keys[int(number)] << rs->textOr(QStringLiteral("k"), {});
        names[int(number)] << quoted(name);
    }

    auto& accounts = sysAccountState().sysAccounts;
    for (int number = 0; number < kSysAccountCount; ++number) {
        const QStringList& claims = keys.value(number);
        // Each slot is written, with an empty string if need be, so that a second load does not
        // leave a key from the first one standing.
        accounts[number] = claims.size() == 1 ? claims.first() : QString();
        if (claims.isEmpty()) {
            problems << QStringLiteral("No account is marked as system account %1 (%2).")
                            .arg(number)
                            .arg(sysAccountRole(number));
        } else if (claims.size() > 1) {
            problems << QStringLiteral("System account %1 (%2) is claimed by more than one "
                                       "account: %3.")
                            .arg(number)
                            .arg(sysAccountRole(number),
                                 names.value(number).join(QStringLiteral(", ")));
        }
    }
    return problems;
}

// A faulty setup only brings up a warning and the program goes on; the refusal comes later, when
// sysAccount is asked for a key that is empty.
void loadAndCheckSysAccounts()
{
    const QStringList problems = loadsysaccounts();
    if (problems.isEmpty())
        return;
    Dialogs::inform(QStringLiteral("System Accounts"),
                    QStringLiteral("The ledger's system accounts are not set up correctly:\r\n\r\n"
                                   "%1\r\n\r\nSales, payments and stock movements that need these "
                                   "accounts will be refused until the accounts table is "
                                   "corrected.")
                        .arg(problems.join(QStringLiteral("\r\n"))),
                    Dialogs::Icon::Warning);
}

// Writes one row with the amount and sign it is given and posts no counter-entry; keeping the two
// sides of a booking equal is up to the caller.
QString addledgerrow(const QString& account, qint32 srctype, const QString& src,
                     Db::Currency amount, const QString& description, const QDateTime& date)
{
    // Catches callers that took a key straight from gSysAccounts, where an unclaimed number holds
    // an empty string that sysAccount would have refused.
    if (account.isEmpty()) {
        throw talvora::Error(QStringLiteral("\"%1\" cannot be booked: it has no ledger account. "
                                            "Nothing was saved.")
                                 .arg(description));
    }
    // The values must stay in the order of the column list. Only -1 turns srctype into Null; a 0
    // is stored as 0.
    return DBCalls::insertkeyed(
        QStringLiteral("insert into ledger (db, srctype, src, account, stamp, description, amt) "
                       "values (?,?,?,?,?,?,?)"),
        {DBCalls::gDB(), srctype == -1 ? QVariant() : QVariant(srctype),
         src.isEmpty() ? QVariant() : QVariant(src), account, date.date(), description,
         QVariant::fromValue(amount)},
        QStringLiteral("ledger"), false);
}

std::unique_ptr<Billing::cTax> ordertax(const Db::Recordset& row)
{
    // Only Null means that there is no tax object; an empty but stored text still yields one.
    // Callers own the result and must expect nullptr.
    if (row.isNull(QStringLiteral("taxdetail")))
        return nullptr;
    auto tax = std::make_unique<Billing::cTax>();
    tax->oldorder(row.text(QStringLiteral("taxdetail")), row.currencyValue(QStringLiteral("buy")),
                  row.currencyValue(QStringLiteral("owing")));
    return tax;
}

QString taxPopup(const QVariant& taxes, Db::Currency price)
{
    // The type is compared before anything is converted, because a cell with a tax object must not
    // reach the toString branch. A cell holding a null pointer skips that branch too and ends at
    // the last return.
    if (taxes.metaType() == QMetaType::fromType<std::shared_ptr<const Billing::cTax>>()) {
        if (const auto tax = taxes.value<std::shared_ptr<const Billing::cTax>>())
            return tax->taxPopup(price);
    } else if (taxes.isValid() && !taxes.isNull()) {
        Billing::cTax tax;
        tax.setTaxString(taxes.toString());
        return tax.taxPopup(price);
    }
    return Billing::cTax().taxPopup(price);
}

void setAccountReloader(AccountReloader reloader)
{
    accountReloader() = std::move(reloader);
}

void reloadaccountsfor(const QString& accountKey)
{
    if (accountReloader())
        accountReloader()(accountKey);
}

void setWindowsReloader(WindowsReloader reloader)
{
    windowsReloader() = std::move(reloader);
}

void reloadall()
{
    if (windowsReloader())
        windowsReloader()();
}

// Has to run before code below billing first calls LedgerBlock::create, since the factory is how
// that code gets a billing block without including it.
void registerLedgerBlock()
{
    LedgerBlock::setFactory([] { return std::make_unique<Billing::cLedgerBlock>(); });
}

} // namespace Financials
