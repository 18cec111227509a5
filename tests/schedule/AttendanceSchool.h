// The contract school with fees: a tax of 10 % at this installation's location, fees of the
// item library, packages and family discount schedules, and readers of what a recording wrote.
#pragma once

#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "recurrence/DaysOutOfContract.h"
#include "schedule/ClassFees.h"
#include "tests/support/ContractSchoolTest.h"

// Prepares a school in which attendance can be charged, and gives tests short ways to write fee
// data and read back what was billed. SetUp registers the queries and creates one tax rate; the
// writers then build on each other through plain keys: a fee first, then the packages or discount
// schedules that name it. The readers turn tables into text lines, so a test can compare a whole
// outcome at once. Everything goes through the one test database, so later calls see what earlier
// ones wrote.
class AttendanceSchool : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the inserts below need its database.
        ContractSchoolTest::SetUp();
        Attendance::registerContractQueries();
        Attendance::registerFeeQueries();
        // An empty list is the required result. A fatal failure here leaves SetUp before the
        // location and the tax exist, and GoogleTest then skips the test body.
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        DBCalls::settings().gLocation = QStringLiteral("HQ.home");
        db().execNative("INSERT INTO accounts (db, k, name, acctype) VALUES ('HQ', 'HQ.gstacc', "
                        "'GST Collected', 7)");
        // Two keys must match other values in this class: HQ.taxed is the tax group that fee()
        // writes, and HQ.home is the location set above. The rate is a fraction, so 0.1 means 10
        // %.
        db().execNative("INSERT INTO taxrate (db, k, name, rate, taxgroupk, taxlocationk, "
                        "accountk) VALUES ('HQ', 'HQ.gst', 'GST', 0.1, 'HQ.taxed', 'HQ.home', "
                        "'HQ.gstacc')");
    }

    // A fee of the item library; taxed at 10 % included in its price unless told otherwise.
    void fee(const QString& key, const QString& name, const QVariant& frequency,
             const QVariant& defaultSell = {}, bool taxed = true, bool incTax = true)
    {
        // An omitted default sell and the tax group of an untaxed fee are both bound as null
        // QVariants and so stored as NULL.
        db().execNative("INSERT INTO [item types] (db, k, name, frequency, [default sell], "
                        "taxgroup, incTax, isstock) VALUES ('HQ', ?, ?, ?, ?, ?, ?, 0)",
                        {key, name, frequency, defaultSell,
                         taxed ? QVariant(QStringLiteral("HQ.taxed")) : QVariant(), incTax});
    }
    // The package's fees with their prices, given to the members.
    void package(const QString& key, const QList<std::pair<QString, double>>& fees,
                 const QStringList& members)
    {
        db().execNative("INSERT INTO [Fee Groups] (DB, k, description, type) VALUES "
                        "('HQ', ?, ?, 1)",
                        {key, key});
        for (const auto& [item, price] : fees)
            db().execNative("INSERT INTO [Fee Group Link] (db, groupk, itemk, price) VALUES "
                            "('HQ', ?, ?, ?)",
                            {key, item, price});
        // The package key overwrites Members.fees, so a member holds one package and a later call
        // replaces it. An empty list leaves the package given to nobody.
        for (const QString& m : members)
            db().execNative("UPDATE Members SET fees = ? WHERE k = ?", {key, m});
    }
    // package() inserts no linkk, so tests read it back here. The lookup is by item alone; the
    // package plays no part in it.
    QString linkOf(const QString& fee)
    {
        return db()
            .scalarNative("SELECT linkk FROM [Fee Group Link] WHERE itemk = ?", {fee})
            .toString();
    }
    // The family key is fixed, so members passed in separate calls still end up in the same
    // family.
    void family(const QStringList& members)
    {
        for (const QString& m : members)
            db().execNative("UPDATE Members SET Family = 'HQ.fam1' WHERE k = ?", {m});
    }
    // One row of a discount schedule. Terms left out stay null and are stored as NULL: {.number =
    // 2, .subtract = 5} writes a subtract of 5 and no other term.
    struct Place
    {
        int number;
        QVariant subtract = {}, charge = {}, minimum = {}, maximum = {}, familyMaximum = {};
    };
    // The schedule's key is derived from the fee, as in HQ.lesson.discount, so a second call for
    // the same fee would use the same key again.
    void discount(const QString& fee, const QList<Place>& places)
    {
        const QString schedule = fee + QStringLiteral(".discount");
        db().execNative("INSERT INTO [Fee Discounts] (DB, k, description, feek) VALUES "
                        "('HQ', ?, 'Family', ?)",
                        {schedule, fee});
        for (const Place& p : places)
            db().execNative(
                "INSERT INTO [Discount Rows] (DB, FeeDiscount, [member number], "
                "subtract, charge, minimum, maximum, [family maximum]) "
                "VALUES ('HQ', ?, ?, ?, ?, ?, ?, ?)",
                {schedule, p.number, p.subtract, p.charge, p.minimum, p.maximum, p.familyMaximum});
    }

    // The text is placed straight after FROM, which lets a caller add a WHERE clause; values for
    // its question marks go in params.
    qint64 count(const QString& tableAndWhere, const QVariantList& params = {})
    {
        return db()
            .scalarNative(QStringLiteral("SELECT count(*) FROM ") + tableAndWhere, params)
            .toLongLong();
    }
    // The member's items as type|description|buy|start|end|supply day|linkk|classk.
    QStringList itemsOf(const QString& member)
    {
        // Only the member filters the rows, so cancelled items are listed too. Prices become text
        // with two decimals, 12 as 12.00, which keeps floating-point noise out of comparisons.
        return rows("SELECT oi.[item type], oi.description, printf('%.2f', oi.buy), "
                    "date(oi.startdate + 2415018.5), date(oi.enddate + 2415018.5), "
                    "date(oi.[supply date] + 2415018.5), oi.linkk, oi.classk "
                    "FROM [order items] oi JOIN [order] o ON o.k = oi.[order] "
                    "WHERE o.[membership number] = ? ORDER BY oi.id",
                    {member});
    }
    // The ledger as account|amount|description, in the order written.
    QStringList ledger()
    {
        return rows("SELECT account, printf('%.2f', amt), description FROM ledger ORDER BY id");
    }
    // Every table a recording writes, row by row.
    QStringList everything()
    {
        // Each table's name precedes its rows, so a row cannot seem to belong to another table.
        // Equal lists before and after a call show that these tables kept their contents.
        QStringList all;
        for (const char* table : {"Attendance", "[order]", "[order items]", "ledger",
                                  "[days out of contract]", "[student art]"})
            all << QLatin1String(table) << rows(QStringLiteral("SELECT * FROM ") + table);
        return all;
    }
};
