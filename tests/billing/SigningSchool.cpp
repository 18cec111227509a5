/*
 * Builds the rows and shared settings that contract signing tests start from, and clears shared
 * callbacks afterwards. The base fixture is set up first, because the school and the database come
 * from it. option() then adds a way of paying to the contract type that SetUp adjusted, and
 * count() tells how many rows a table holds.
 */
#include "tests/billing/SigningSchool.h"

#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/RoutinesUser.h"
#include "core/ui/CoverageEditorOpener.h"
#include "platform/db/Connection.h"

void SigningSchool::SetUp()
{
    ContractSchoolTest::SetUp();
    ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
    DBCalls::settings().gLocation = QStringLiteral("HQ.home");
    Routines::setUser(QStringLiteral("HQ.staff"));
    const School& s = school();
    db().execNative("UPDATE [Contract Type] SET duration = '0.1.0', startfrom = '0|1|1|1', "
                    "warnbeforeend = NULL WHERE contracttypek = 'HQ.type1'");
    db().execNative("INSERT INTO [item types] (db, k, name, isstock) "
                    "VALUES ('HQ', 'HQ.fee1', 'Training fee', 0)");
    family = requirement(QStringLiteral("Lee's family plan"), QDate(2024, 9, 1), QDate(),
                         {s.anna, s.chloe, s.ben});
}

void SigningSchool::TearDown()
{
    // These callbacks live outside the fixture, so one set by a test would carry over into the
    // next.
    Routines::setCoverageEditorOpener({});
    Financials::setWindowsReloader({});
    ContractSchoolTest::TearDown();
}

QString SigningSchool::option(const Terms& terms)
{
    db().execNative(
        "INSERT INTO [contract type bill options] (db, contracttypek, itemk, price, downpayment, "
        "bynuminstallments, installments, perinstallment, paymentstartfrom, paymentday) "
        "VALUES ('HQ', 'HQ.type1', 'HQ.fee1', ?, ?, ?, ?, ?, ?, '1|2|-1|2|1|1')",
        {QVariant::fromValue(money(terms.price)), QVariant::fromValue(money(terms.down)),
         terms.byCount, terms.count, QVariant::fromValue(money(terms.amount)),
         QString::fromLatin1(terms.startsOn)});
    // The insert names no billoptionk, so the key is read back through the identity of the row
    // just inserted.
    return db()
        .scalarNative("SELECT billoptionk FROM [contract type bill options] WHERE id = ?",
                      {db().lastIdentity()})
        .toString();
}

int SigningSchool::count(const char* table)
{
    // A table name cannot be a bound parameter; one with spaces must arrive already in brackets.
    return db()
        .scalarNative(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
        .toInt();
}
