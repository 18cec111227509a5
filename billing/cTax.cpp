/*
 * Works out, stores and books the taxes of one priced line. The components come either from
 * taxrate rows (setTaxgroupk, setItemk) or from a stored text (setTaxString, oldorder). Both roads
 * call reset() first and then build m_components and m_totalrate together; the two must stay in
 * step, because the tax inside an inclusive price depends on the total rate as well as the
 * component's own. Payments build on what was paid before, so a saved line goes through oldorder()
 * before alterPaymentTotal() or refundPayment(), and taxString() then gives the text with the new
 * paid parts.
 */
#include "billing/cTax.h"

#include "billing/Financials.h"
#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace Billing {
namespace {

const QChar kComponentEnd = QLatin1Char('^');
const QChar kFieldSeparator = QLatin1Char('|');
// Also fixes where the name starts when a text is read: index kFields - 1 = 5.
constexpr int kFields = 6;

// Stored texts hold plain decimals, some written in exponent form ("1E-05"); anything else
// reads as 0, as a malformed component does.
Db::Currency readAmount(const QString& text)
{
    if (const auto amount = Db::Currency::fromString(text.trimmed()))
        return *amount;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? Db::Currency::fromDouble(value) : Db::Currency();
}

QString currencyText(Db::Currency amount)
{
    return Db::jetFormat(QVariant::fromValue(amount), QStringLiteral("Currency")).toString();
}

} // namespace

cTax::cTax()
{
    reset();
}

// Leaves m_incTax and m_linepaid as they are; oldorder() sets both itself. The tax location is
// read from the settings again each time.
void cTax::reset()
{
    m_components.clear();
    m_taxgroupk.clear();
    m_totalrate = {};
    m_totals = {};
    m_taxlocationk = DBCalls::settings().gLocation;
}

QString cTax::taxString() const
{
    QString text;
    for (const Component& c : m_components) {
        // The order of the fields must match the indexes in setTaxString(). The name has to stay
        // last, as it is the one field whose separators are joined back on reading.
        text +=
            QStringList{c.k,   c.accountk, c.rate.toText(), c.tax.toSqlText(), c.paid.toSqlText(),
                        c.name}
                .join(kFieldSeparator);
        text += kComponentEnd;
    }
    return text;
}

void cTax::setTaxString(const QString& taxdetail)
{
    reset();
    // "a^b^" splits into "a", "b" and "", so two components remain once the last part is dropped.
    // A text without "^" gives a single part and ends here with no components.
    QStringList parts = taxdetail.split(kComponentEnd);
    if (parts.size() < 2)
        return;
    parts.removeLast(); // the text ends with "^"
    for (const QString& part : parts) {
        Component c;
        const QStringList fields = part.split(kFieldSeparator);
        if (fields.size() >= kFields) {
            c.k = fields[0];
            c.accountk = fields[1];
            c.rate = TaxRate::fromText(fields[2]).value_or(TaxRate());
            c.tax = readAmount(fields[3]);
            c.paid = readAmount(fields[4]);
            // The name is the rest of the part, "|" and all.
            c.name = fields.mid(kFields - 1).join(kFieldSeparator);
            m_totalrate += c.rate;
        }
        // A part with too few fields is kept as well, so count() matches the number of "^" in the
        // text; its zero rate adds nothing to m_totalrate.
        m_components.push_back(c);
    }
}

void cTax::oldorder(const QString& taxdetail, Db::Currency price, Db::Currency owing)
{
    setTaxString(taxdetail);
    // These steps must follow setTaxString(), whose reset() clears the totals, and applytaxes()
    // needs the components loaded. With a price of 110.00 and 60.00 owing, m_linepaid becomes
    // 50.00.
    m_incTax = true;
    m_totals = applytaxes(true, price);
    m_linepaid = price - owing;
}

void cTax::setTaxgroupk(const QString& groupKey)
{
    reset();
    m_taxgroupk = groupKey;
    if (groupKey.isEmpty())
        return;
    loadRates(QStringLiteral("select * from taxrate where taxlocationk=? and taxgroupk=? and "
                             "deleted is null order by k"),
              {m_taxlocationk, groupKey}, false);
}

void cTax::setItemk(const QString& itemTypeKey)
{
    reset();
    loadRates(QStringLiteral("select tr.*, i.[default sell], i.incTax from taxrate tr, [item "
                             "types] i where taxlocationk=? and i.k=? and i.taxgroup=tr.taxgroupk "
                             "and tr.deleted is null order by tr.k"),
              {m_taxlocationk, itemTypeKey}, true);
}

void cTax::loadRates(const QString& sql, const QVariantList& params, bool takeIncTax)
{
    // Without a tax location nothing is taxed.
    if (m_taxlocationk.isEmpty())
        return;
    const auto rs = DBCalls::gConn().openRecordset(sql, params);
    if (rs->eof())
        return;
    // The flag belongs to the item and repeats on each joined row, so the first row is enough.
    if (takeIncTax)
        m_incTax = rs->boolValue(QStringLiteral("incTax"));
    for (; !rs->eof(); rs->moveNext()) {
        Component c;
        c.k = rs->textOr(QStringLiteral("k"), {});
        c.name = rs->textOr(QStringLiteral("name"), {});
        c.accountk = rs->textOr(QStringLiteral("accountk"), {});
        c.rate = TaxRate::fromDouble(rs->doubleValue(QStringLiteral("rate")));
        m_totalrate += c.rate;
        m_components.push_back(c);
    }
}

cTax::Totals cTax::applytaxes(bool priceIncludesTax, Db::Currency price) const
{
    if (priceIncludesTax)
        return {price.roundCents() - componentTaxes(price), price};
    return {price, TaxRate::addedTo(price, m_totalrate)};
}

Db::Currency cTax::taxComponent(bool priceIncludesTax, Db::Currency price, TaxRate rate) const
{
    if (rate == kAllComponents)
        rate = m_totalrate;
    // The total rate matters even for one component: with rates 0.1 and 0.05, a price of 115.00
    // holds 100.00 before tax, so the first component's tax is 10.00.
    return priceIncludesTax ? TaxRate::withinInclusive(price, rate, m_totalrate)
                            : TaxRate::onExclusive(price, rate);
}

Db::Currency cTax::componentTaxes(Db::Currency inclusive) const
{
    // Rounding each component can differ from rounding once: two rates of 0.05 on 1.00 give 0.05
    // each, 0.10 together, while kAllComponents gives 0.09.
    Db::Currency sum;
    for (const Component& c : m_components)
        sum += taxComponent(true, inclusive, c.rate);
    return sum;
}

void cTax::taxOnOrder(Db::Currency amount, cLedgerBlock& ledger, const QDateTime& date) const
{
    // keep() is reached only after the last component, so an exception on the way leaves the
    // sale's tax lines to be undone.
    cLedgerBlock::Undo undo(ledger);
    for (const Component& c : m_components) {
        ledger.addLedger(c.accountk, Financials::sysAccount(Financials::TaxUnpaid),
                         taxComponent(true, amount, c.rate), date, c.name);
    }
    undo.keep();
}

void cTax::alterPaymentTotal(Db::Currency amount, cLedgerBlock& ledger, const QDateTime& date)
{
    changePayment(amount, ledger, date, Financials::CashReceived);
}

void cTax::refundPayment(Db::Currency amount, cLedgerBlock& ledger, const QDateTime& date)
{
    // The minus sign sends bookPayment() into its branch for money taken back.
    changePayment(-amount, ledger, date, Financials::MemberFunds);
}

void cTax::changePayment(Db::Currency amount, cLedgerBlock& ledger, const QDateTime& date,
                         int takenBackFrom)
{
    if (amount.isZero())
        return;
    // A payment refused halfway changes neither the books nor the paid parts.
    cLedgerBlock::Undo undo(ledger);
    // The undo guard covers the ledger alone; bookPayment() changes this object as it goes, so it
    // needs a copy of its own to return to.
    const cTax before = *this;
    try {
        bookPayment(amount, ledger, date, takenBackFrom);
    } catch (...) {
        *this = before;
        throw;
    }
    undo.keep();
}

void cTax::bookPayment(Db::Currency amount, cLedgerBlock& ledger, const QDateTime& date,
                       int takenBackFrom)
{
    using namespace Financials;
    Db::Currency left = amount;
    // Each component's share of all that is paid on the line once this amount is in.
    const Db::Currency paidAfter = (m_linepaid + amount).roundCents();
    for (Component& c : m_components) {
        // Working from the total paid keeps rounding differences from piling up over instalments.
        // With a rate of 0.1, 55.00 paid before and 55.00 now, due is 10.00, 5.00 is already paid,
        // and the share is 5.00.
        const Db::Currency due = taxComponent(true, paidAfter, c.rate);
        Db::Currency share = due - c.paid;
        if (left > Db::Currency()) {
            share = std::min(share, left);
            ledger.addLedger(sysAccount(TaxUnpaid), sysAccount(MemberFunds), share, date, c.name);
        } else {
            share = std::max(share, left);
            ledger.addLedger(sysAccount(SysAccount(takenBackFrom)), sysAccount(TaxUnpaid), -share,
                             date, c.name);
        }
        left -= share;
        c.paid = due;
        if (left.isZero())
            break;
    }
    m_linepaid = (amount + m_linepaid).roundCents();
    // The remainder, 50.00 in the example above, settles the purchase itself. It keeps its sign,
    // so an amount taken back is booked on the same two accounts as a negative one.
    ledger.addLedger(sysAccount(SalesOwed), sysAccount(MemberFunds), left, date,
                     QStringLiteral("Purchase"));
}

QString cTax::taxPopup(Db::Currency price) const
{
    if (m_components.empty())
        return QStringLiteral("(No applicable taxes)");
    QString text =
        currencyText(applytaxes(true, price).exclusive) + QStringLiteral(" excluding tax");
    for (const Component& c : m_components) {
        text += QStringLiteral("\r\n+") + currencyText(taxComponent(true, price, c.rate)) +
                QLatin1Char(' ') + c.name;
    }
    return text;
}

} // namespace Billing
