// A school database with its eleven system accounts loaded, the tax location "HQ.home", a tax
// account "HQ.gst" and helpers that write rates and items and read back what a block holds and
// what it posted, with system accounts shown as "#n".
#pragma once

#include "billing/cLedgerBlock.h"
#include "platform/db/Currency.h"
#include "tests/billing/BillingPrinters.h"
#include "tests/support/SchemaTest.h"

#include <QStringList>

class LedgerTest : public SchemaTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static Db::Currency money(const char* text);
    static QString sys(int number);
    // "#3" for a system account's key, else the key itself.
    static QString label(const QString& account);

    // A taxrate row at the home location.
    void addRate(const QString& key, const QString& group, const QString& name, double rate,
                 const QString& location = QStringLiteral("HQ.home"));
    void addItem(const QString& key, const QString& group, bool incTax,
                 const QVariant& defaultBuy = {});

    // Each line as "account +positive" and/or "account -negative", in the block's order.
    static QStringList linesOf(const Billing::cLedgerBlock& block);
    // Each ledger row as "account amount description", in the order written.
    QStringList postedRows();
    Db::Currency postedTotal();
    Db::Currency balance(const QString& account);
    int ledgerRowCount();
};
