// The contract school ready for signing: its contract type runs one month from the signing
// day, payment options of that type are recorded as the fee HQ.fee1, the ledger's system
// accounts are loaded for the charges raised at signing, and "Family plan" (paid by Anna) covers
// Anna, Ben and Chloe with no contract yet.
#pragma once

#include "tests/support/ContractSchoolTest.h"

class SigningSchool : public ContractSchoolTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    struct Terms
    {
        const char* price;
        const char* down;
        bool byCount;
        qint32 count;
        const char* amount;
        // "fromcontractstart.years.months.days": the first instalment period counts from today
        const char* startsOn = "0.0.0.0";
    };
    // An option of the school's contract type paid on the 1st of every month.
    QString option(const Terms& terms);

    QString family; // the requirement
    int count(const char* table);
};
