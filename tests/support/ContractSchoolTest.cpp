/*
 * Seeds the test database through native SQL on the fixture's connection db(), so that tests meet
 * stored rows as the program would. The builders chain by key: member() and classTime() give the
 * keys that attend() takes, requirement() gives the key contract() copies from, and cover() and
 * charge() hang on a contract's key. So a row must exist before the one that refers to it.
 * school() runs the chain once, keeping the keys in m_school, and rows() reads results back as
 * text to compare.
 */
#include "tests/support/ContractSchoolTest.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

// The inserts leave the key column out, so the key is read back from the new row by its numeric
// id. Call it straight after the insert, on the same connection, before another insert moves
// lastIdentity(). Table and column names cannot be bound as parameters, hence arg(); the brackets
// allow names with spaces.
QString ContractSchoolTest::lastKey(const QString& table, const QString& keyColumn)
{
    return db()
        .scalarNative(QStringLiteral("SELECT [%1] FROM [%2] WHERE id = ?").arg(keyColumn, table),
                      {db().lastIdentity()})
        .toString();
}

QString ContractSchoolTest::member(const QString& given, const QString& surname,
                                   const QString& dojang, bool active)
{
    // The membership number is the initials, "AL" for Anna Lee, so two members with the same
    // initials share one.
    db().execNative("INSERT INTO [Members] (db, [Given Names], Surname, dojang, active, "
                    "[Membership Number]) VALUES ('HQ', ?, ?, ?, ?, ?)",
                    {given, surname, dojang, active, given.left(1) + surname.left(1)});
    return lastKey(QStringLiteral("Members"), QStringLiteral("k"));
}

QString ContractSchoolTest::classTime(int weekday, int startMinutes)
{
    // The start is in minutes after midnight: 18 * 60 = 1080 is six in the evening. The class
    // starts on 2024-01-01, before every training day that school() records.
    db().execNative("INSERT INTO [ClassTimes] (db, class, day, [start time], duration, started, "
                    "recurtype, recurfreq) VALUES ('HQ', 'HQ.class1', ?, ?, 60, ?, 0, 1)",
                    {weekday, startMinutes, QDate(2024, 1, 1)});
    return lastKey(QStringLiteral("ClassTimes"), QStringLiteral("k"));
}

void ContractSchoolTest::attend(const QString& member, const QString& classTime, const QDate& day)
{
    // The day is not checked against the weekday of the class time; the caller keeps the two in
    // step.
    db().execNative("INSERT INTO [Attendance] (db, member, class, [when]) VALUES ('HQ', ?, ?, ?)",
                    {member, classTime, day});
}

void ContractSchoolTest::grade(const QString& member, const QString& art, const QString& belt,
                               int level)
{
    // OR IGNORE lets several members hold one belt: a row that would break a unique key is
    // skipped, and the stored belt keeps its first level.
    db().execNative("INSERT OR IGNORE INTO [belts] (db, k, art, level, description) "
                    "VALUES ('HQ', ?, ?, ?, ?)",
                    {belt, art, level, belt});
    // Here [membership number] takes the member's key, not the initials that member() writes to
    // the column of that name in Members. The result is the belt's key.
    db().execNative("INSERT INTO [gradings] (db, [membership number], artk, [when], result) "
                    "VALUES ('HQ', ?, ?, ?, ?)",
                    {member, art, QDate(2024, 6, 1), belt});
}

void ContractSchoolTest::requireDatum(const QString& member, const QString& field)
{
    db().execNative("INSERT INTO [datareq] (student, field, src) VALUES (?, ?, 2)",
                    {member, field});
}

QString ContractSchoolTest::requirement(const QString& description, const QDate& from,
                                        const QDate& to, const QStringList& members)
{
    // value(0) gives an empty payer for an empty list, where at(0) would assert. An invalid end
    // date is bound as an empty QVariant, which leaves the requirement open-ended.
    db().execNative(
        "INSERT INTO [Contract Config] (db, contracttypek, Description, billtok, "
        "effectivefrom, effectiveto) VALUES ('HQ', 'HQ.type1', ?, ?, ?, ?)",
        {description, members.value(0), from, to.isValid() ? QVariant(to) : QVariant()});
    // Taken before the member rows go in, since their inserts would move lastIdentity() off the
    // requirement.
    const QString key =
        lastKey(QStringLiteral("Contract Config"), QStringLiteral("contractconfigk"));
    for (const QString& m : members)
        db().execNative("INSERT INTO [Contract Config Members] (contractconfigk, memberk) "
                        "VALUES (?, ?)",
                        {key, m});
    return key;
}

void ContractSchoolTest::removeFromRequirement(const QString& requirement, const QString& member,
                                               const QDate& day)
{
    // The row stays and only gets its dates. The test for deleted IS NULL keeps the date of an
    // earlier removal when the same member is taken off twice.
    db().execNative("UPDATE [Contract Config Members] SET deleted = ?, updated = ? "
                    "WHERE contractconfigk = ? AND memberk = ? AND deleted IS NULL",
                    {day, day, requirement, member});
}

QString ContractSchoolTest::contract(const QString& requirement, const QStringList& members,
                                     const QString& typeDescription, const QDate& start,
                                     const QDate& end, const QVariant& warnBeforeEnd,
                                     Db::Currency price)
{
    // Payer, description and type are copied from the requirement's row, so the contract agrees
    // with it. The requirement must exist: without a matching row the SELECT inserts nothing, and
    // lastKey() would have no new contract to find.
    db().execNative(
        "INSERT INTO [Contract] (db, billtok, contractconfigk, contractconfigdesc, contracttypek, "
        "contracttypedesc, price, startdate, enddate, active, warnbeforeend) "
        "SELECT 'HQ', billtok, contractconfigk, Description, contracttypek, ?, ?, ?, ?, 1, ? "
        "FROM [Contract Config] WHERE contractconfigk = ?",
        {typeDescription, QVariant::fromValue(price), start, end, warnBeforeEnd, requirement});
    const QString key = lastKey(QStringLiteral("Contract"), QStringLiteral("k"));
    for (const QString& m : members)
        db().execNative("INSERT INTO [Contract Members] (contractk, memberk) VALUES (?, ?)",
                        {key, m});
    // The coverage key is dropped here; a test that wants to change this first period has to read
    // the key from the table.
    cover(key, start, end);
    return key;
}

QString ContractSchoolTest::cover(const QString& contract, const QDate& start, const QDate& end)
{
    // A plain insert, so a contract can get further periods. The contract's own startdate and
    // enddate stay as they are, here and in changeCover().
    db().execNative("INSERT INTO [Contract Coverage] (db, contractk, StartDate, EndDate) "
                    "VALUES ('HQ', ?, ?, ?)",
                    {contract, start, end});
    return lastKey(QStringLiteral("Contract Coverage"), QStringLiteral("coveragek"));
}

void ContractSchoolTest::changeCover(const QString& coverage, const QDate& start, const QDate& end)
{
    db().execNative("UPDATE [Contract Coverage] SET StartDate = ?, EndDate = ? WHERE coveragek = ?",
                    {start, end, coverage});
}

void ContractSchoolTest::deleteContract(const QString& contract)
{
    // Only marks the contract as deleted, on a fixed day; its members, coverage and charges stay
    // in their tables.
    db().execNative("UPDATE [Contract] SET deleted = ? WHERE k = ?",
                    {QDate(2024, 11, 1), contract});
}

void ContractSchoolTest::charge(const QString& contract, const QDate& on,
                                const QString& description, Db::Currency amount, bool charged)
{
    // A charged item counts as charged on the very day it was due, so one date fills both columns;
    // a pending one leaves Charged empty.
    db().execNative("INSERT INTO [contract schedule] (contractk, ChargeOn, Description, recordAs, "
                    "Amount, Charged) VALUES (?, ?, ?, 'HQ.fee1', ?, ?)",
                    {contract, on, description, QVariant::fromValue(amount),
                     charged ? QVariant(on) : QVariant()});
}

Db::Currency ContractSchoolTest::money(const char* amount)
{
    return Db::Currency::fromString(QLatin1String(amount)).value();
}

QStringList ContractSchoolTest::rows(const QString& sql, const QVariantList& params)
{
    return rowsOn(db(), sql, params);
}

QStringList ContractSchoolTest::rowsOn(Db::Connection& connection, const QString& sql,
                                       const QVariantList& params)
{
    // No rows give an empty list. A row of "a", Null and "c" reads "a||c", so the number of fields
    // still shows.
    QStringList out;
    auto rs = connection.openNative(sql, params);
    for (; !rs->eof(); rs->moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs->fieldCount(); ++i)
            fields << rs->value(i).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

void ContractSchoolTest::locationsAndArt()
{
    // The keys are written out because member() and school() use them as fixed text. Nothing
    // guards against a second call, which would insert the rows again.
    db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.loc', 'Main Dojo'), "
                    "('HQ', 'HQ.far', 'Uptown Hall')");
    db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                    "('HQ.1', 'HQ.loc'), ('HQ.1', 'HQ.far')");
    db().execNative("INSERT INTO art (db, k, name, display) VALUES "
                    "('HQ', 'HQ.karate', 'Karate', 1)");
}

const ContractSchoolTest::School& ContractSchoolTest::school()
{
    if (m_built)
        return m_school;
    // Set before the first insert, so a build that throws midway is not started again on top of
    // its own rows.
    m_built = true;
    School& s = m_school;
    db().execNative(
        "INSERT INTO [Contract Type] (db, contracttypek, description) VALUES ('HQ', 'HQ.type1', "
        "'Adult training')");
    s.anna = member(QStringLiteral("Anna"), QStringLiteral("Lee"));
    s.ben = member(QStringLiteral("Ben"), QStringLiteral("Okafor"));
    s.chloe = member(QStringLiteral("Chloe"), QStringLiteral("Park"));
    s.dev = member(QStringLiteral("Dev"), QStringLiteral("Singh"), QStringLiteral("HQ.far"), false);
    grade(s.anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.blue"), 3);
    s.monday = classTime(1, 18 * 60);
    s.wednesday = classTime(3, 18 * 60);

    s.adults = requirement(QStringLiteral("Adult program"), QDate(2024, 9, 1), QDate(),
                           {s.anna, s.ben, s.chloe});
    // Her only training, on 2024-09-09, falls before this removal.
    removeFromRequirement(s.adults, s.chloe, QDate(2024, 10, 1));
    s.summer = requirement(QStringLiteral("Summer intensive"), QDate(2024, 7, 1),
                           QDate(2024, 8, 31), {s.anna});
    s.yearly = contract(s.adults, {s.anna}, QStringLiteral("Yearly"), QDate(2024, 9, 1),
                        QDate(2024, 10, 31), {}, money("600"));
    // Starts the day after the yearly contract ends, so Anna's cover has no gap. Thirty days
    // before 2024-11-30 is 2024-10-31, so on 2024-11-15 the warning is already due.
    s.monthly = contract(s.adults, {s.anna}, QStringLiteral("Monthly"), QDate(2024, 11, 1),
                         QDate(2024, 11, 30), 30, money("90"));
    // The charges of each contract add up to its price: 100 + 500 = 600 and 45 + 45 = 90. Both
    // pending ones fall due after 2024-11-15.
    charge(s.yearly, QDate(2024, 9, 1), QStringLiteral("Down Payment"), money("100"), true);
    charge(s.yearly, QDate(2024, 12, 1), QStringLiteral("1st Instalment"), money("500"), false);
    charge(s.monthly, QDate(2024, 11, 1), QStringLiteral("Down Payment"), money("45"), true);
    charge(s.monthly, QDate(2024, 11, 20), QStringLiteral("1st Instalment"), money("45"), false);

    // Inside the summer requirement but before the yearly contract begins, so this day is out of
    // contract. Anna's next two days fall in the yearly and the monthly contract.
    attend(s.anna, s.monday, QDate(2024, 8, 26));
    attend(s.anna, s.monday, QDate(2024, 9, 2));
    attend(s.anna, s.wednesday, QDate(2024, 11, 13));
    // Both days are within the adult program, but its contracts list only Anna, so both count as
    // out of contract.
    attend(s.ben, s.monday, QDate(2024, 9, 2));
    attend(s.ben, s.wednesday, QDate(2024, 9, 4));
    attend(s.chloe, s.monday, QDate(2024, 9, 9));
    // Dev is on no requirement, so this day asks for no contract.
    attend(s.dev, s.monday, QDate(2024, 9, 2));
    return s;
}
