// The taxes of one priced line: the tax components that apply at this installation's tax
// location, the line's totals with and without tax, and the part of each component already
// paid. It owns the [order items].taxdetail text and books the tax lines of a sale and of every
// later payment on the line. Every caller holds its own object (clone() for a copy): the paid
// parts change with each payment, so two lines must never share one.
#pragma once

#include "billing/TaxRate.h"
#include "core/cTax.h"
#include "platform/db/Currency.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace Billing {

class cLedgerBlock;

class cTax final : public ::cTax
{
public:
    struct Component
    {
        QString k;        // the taxrate row
        QString accountk; // the ledger account that receives this tax
        TaxRate rate;     // a fraction: 0.1 is 10 %
        Db::Currency tax; // kept as read; amounts are always recomputed from the rate
        Db::Currency paid;
        QString name; // shown to users and used as the ledger description
    };
    struct Totals
    {
        Db::Currency exclusive;
        Db::Currency inclusive;
    };

    cTax();
    std::unique_ptr<cTax> clone() const { return std::make_unique<cTax>(*this); }

    Db::Currency totalinc() const { return m_totals.inclusive; }
    Db::Currency totalexc() const { return m_totals.exclusive; }
    void setTotals(Totals totals) { m_totals = totals; }
    bool incTax() const { return m_incTax; }
    void setIncTax(bool incTax) { m_incTax = incTax; }
    int count() const { return int(m_components.size()); }
    const QString& taxlocationk() const { return m_taxlocationk; }
    const std::vector<Component>& components() const { return m_components; }
    Db::Currency linepaid() const { return m_linepaid; }

    // The components as "k|accountk|rate|tax|paid|name^" each; "" without components.
    QString taxString() const override;
    // Starts afresh from a taxdetail text. Each part up to "^" is a component; a part with fewer
    // than six fields counts as an empty one; the name, last, may hold "|". No "^": none.
    void setTaxString(const QString& taxdetail);

    // An existing line: its taxdetail, its price (tax included) and what is still owed on it.
    void oldorder(const QString& taxdetail, Db::Currency price, Db::Currency owing);

    const QString& taxgroupk() const { return m_taxgroupk; }
    // Starts afresh with that tax group's rates at the current tax location.
    void setTaxgroupk(const QString& groupKey);
    // Starts afresh with the rates of the item type's tax group, and takes the item's incTax
    // flag when it has rates here.
    void setItemk(const QString& itemTypeKey);

    // Stands for the rate of all components together in taxComponent.
    static constexpr TaxRate kAllComponents = TaxRate::fromScaled(-TaxRate::kScale);

    // Both totals of a price given with or without tax. Without tax, the total with it is the
    // exact price with all rates added, rounded to cents once. With tax, the part without it is
    // the price less the components' taxes: what a sale books, so that the books, the hover
    // text and a line paid in full all come to the price to the cent.
    Totals applytaxes(bool priceIncludesTax, Db::Currency price) const;
    // One component's tax on a price, worked out exactly from the rates and rounded to cents
    // once, halves to even; kAllComponents stands for all components together.
    Db::Currency taxComponent(bool priceIncludesTax, Db::Currency price, TaxRate rate) const;
    // The sum of the components' own rounded taxes on a tax-inclusive price.
    Db::Currency componentTaxes(Db::Currency inclusive) const;

    // Books each component's tax on a sale whose tax-inclusive total is `amount`.
    void taxOnOrder(Db::Currency amount, cLedgerBlock& ledger, const QDateTime& date) const;
    // Books the tax share and the rest of an amount newly allocated to the line (negative when
    // an allocation is taken back) and raises the paid parts; store taxString() afterwards.
    void alterPaymentTotal(Db::Currency amount, cLedgerBlock& ledger, const QDateTime& date);
    // Gives back `amount` of what was paid on the line, the money staying with the member: each
    // component's share goes from the members' money back to the tax not yet paid, the rest back
    // to what the member owes, and the paid parts fall with it.
    void refundPayment(Db::Currency amount, cLedgerBlock& ledger, const QDateTime& date);

    // The hover text: the part without tax and each component's tax on a tax-inclusive price,
    // in the locale's currency format; "(No applicable taxes)" without components.
    QString taxPopup(Db::Currency price) const;

private:
    void reset();
    void loadRates(const QString& sql, const QVariantList& params, bool takeIncTax);
    // A share taken back comes out of `takenBackFrom`.
    void bookPayment(Db::Currency amount, cLedgerBlock& ledger, const QDateTime& date,
                     int takenBackFrom);
    void changePayment(Db::Currency amount, cLedgerBlock& ledger, const QDateTime& date,
                       int takenBackFrom);

    Totals m_totals;
    bool m_incTax = false;
    QString m_taxlocationk;
    Db::Currency m_linepaid;
    std::vector<Component> m_components;
    TaxRate m_totalrate;
    QString m_taxgroupk;
};

} // namespace Billing
