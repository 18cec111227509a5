// The tax of one priced line, as the order inserts need it. Billing implements it; core only
// reads the components text it writes into [order items].taxdetail.
#pragma once

#include <QString>

class cTax
{
public:
    virtual ~cTax() = default;

    // Each component as "key|account key|rate|tax|paid|name" followed by "^"; empty when the
    // line has no components.
    virtual QString taxString() const = 0;
};
