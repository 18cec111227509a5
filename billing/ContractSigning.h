// Signing a contract: the charges a new contract will carry, and the one transaction that writes
// the contract with its covered members, charges and first coverage period and removes the days
// out of contract the period now covers.
#pragma once

#include "platform/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class cBillOption;
class cContract;

namespace ContractSigning {

struct Charge
{
    QDate chargeOn;
    QString description; // "Down Payment", "1st Instalment", ...
    Db::Currency amount;
};

// The down payment on `today` when there is one, then each instalment on its pay date for a
// contract starting on `start`. The option is recalculated first, so that the last instalment
// takes what the others leave and the charges total the price.
QList<Charge> plannedCharges(cBillOption& option, const QDate& start, const QDate& today);

// Whether any charge falls before the day.
bool anyBefore(const QList<Charge>& charges, const QDate& day);

struct NewContract
{
    QString requirementKey;
    QString requirementDescription;
    QString payerKey;
    const cContract* type = nullptr;
    const cBillOption* option = nullptr;
    QDate start;
    QDate end;
    QVariant warnBeforeEnd; // days, or Null for no warning
    QStringList members;
    QList<Charge> charges; // those to write
};

// Writes the contract in one transaction and returns its key. A failure rolls everything back
// before it reaches the caller (talvora::Error), so nothing of the contract stays.
QString write(const NewContract& contract);

} // namespace ContractSigning
