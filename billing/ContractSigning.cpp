/*
 * Turns a chosen contract type and payment option into a signed contract. The charges are planned
 * first, from the option alone, and can be tested for dates before a given day; the caller then
 * passes them in with the rest of the contract, and writing stores them as given without working
 * them out again. The contract row goes in first because its key links the members, charges and
 * coverage period. Days out of contract that the new period covers are removed last, and
 * everything is committed together.
 */
#include "billing/ContractSigning.h"

#include "billing/cBillOption.h"
#include "billing/cContract.h"
#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "recurrence/Scheduling.h"

#include <algorithm>

namespace ContractSigning {
namespace {

QVariant money(Db::Currency amount)
{
    return QVariant::fromValue(amount);
}

// Hands the key back unchanged, so it can wrap an insert directly; an empty key becomes an error
// that names what was being inserted.
QString requireKey(const QString& key, const char* what)
{
    if (key.isEmpty())
        throw talvora::Error(
            QStringLiteral("The new %1 was given no key.").arg(QLatin1String(what)));
    return key;
}

// The row holds its own copy of the descriptions, price and payment terms beside the type's key.
// Values are matched by position, and active is the literal True with no parameter: c.end is
// followed directly by the down payment. Both pointers are dereferenced unchecked here, so write
// tests them first.
QString insertContract(const NewContract& c)
{
    const cContract& type = *c.type;
    const cBillOption& option = *c.option;
    return DBCalls::insertkeyed(
        QStringLiteral("insert into [Contract] (db, billtok, contractconfigk, contractconfigdesc, "
                       "contracttypek, contracttypedesc, billitemk, price, startdate, enddate, "
                       "active, downpayment, StartFrom, bynuminstallments, installments, "
                       "perinstallment, paymentstartfrom, paymentday, warnbeforeend, rollover, "
                       "datelock) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, True, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?)"),
        {DBCalls::gDB(),
         c.payerKey,
         c.requirementKey,
         c.requirementDescription,
         type.contractk(),
         type.description,
         option.itemk,
         money(option.price),
         c.start,
         c.end,
         money(option.downpayment),
         type.DB_startfrom(),
         option.bynuminstallments,
         option.installments,
         money(option.perinstallment),
         option.DB_startsOn(),
         option.DB_paydaystr(),
         c.warnBeforeEnd,
         type.rollover,
         option.locked ? QVariant(option.dateLock) : QVariant()},
        QStringLiteral("[Contract]"), false);
}

void addMembers(const QString& contract, const QStringList& members)
{
    Db::Connection& conn = DBCalls::gConn();
    for (const QString& member : members) {
        // A member listed twice keeps one row.
        if (conn.execute(QStringLiteral("update [Contract Members] set updated=now() where "
                                        "contractk=? and memberk=? and deleted is null"),
                         {contract, member}) == 0)
            conn.execute(
                QStringLiteral("insert into [Contract Members] (contractk, memberk) values (?, ?)"),
                {contract, member});
    }
}

// The same fee item is recorded on each charge, the down payment included.
void addCharges(const QString& contract, const QString& fee, const QList<Charge>& charges)
{
    for (const Charge& charge : charges)
        DBCalls::gConn().execute(
            QStringLiteral("insert into [contract schedule] (contractk, chargeon, description, "
                           "recordas, amount) values (?, ?, ?, ?, ?)"),
            {contract, charge.chargeOn, charge.description, fee, money(charge.amount)});
}

// Only days recorded under this contract's own requirement are removed, and only for its members.
// The parameters follow the placeholders: requirement, members, start, then the day after the end.
// A contract ending 31 March deletes days before 1 April.
void removeCoveredDaysOut(const NewContract& c)
{
    QStringList marks;
    QVariantList params{c.requirementKey};
    for (const QString& member : c.members) {
        marks << QStringLiteral("?");
        params << member;
    }
    // Both ends are covered; a day stored with a time still counts as its day.
    params << c.start << c.end.addDays(1);
    DBCalls::gConn().execute(
        QStringLiteral("delete from [days out of contract] where contractconfigk=? and memberk "
                       "in (%1) and [training date]>=? and [training date]<?")
            .arg(marks.join(QLatin1Char(','))),
        params);
}

} // namespace

// Changes the option as well as reading it: recalc runs first, and the instalment count and
// amounts are read after it. The schedule must likewise be calculated before paymentDate is asked
// for any date.
QList<Charge> plannedCharges(cBillOption& option, const QDate& start, const QDate& today)
{
    option.recalc();
    QList<Charge> charges;
    // A zero down payment adds no charge; any other falls due today, whatever the contract's
    // start.
    if (option.downpayment > Db::Currency())
        charges.append({today, QStringLiteral("Down Payment"), option.downpayment});
    QDate reference = today;
    option.CalculatePaymentSchedule(start, reference);
    const qint32 count = option.installments;
    // Instalments are numbered from 1 and the final one takes lastpayment. With a count of 3, the
    // first two charge perinstallment and the third lastpayment; a count of 1 charges lastpayment
    // alone, and 0 adds nothing.
    for (qint32 i = 1; i <= count; ++i)
        charges.append({option.paymentDate(i),
                        Scheduling::ordinalText(i) + QStringLiteral(" Instalment"),
                        i < count ? option.perinstallment : option.lastpayment});
    return charges;
}

// A charge on the day itself does not count as before it, and an empty list gives false.
bool anyBefore(const QList<Charge>& charges, const QDate& day)
{
    return std::any_of(charges.begin(), charges.end(),
                       [&](const Charge& charge) { return charge.chargeOn < day; });
}

QString write(const NewContract& c)
{
    // Tested before the transaction opens, since the helpers below dereference both pointers.
    if (!c.type || !c.option || c.type->contractk().isEmpty())
        throw talvora::Error(
            QStringLiteral("The contract has no contract type or payment option."));
    Db::Transaction transaction(DBCalls::gConn());
    const QString key = requireKey(insertContract(c), "contract");
    addMembers(key, c.members);
    addCharges(key, c.option->itemk, c.charges);
    // The coverage period starts with the contract's own dates. Its key is only checked for being
    // present; the caller gets the contract's key.
    requireKey(DBCalls::insertkeyed(QStringLiteral("insert into [Contract Coverage] (db, "
                                                   "contractk, startdate, enddate) values (?, ?, "
                                                   "?, ?)"),
                                    {DBCalls::gDB(), key, c.start, c.end},
                                    QStringLiteral("[Contract Coverage]"), false,
                                    QStringLiteral("coveragek")),
               "coverage period");
    // Done before the commit, so the days out disappear only if the contract that covers them is
    // stored.
    removeCoveredDaysOut(c);
    transaction.commit();
    return key;
}

} // namespace ContractSigning
