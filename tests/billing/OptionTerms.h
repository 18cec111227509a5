// The money terms of a payment option as the tests write them, in plain decimal text.
#pragma once

#include "billing/cBillOption.h"
#include "tests/billing/BillingPrinters.h"
#include "tests/support/TestValues.h"

struct OptionTerms
{
    const char* price;
    const char* down;
    bool byCount;
    qint32 count;
    const char* amount;

    cBillOption option() const
    {
        cBillOption option;
        option.price = money(price);
        option.downpayment = money(down);
        option.bynuminstallments = byCount;
        option.installments = count;
        option.perinstallment = money(amount);
        return option;
    }
};
