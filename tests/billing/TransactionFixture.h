// A school with a 10 % tax, a fee, a stock item and an untaxed fee, and helpers that build bill
// lines as the transaction window holds them, work the money out as its totals do, and read
// back what a save wrote.
#pragma once

#include "billing/TransactionSave.h"
#include "tests/billing/LedgerTest.h"

#include <QDate>
#include <QStringList>
#include <vector>

class TransactionFixture : public LedgerTest
{
protected:
    void SetUp() override;

    QString m_payer = QStringLiteral("HQ.m1"); // the member paying
    static QDate day() { return QDate(2024, 11, 15); }

    // A line not yet saved; a tick box only for an item that may be handed over now.
    Billing::BillLine newLine(const char* type, const char* price, const char* pay,
                              std::optional<bool> supplyTick = std::nullopt);
    // One line sold and saved (the sale must save), read back as the window then lists it.
    Billing::BillLine sell(const char* type, const char* price, const char* pay,
                           const char* received, const char* retained = "0",
                           std::optional<bool> supplyTick = std::nullopt);
    // The line marked for cancellation or return, what was paid on it to be refunded.
    static Billing::BillLine takenBack(Billing::BillLine line, Billing::BillLine::Mark mark);
    // A saved order item read back as the window lists it: price, paid, owing and its taxes.
    Billing::BillLine savedLine(const QString& k, const char* pay = "0");
    // The money of the lines: the payer's credit, the Pay total and the change left.
    Billing::TransactionMoney moneyFor(const std::vector<Billing::BillLine>& lines,
                                       const char* received, const char* retained = "0",
                                       bool forMember = true);
    // Saves, answering "Change Required" with OK.
    Billing::SaveResult save(const Billing::TransactionMoney& money,
                             std::vector<Billing::BillLine>& lines);

    void addPayment(const QString& k, const char* amount, const QDate& stamp,
                    const QString& member = {});
    // Each link as "payment order-item amount".
    QStringList links();
    // Every row of the tables a save writes, as text: equal before and after means untouched.
    QStringList everything();
    int count(const QString& table);
    // The ledger rows written since the row with that id, summed.
    Db::Currency postedSince(qint64 id);
    qint64 lastLedgerId();
    // Each line as text: key, supply state, mark, money and taxes.
    static QStringList describe(const std::vector<Billing::BillLine>& lines);
};
