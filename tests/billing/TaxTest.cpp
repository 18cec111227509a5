// The taxes of a line: totals and component taxes rounded to cents, the taxdetail text, the
// rates loaded for the tax location, the tax share of each payment and the hover text.
#include "billing/Financials.h"
#include "billing/cLedgerBlock.h"
#include "billing/cTax.h"
#include "billing/ui/BillingWindows.h"
#include "core/DBCalls.h"
#include "lists/RowTips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/billing/LedgerTest.h"

#include <QLocale>

using Tax = Billing::cTax;

namespace {

// A component ends with ^ and its fields are split by |. The first is the key of the rate, the
// third the rate as a fraction (0.1 is 10 %), the fifth the tax paid so far and the last the name.
const QString kGst = QStringLiteral("HQ.1|HQ.gst|0.1|0|0|GST^");
const QString kGstAndCity = kGst + QStringLiteral("HQ.2|HQ.gst|0.05|0|0|City Tax^");

// Gives a tax that knows its components but no price of its own. That is enough for the calls that
// are handed a price; booking payments needs oldorder() instead.
Tax taxOf(const QString& taxdetail)
{
    Tax tax;
    tax.setTaxString(taxdetail);
    return tax;
}

QStringList amounts(const std::vector<Db::Currency>& values)
{
    QStringList texts;
    for (const Db::Currency& value : values)
        texts << value.toString(2);
    return texts;
}

} // namespace

class TaxTest : public LedgerTest
{
protected:
    void TearDown() override
    {
        // The popup is registered outside the fixture and would otherwise still answer in later
        // tests.
        RowTips::setTaxPopup({});
        LedgerTest::TearDown();
    }
};

// The case of 1.10 with 15 % inside tells two ways of rounding apart. The taxes are 0.0957 and
// 0.0478, rounded to 0.10 and 0.05, which leaves 0.95, while 1.10 / 1.15 rounded directly would
// give 0.96. With tax added on top, the total is rounded by itself: 1.25 becomes 1.375 and so
// 1.38, although the tax of 0.125 shows as 0.12.
TEST_F(TaxTest, TotalsAndComponentTaxesAreRoundedToCentsEachOnItsOwn)
{
    struct Case
    {
        const char* name;
        QString taxdetail;
        // True when the price already contains the tax, false when the tax comes on top.
        bool inclusive;
        const char* price;
        const char* exclusive;
        const char* total;
        QStringList taxes;
    };
    const Case cases[] = {
        {"11.00 inclusive at 10 %", kGst, true, "11", "10.00", "11.00", {"1.00"}},
        {"11.00 exclusive at 10 %", kGst, false, "11", "11.00", "12.10", {"1.10"}},
        {"10.00 at 10 % + 5 %", kGstAndCity, true, "10", "8.70", "10.00", {"0.87", "0.43"}},
        {"1.10 at 10 % + 5 %: taxes round apart, the rest is what the sale books",
         kGstAndCity,
         true,
         "1.10",
         "0.95",
         "1.10",
         {"0.10", "0.05"}},
        {"half cents go to the even cent: 1.375 and 0.125",
         kGst,
         false,
         "1.25",
         "1.25",
         "1.38",
         {"0.12"}},
        {"half cents go to the even cent: 4.125 and 0.375",
         kGst,
         false,
         "3.75",
         "3.75",
         "4.12",
         {"0.38"}},
        {"no components", QString(), true, "7.5", "7.50", "7.50", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tax tax = taxOf(c.taxdetail);
        const Db::Currency price = money(c.price);
        const Tax::Totals totals = tax.applytaxes(c.inclusive, price);
        EXPECT_EQ(totals.exclusive.toString(2), c.exclusive);
        EXPECT_EQ(totals.inclusive.toString(2), c.total);
        std::vector<Db::Currency> taxes;
        for (const auto& component : tax.components())
            taxes.push_back(tax.taxComponent(c.inclusive, price, component.rate));
        EXPECT_EQ(amounts(taxes), c.taxes);
    }
    // 10.00 x 0.15 / 1.15 is 1.304, so 1.30, which here is also the sum of the separate taxes 0.87
    // and 0.43.
    EXPECT_EQ(taxOf(kGstAndCity).taxComponent(true, money("10"), Tax::kAllComponents).toString(2),
              "1.30")
        << "-1 is the rate of all components together";
}

namespace {

// A non-negative fraction rounded half to even, worked out apart from the program's own code.
qint64 roundedHalfEven(qint64 numerator, qint64 denominator)
{
    // Whole numbers only, so no binary fraction can blur a tie. 125 cents at 10 % is 125000 /
    // 10000: whole is 12 and twice the remainder equals the denominator, a tie, and 12 is even and
    // stays. 137.5 would go up to 138.
    const qint64 whole = numerator / denominator;
    const qint64 twice = numerator % denominator * 2;
    return whole + (twice > denominator || (twice == denominator && whole % 2 != 0) ? 1 : 0);
}

bool isHalf(qint64 numerator, qint64 denominator)
{
    // An odd denominator can never give a tie, since twice the remainder is even.
    return numerator % denominator * 2 == denominator;
}

QString centsText(qint64 cents)
{
    // The locale is fixed so that the expected text does not change with the machine's settings.
    // Cents are padded to two digits: 1005 gives $10.05.
    return QStringLiteral("$%1.%2")
        .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(cents / 100))
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

TEST_F(TaxTest, EveryCentPriceMatchesExactArithmeticRoundedOnce)
{
    // Rates in ten-thousandths, as typed: 8.25 % is 825.
    struct RateSet
    {
        const char* name;
        std::vector<qint64> rates;
    };
    const RateSet sets[] = {{"8.25 %", {825}},
                            {"13 %", {1300}},
                            {"7 % + 7 %", {700, 700}},
                            {"10 % + 7.5 %", {1000, 750}}};
    // The number that stands for 1 in ten-thousandths: a rate of 825 divided by it is 0.0825.
    constexpr qint64 whole = 10000;
    int ties = 0;
    for (const RateSet& set : sets) {
        SCOPED_TRACE(set.name);
        QString taxdetail;
        qint64 total = 0;
        for (std::size_t i = 0; i < set.rates.size(); ++i) {
            // Both places marked %1 take the index, so the first component has the key HQ.0 and
            // the name "Tax 0".
            taxdetail += QStringLiteral("HQ.%1|HQ.gst|%2|0|0|Tax %1^")
                             .arg(i)
                             .arg(QString::number(double(set.rates[i]) / whole, 'g', 6));
            total += set.rates[i];
        }
        const Tax tax = taxOf(taxdetail);
        // Stops the test here if the text was read differently, because the loop below indexes the
        // components by the position of their rate.
        ASSERT_EQ(tax.count(), int(set.rates.size()));
        for (qint64 cents = 1; cents <= 99999; ++cents) {
            // The raw value counts ten-thousandths of the currency unit, so one cent is 100.
            const Db::Currency price = Db::Currency::fromRaw(cents * 100);
            // Given without tax: each component is price x rate, the total price x (1 + rates).
            ties += isHalf(cents * total + cents * whole, whole) ? 1 : 0;
            // The total is rounded once from the exact product, not added up from rounded taxes.
            // At 7 % + 7 %, 50 cents give 57, while the two taxes of 3.5 cents each round to 4 and
            // would make 58.
            const Tax::Totals fromExclusive = tax.applytaxes(false, price);
            ASSERT_EQ(fromExclusive.inclusive.raw(),
                      roundedHalfEven(cents * (whole + total), whole) * 100)
                << cents;
            // Given with tax: each component is price x rate / (1 + rates).
            qint64 componentSum = 0;
            QString popup;
            for (std::size_t i = 0; i < set.rates.size(); ++i) {
                const qint64 rate = set.rates[i];
                ties += isHalf(cents * rate, whole) + isHalf(cents * rate, whole + total);
                const qint64 outside = roundedHalfEven(cents * rate, whole);
                // The divisor holds the rates of all components, not just this one. At 7 % + 7 %,
                // a price of 114 cents contains 114 x 700 / 11400 = 7 cents of each tax.
                const qint64 inside = roundedHalfEven(cents * rate, whole + total);
                const auto& component = tax.components()[i];
                ASSERT_EQ(tax.taxComponent(false, price, component.rate).raw(), outside * 100)
                    << cents;
                ASSERT_EQ(tax.taxComponent(true, price, component.rate).raw(), inside * 100)
                    << cents;
                componentSum += inside;
                popup +=
                    QStringLiteral("\r\n+") + centsText(inside) + QLatin1Char(' ') + component.name;
            }
            // The part without tax is what is left of the price, as the sale books it.
            const Tax::Totals fromInclusive = tax.applytaxes(true, price);
            ASSERT_EQ(fromInclusive.exclusive.raw(), (cents - componentSum) * 100) << cents;
            // With one rate, the tax and the rest add up to whole cents, so rounding either one
            // gives the same split unless both end in half a cent. The single rates used here,
            // 8.25 % and 13 %, never do that. A set of 20 % would: 3 cents contain 0.5 of tax,
            // which rounds to 0 and leaves 3, while the rest of 2.5 rounds to 2.
            if (set.rates.size() == 1) {
                ASSERT_EQ(fromInclusive.exclusive.raw(),
                          roundedHalfEven(cents * whole, whole + total) * 100)
                    << cents << ": one rate, so also the price without tax rounded once";
            }
            // The popup takes the price as including tax, so it is compared with the parts worked
            // out from the inside.
            ASSERT_EQ(tax.taxPopup(price),
                      centsText(cents - componentSum) + QStringLiteral(" excluding tax") + popup)
                << cents << ": the hover text shows the totals";
        }
    }
    EXPECT_GT(ties, 0) << "half cents went to the even cent along the way";
}

TEST_F(TaxTest, TheTaxdetailTextReadsBackAsWritten)
{
    // Numbers are written with a point whatever the user's locale.
    const QLocale previous;
    // German writes a decimal comma, which would show up in the written text if the default locale
    // were used. The checks below are all EXPECT, so a failing one still reaches the line that
    // puts the old locale back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        const char* name;
        QString text;
        int count;
        // Differs from the text read when a number is put into plain form or a part could not be
        // used.
        QString written;
        QStringList names;
    };
    // Everything after the fifth | belongs to the name, which may therefore hold more of them. A
    // part counts only once its ^ is there. One with too few fields still takes its place as a
    // blank component, so the components after it keep their position.
    const Case cases[] = {
        {"one component", "a|b|0.1|0|0|GST^", 1, "a|b|0.1|0|0|GST^", {"GST"}},
        {"two components", kGstAndCity, 2, kGstAndCity, {"GST", "City Tax"}},
        {"a name holding |",
         "a|b|0.075|1.25|0.5|GST|State^",
         1,
         "a|b|0.075|1.25|0.5|GST|State^",
         {"GST|State"}},
        {"a number in exponent form", "a|b|1E-05|0|0|Tiny^", 1, "a|b|0.00001|0|0|Tiny^", {"Tiny"}},
        {"an empty text", "", 0, "", {}},
        {"a text without ^", "a|b|0.1|0|0|GST", 0, "", {}},
        {"a short part is an empty component",
         "a|b|0.1^a|b|0.05|0|0|City^",
         2,
         "||0|0|0|^a|b|0.05|0|0|City^",
         {"", "City"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tax tax = taxOf(c.text);
        EXPECT_EQ(tax.count(), c.count);
        EXPECT_EQ(tax.taxString(), c.written);
        QStringList names;
        for (const auto& component : tax.components())
            names << component.name;
        EXPECT_EQ(names, c.names);
    }
    QLocale::setDefault(previous);
}

TEST_F(TaxTest, RatesLoadForTheTaxLocationInKeyOrder)
{
    // Only HQ.10 and HQ.2 may load for G1: HQ.3 is for another location, HQ.4 is in another group
    // and HQ.5 is marked deleted. Keys sort as text, which puts HQ.10 before HQ.2.
    addRate("HQ.2", "G1", "GST", 0.1);
    addRate("HQ.10", "G1", "City Tax", 0.05);
    addRate("HQ.3", "G1", "Elsewhere", 0.2, "HQ.away");
    addRate("HQ.4", "G2", "Other Group", 0.3);
    addRate("HQ.5", "G1", "Retired", 0.4);
    db().execute(QStringLiteral("update taxrate set deleted=now() where k='HQ.5'"));
    addItem("HQ.belt", "G1", true);
    addItem("HQ.free", "G9", true);

    Tax byGroup;
    byGroup.setTaxgroupk("G1");
    EXPECT_EQ(byGroup.taxString(), "HQ.10|HQ.gst|0.05|0|0|City Tax^HQ.2|HQ.gst|0.1|0|0|GST^");
    EXPECT_EQ(byGroup.taxgroupk(), "G1");
    EXPECT_FALSE(byGroup.incTax());

    Tax byItem;
    byItem.setItemk("HQ.belt");
    EXPECT_EQ(byItem.taxString(), byGroup.taxString());
    EXPECT_TRUE(byItem.incTax()) << "the item's prices include tax";
    // The same object is used again to show that the rates of the belt do not linger: G9 has none,
    // so the components must be gone.
    byItem.setItemk("HQ.free");
    EXPECT_EQ(byItem.count(), 0);
    EXPECT_EQ(byItem.taxString(), "");
    EXPECT_TRUE(byItem.incTax()) << "an item without rates here leaves the flag";

    // The same group loaded two rates above, so only the cleared location can be the reason for
    // none now.
    DBCalls::settings().gLocation.clear();
    Tax nowhere;
    nowhere.setTaxgroupk("G1");
    EXPECT_EQ(nowhere.count(), 0) << "no tax location, no tax";
}

// In the expected lines, #n is the system account in slot n. A payment moves the tax in
// proportion: 5.50 of an 11.00 line containing 1.00 of tax books 0.50 as tax and the remaining
// 5.00 as Purchase. The tax paid so far is kept in the taxdetail text, and the amount paid starts
// at price less owing.
TEST_F(TaxTest, EachPaymentBooksItsTaxShareAndTheRestAsPurchase)
{
    struct Step
    {
        const char* amount;
        QStringList lines;
        QString taxdetail; // afterwards
        const char* linepaid;
    };
    struct Case
    {
        const char* name;
        QString taxdetail;
        const char* price;
        const char* owing;
        std::vector<Step> steps;
    };
    const QString paidHalf = QStringLiteral("HQ.1|HQ.gst|0.1|0|0.5|GST^");
    const QString paidAll = QStringLiteral("HQ.1|HQ.gst|0.1|0|1|GST^");
    // Taking money back is a negative amount. It lowers the paid tax from 1 to 0.5 and books the
    // tax between slots 0 and 10, where a payment uses 10 and 9; the Purchase part uses slots 1
    // and 9 both ways.
    const Case cases[] = {
        {"two payments of 5.50 on an 11.00 line",
         kGst,
         "11",
         "11",
         {{"5.5",
           {"#10 -0.50 GST", "#9 +0.50 GST", "#1 -5.00 Purchase", "#9 +5.00 Purchase"},
           paidHalf,
           "5.50"},
          {"5.5",
           {"#10 -0.50 GST", "#9 +0.50 GST", "#1 -5.00 Purchase", "#9 +5.00 Purchase"},
           paidAll,
           "11.00"}}},
        {"taking back 5.50 of the paid line",
         paidAll,
         "11",
         "0",
         {{"-5.5",
           {"#0 -0.50 GST", "#10 +0.50 GST", "#1 +5.00 Purchase", "#9 -5.00 Purchase"},
           paidHalf,
           "5.50"}}},
        {"amount 0 books nothing", paidHalf, "11", "5.5", {{"0", {}, paidHalf, "5.50"}}},
        {"1.10 at 10 % + 5 % paid at once",
         kGstAndCity,
         "1.10",
         "1.10",
         {{"1.10",
           {"#10 -0.10 GST", "#9 +0.10 GST", "#10 -0.05 City Tax", "#9 +0.05 City Tax",
            "#1 -0.95 Purchase", "#9 +0.95 Purchase"},
           "HQ.1|HQ.gst|0.1|0|0.1|GST^HQ.2|HQ.gst|0.05|0|0.05|City Tax^",
           "1.10"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tax tax;
        tax.oldorder(c.taxdetail, money(c.price), money(c.owing));
        // The steps share one tax object, so the second payment starts from what the first one
        // left.
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.amount);
            // A new block for each step, so that only the lines of that step are compared.
            Billing::cLedgerBlock block;
            tax.alterPaymentTotal(money(step.amount), block, fixedNow());
            EXPECT_EQ(linesOf(block), step.lines);
            EXPECT_EQ(tax.taxString(), step.taxdetail);
            EXPECT_EQ(tax.linepaid().toString(2), step.linepaid);
        }
    }
}

TEST_F(TaxTest, TheHoverTextShowsWhatTheBooksShow)
{
    struct Case
    {
        const char* name;
        QString taxdetail;
        const char* price;
        QString text;
    };
    const Case cases[] = {
        {"an 11.00 fee at 10 %", kGst, "11", "$10.00 excluding tax\r\n+$1.00 GST"},
        {"two components", kGstAndCity, "11.5",
         "$10.00 excluding tax\r\n+$1.00 GST\r\n+$0.50 City Tax"},
        {"the sale's own part, to the cent", kGstAndCity, "1.10",
         "$0.95 excluding tax\r\n+$0.10 GST\r\n+$0.05 City Tax"},
        {"no components", "", "11", "(No applicable taxes)"},
    };
    // RowTips gets its tax text through a registered popup, so the windows must be registered
    // before priceText() is asked.
    Billing::registerWindows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Db::Currency price = money(c.price);
        EXPECT_EQ(taxOf(c.taxdetail).taxPopup(price), c.text);
        // To QVariant, a shared pointer to a const Tax is a different type from one to a plain
        // Tax, so the const matters when the value is read back.
        const auto object = std::make_shared<const Tax>(taxOf(c.taxdetail));
        EXPECT_EQ(RowTips::priceText(QVariant::fromValue(object), QVariant::fromValue(price)),
                  c.text)
            << "a row's tax object";
        EXPECT_EQ(RowTips::priceText(c.taxdetail, QVariant::fromValue(price)), c.text)
            << "a row's taxdetail text";
    }
    // A row with no tax value at all reads the same as one whose tax has no components.
    EXPECT_EQ(RowTips::priceText(QVariant(), QVariant::fromValue(money("11"))),
              "(No applicable taxes)");
}

TEST_F(TaxTest, AnExistingItemGivesItsTaxObjectWhenItHasTaxdetail)
{
    // A row made by a plain select is enough: the columns taxdetail, buy and owing are given here,
    // and no order has to be stored.
    const auto row = [&](const QVariant& taxdetail) {
        return db().openNative(QStringLiteral("select ? as taxdetail, 11.0 as buy, 5.5 as owing"),
                               {taxdetail});
    };
    // Without taxdetail there is no object at all, so callers have to expect null rather than a
    // tax with no components.
    EXPECT_EQ(Financials::ordertax(*row(QVariant())), nullptr);

    // The 11.00 of buy is taken as including tax, which gives 10.00 without it, and the 5.50 paid
    // is buy less owing.
    const auto tax = Financials::ordertax(*row(kGst));
    ASSERT_NE(tax, nullptr);
    EXPECT_TRUE(tax->incTax());
    EXPECT_EQ(tax->totalexc().toString(2), "10.00");
    EXPECT_EQ(tax->totalinc().toString(2), "11.00");
    EXPECT_EQ(tax->linepaid().toString(2), "5.50");

    const auto copy = tax->clone();
    Billing::cLedgerBlock block;
    // This payment would raise the paid tax in the text from 0 to 0.5, so the unchanged text shows
    // that the two share no components.
    copy->alterPaymentTotal(money("5.5"), block, fixedNow());
    EXPECT_EQ(tax->taxString(), kGst) << "a clone's payments leave the original alone";
}
