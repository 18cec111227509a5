// What other windows ask of a ledger account window: the account it shows, which a dropped
// "Transfer" button proposes as the source of a transfer or a payment.
#pragma once

#include <QObject>
#include <QString>

class AccountWindow
{
public:
    virtual ~AccountWindow() = default;
    // The key of the account chosen in the window's account combo; "" for none.
    virtual QString selectedAccountKey() const = 0;
};

Q_DECLARE_INTERFACE(AccountWindow, "org.talvora.AccountWindow")
