/*
 * Prepares a database in which ledger tests can book money, and turns blocks and ledger rows into
 * short lines of text that a test can compare. The text from a block and from the table passes
 * through the same account labels, so expectations need not know the real keys of system accounts.
 * Set-up has to load those accounts before labels can be looked up. The reloaders and the block
 * factory are static state that outlives a test, so tear-down clears them.
 */
#include "tests/billing/LedgerTest.h"

#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/LedgerBlock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

void LedgerTest::SetUp()
{
    // The base set-up comes first, because the steps below need its database.
    SchemaTest::SetUp();
    ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
    // The same location that addRate uses by default, so rates written without a location belong
    // to home.
    DBCalls::settings().gLocation = QStringLiteral("HQ.home");
    // The account that the rows of addRate point to.
    db().execute(QStringLiteral("insert into accounts (db, k, name, acctype) values "
                                "('HQ', 'HQ.gst', 'GST Collected', 7)"));
}

void LedgerTest::TearDown()
{
    // Reloaders set by a test may refer to its local variables, which are gone by now.
    Financials::setAccountReloader({});
    Financials::setWindowsReloader({});
    LedgerBlock::setFactory({});
    SchemaTest::TearDown();
}

Db::Currency LedgerTest::money(const char* text)
{
    // Dereferenced without a check, so the text must be a readable amount.
    return *Db::Currency::fromString(QString::fromLatin1(text));
}

QString LedgerTest::sys(int number)
{
    return Financials::gSysAccounts().at(number);
}

// With system account 3 as input the result is "#3", while "HQ.gst" comes back unchanged. The
// lowest matching number wins.
QString LedgerTest::label(const QString& account)
{
    const auto& accounts = Financials::gSysAccounts();
    for (int n = 0; n < Financials::kSysAccountCount; ++n) {
        // Without the check for empty, a missing account could match a system account that has no
        // key and be shown as a number.
        if (!account.isEmpty() && accounts[n] == account)
            return QStringLiteral("#%1").arg(n);
    }
    return account;
}

void LedgerTest::addRate(const QString& key, const QString& group, const QString& name, double rate,
                         const QString& location)
{
    db().execute(QStringLiteral("insert into taxrate (db, k, name, rate, taxgroupk, taxlocationk, "
                                "accountk) values ('HQ', ?, ?, ?, ?, ?, 'HQ.gst')"),
                 {key, name, rate, group, location});
}

void LedgerTest::addItem(const QString& key, const QString& group, bool incTax,
                         const QVariant& defaultBuy)
{
    // The key serves as the name too. The default purchase price is stored as null when the caller
    // gives none.
    db().execute(QStringLiteral("insert into [item types] (db, k, name, taxgroup, incTax, "
                                "[default buy]) values ('HQ', ?, ?, ?, ?, ?)"),
                 {key, key, group, incTax, defaultBuy});
}

QStringList LedgerTest::linesOf(const Billing::cLedgerBlock& block)
{
    QStringList lines;
    // A line with both sums gives two entries, the positive first, which is also the order of
    // posting. Sums of zero are skipped. The plus sign is added here, so a block shows "B +10.00
    // X" where postedRows shows "B 10.00 X".
    for (const auto& line : block.lines()) {
        if (!line.positive.isZero())
            lines << label(line.account) + QStringLiteral(" +") + line.positive.toString(2) +
                         QLatin1Char(' ') + line.description;
        if (!line.negative.isZero())
            lines << label(line.account) + QLatin1Char(' ') + line.negative.toString(2) +
                         QLatin1Char(' ') + line.description;
    }
    return lines;
}

QStringList LedgerTest::postedRows()
{
    QStringList rows;
    // Ids rise as rows are written, so sorting by id gives the order of posting.
    const auto rs = db().openRecordset(QStringLiteral("select * from ledger order by id"));
    for (; !rs->eof(); rs->moveNext()) {
        rows << label(rs->text(QStringLiteral("account"))) + QLatin1Char(' ') +
                    rs->currencyValue(QStringLiteral("amt")).toString(2) + QLatin1Char(' ') +
                    rs->text(QStringLiteral("description"));
    }
    return rows;
}

// Adds up the whole table with no filter, so rows stamped deleted would count as well.
Db::Currency LedgerTest::postedTotal()
{
    Db::Currency total;
    const auto rs = db().openRecordset(QStringLiteral("select amt from ledger"));
    for (; !rs->eof(); rs->moveNext())
        total += rs->currencyValue(QStringLiteral("amt"));
    return total;
}

// An account without rows gives zero.
Db::Currency LedgerTest::balance(const QString& account)
{
    Db::Currency total;
    const auto rs =
        db().openRecordset(QStringLiteral("select amt from ledger where account=?"), {account});
    for (; !rs->eof(); rs->moveNext())
        total += rs->currencyValue(QStringLiteral("amt"));
    return total;
}

int LedgerTest::ledgerRowCount()
{
    return int(db().scalarNative(QStringLiteral("select count(*) from ledger")).toLongLong());
}
