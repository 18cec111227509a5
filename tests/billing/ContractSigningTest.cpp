// The charges a new contract carries and the transaction that writes it: the instalments total
// the price exactly, and a member listed twice is covered once.
#include "billing/ContractSigning.h"

#include "billing/cBillOption.h"
#include "billing/cContract.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "tests/billing/SigningSchool.h"

using ContractSigning::Charge;

class ContractSigningTest : public SigningSchool
{
protected:
    // Stores the terms as a bill option and loads it back by key, then plans its charges with
    // today as both dates. Each charge becomes one line, such as "2024-12-01 1st Instalment
    // 100.00"; the expected lists below hold only while the clock stands at 2024-11-15.
    QStringList planned(const Terms& terms)
    {
        cBillOption loaded;
        loaded.setBilloptionk(option(terms));
        QStringList out;
        Db::Currency total;
        for (const Charge& charge :
             ContractSigning::plannedCharges(loaded, Clock::today(), Clock::today())) {
            out << charge.chargeOn.toString(Qt::ISODate) + QLatin1Char(' ') + charge.description +
                       QLatin1Char(' ') + charge.amount.toString(2);
            total += charge.amount;
        }
        // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value; the
        // list still goes back to be compared.
        EXPECT_EQ(total, money(terms.price)) << "the charges total the price";
        return out;
    }
};

TEST_F(ContractSigningTest, ChargesTotalThePriceWithTheLastInstalmentTakingTheRest)
{
    struct Case
    {
        const char* name;
        Terms terms;
        QStringList expected;
    };
    // The terms run: price, down payment, whether the count rules, count, instalment amount.
    // 100.00 in 3 gives 33.34 twice and leaves 100.00 - 66.68 = 33.32 for the last. A stored 33.33
    // yields the same three charges, so with the count given the stored amount does not set them.
    const Case cases[] = {
        {"down payment and three instalments",
         {"400", "100", true, 3, "100"},
         {"2024-11-15 Down Payment 100.00", "2024-12-01 1st Instalment 100.00",
          "2025-01-01 2nd Instalment 100.00", "2025-02-01 3rd Instalment 100.00"}},
        {"no down payment",
         {"200", "0", true, 2, "100"},
         {"2024-12-01 1st Instalment 100.00", "2025-01-01 2nd Instalment 100.00"}},
        {"count given, 100.00 in 3",
         {"100", "0", true, 3, "33.34"},
         {"2024-12-01 1st Instalment 33.34", "2025-01-01 2nd Instalment 33.34",
          "2025-02-01 3rd Instalment 33.32"}},
        {"amount given, 100.00 at 30.00",
         {"100", "0", false, 4, "30"},
         {"2024-12-01 1st Instalment 30.00", "2025-01-01 2nd Instalment 30.00",
          "2025-02-01 3rd Instalment 30.00", "2025-03-01 4th Instalment 10.00"}},
        {"stored amount a cent short of the count",
         {"100", "0", true, 3, "33.33"},
         {"2024-12-01 1st Instalment 33.34", "2025-01-01 2nd Instalment 33.34",
          "2025-02-01 3rd Instalment 33.32"}},
        {"paid in full", {"250", "250", true, 0, "0"}, {"2024-11-15 Down Payment 250.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planned(c.terms), c.expected);
    }
}

TEST_F(ContractSigningTest, AMemberListedTwiceIsCoveredOnce)
{
    cContract type;
    type.setContractk(QStringLiteral("HQ.type1"));
    cBillOption bill;
    bill.setBilloptionk(option({"100", "0", true, 1, "100"}));
    ContractSigning::NewContract contract;
    contract.requirementKey = family;
    contract.payerKey = school().anna;
    // The contract holds only pointers to the type and the option, so both locals must outlive the
    // call to write.
    contract.type = &type;
    contract.option = &bill;
    contract.start = QDate(2024, 12, 1);
    contract.end = QDate(2024, 12, 31);
    contract.members = {school().ben, school().ben};
    const QString key = ContractSigning::write(contract);
    // The whole list is compared, so a second row for Ben fails the test just as a missing one
    // does.
    EXPECT_EQ(rows("SELECT memberk FROM [Contract Members] WHERE contractk = ?", {key}),
              QStringList{school().ben});
}
