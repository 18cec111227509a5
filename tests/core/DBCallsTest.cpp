// The program's database calls: system variables and settings, the current user, record keys,
// the SQL text helpers and the order inserts.
#include "core/DBCalls.h"

#include "core/RoutinesUser.h"
#include "core/cTax.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "tests/support/SchemaTest.h"

#include <QLocale>

using namespace DBCalls;

namespace {

// Stands in for a tax in the order item tests: taxString() hands back the given text unchanged, so
// the taxdetail column can be compared with it character for character.
class FixedTax final : public cTax
{
public:
    explicit FixedTax(QString text) : m_text(std::move(text)) {}
    QString taxString() const override { return m_text; }

private:
    QString m_text;
};

// Sets the default locale for one scope.
class LocaleScope
{
public:
    // m_previous is built before this body runs, and a default-constructed QLocale copies the
    // default in force at that moment. That is why it holds the old locale and the destructor can
    // put it back, even when a test leaves its scope early.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

// The tests call DBCalls and then read the tables back with plain SQL through these two helpers,
// so a wrong write can't be hidden by a matching mistake in the function that reads.
class DBCallsTest : public SchemaTest
{
protected:
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        return db().scalarNative(sql, params);
    }
    // The column name is put into the text because a parameter can only stand for a value. The
    // brackets are needed for names such as order, an SQL keyword, and supply date, which has a
    // space.
    QVariant itemColumn(const QString& key, const QString& column)
    {
        return scalar(QStringLiteral("select [%1] from [order items] where k=?1").arg(column),
                      {key});
    }
};

// --- System variables and settings -------------------------------------------------------

TEST_F(DBCallsTest, GetsysvarGivesTheDefaultForAMissingRowOrNull)
{
    // The default "x" differs from the stored value, so it would show if the row were not found.
    // The second call finds the same row with the name in lower case.
    EXPECT_EQ(getsysvar("DB Version", "x"), "3.3.2");
    EXPECT_EQ(getsysvar("db version", "x"), "3.3.2");
    db().execNative("delete from [System Variables] where variable='Location'");
    EXPECT_EQ(getsysvar("Location", ""), "");
    EXPECT_EQ(getsysvar("Location", "fallback"), "fallback");
    // Here the row exists but its value is null, which must give the default just as a missing row
    // does.
    db().execNative("update [System Variables] set value=null where variable='Organisation'");
    EXPECT_EQ(getsysvar("Organisation", "none"), "none");
}

TEST_F(DBCallsTest, SetsysvarUpdatesOrInsertsAndKeepsTheUpdateFlagInStep)
{
    // The apostrophes must come back unchanged, and the count of 1 shows that the existing row was
    // updated and no second one added.
    setsysvar("Organisation", "O'Brien's Dojang");
    EXPECT_EQ(getsysvar("Organisation", ""), "O'Brien's Dojang");
    EXPECT_EQ(scalar("select count(*) from [System Variables] where variable='Organisation'"), 1);

    // With the row gone, the same call has to insert it.
    db().execNative("delete from [System Variables] where variable='Location'");
    setsysvar("Location", "HQ.7");
    EXPECT_EQ(getsysvar("Location", ""), "HQ.7");

    // No loadsettings() runs between these lines: setsysvar itself must bring the cached flag into
    // step with the stored value.
    setsysvar("Check for Updates", "1");
    EXPECT_TRUE(settings().gCheckUpdates);
    setsysvar("Check for Updates", "0");
    EXPECT_FALSE(settings().gCheckUpdates);
}

TEST_F(DBCallsTest, LoadsettingsConvertsTheStoredTexts)
{
    struct Case
    {
        const char* variable;
        QVariant stored; // Null: the row is missing
        // A function and not a value, since the setting has to be read after loadsettings() has
        // run for the case and not when the table is built.
        std::function<QVariant()> cached;
        QVariant expected;
    };
    const auto checkUpdates = [] { return QVariant(settings().gCheckUpdates); };
    const auto photoExpires = [] { return QVariant(int(settings().gPhotoExpires)); };
    const auto autoCalls = [] { return QVariant(settings().gAutoCalls); };
    const auto lastRatings = [] { return QVariant(settings().gLastRatings); };
    const auto location = [] { return QVariant(settings().gLocation); };
    // Each setting has its own rule. Check for Updates compares as a number, so "1.0" is on and
    // "2" is off. Photo Expires drops the fraction, 12.5 giving 12, and falls back to 1095 for
    // letters, for 99999 and for a missing row. A missing row means off for Check for Updates but
    // on for Auto Calls.
    const Case cases[] = {
        {"Check for Updates", "1", checkUpdates, true},
        {"Check for Updates", "1.0", checkUpdates, true},
        {"Check for Updates", "2", checkUpdates, false},
        {"Check for Updates", QVariant(), checkUpdates, false},
        {"Photo Expires", "730", photoExpires, 730},
        {"Photo Expires", "12.5", photoExpires, 12},
        {"Photo Expires", "letters", photoExpires, 1095},
        {"Photo Expires", "99999", photoExpires, 1095},
        {"Photo Expires", QVariant(), photoExpires, 1095},
        {"Auto Calls", "-1", autoCalls, true},
        {"Auto Calls", "True", autoCalls, true},
        {"Auto Calls", "False", autoCalls, false},
        {"Auto Calls", "0", autoCalls, false},
        {"Auto Calls", QVariant(), autoCalls, true},
        {"Last Ratings", "45611", lastRatings, 45611},
        {"Last Ratings", QVariant(), lastRatings, 0},
        {"Location", "HQ.3", location, "HQ.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(c.variable, c.stored.toString()).toStdString());
        // The row is removed first so that a case without a stored value really has none, and no
        // value from the schema or the case before is left to be read.
        db().execNative("delete from [System Variables] where variable=?1", {c.variable});
        if (c.stored.isValid()) {
            db().execNative("insert into [System Variables] (variable, value) values (?1, ?2)",
                            {c.variable, c.stored});
        }
        loadsettings();
        EXPECT_EQ(c.cached(), c.expected);
    }
}

TEST_F(DBCallsTest, SetinstructorTakesTheKeyOrTheInstructorVariable)
{
    // No key is given and the Instructor variable supplies none yet, so the call fails with one
    // critical message and leaves the current user empty.
    EXPECT_FALSE(setinstructor(""));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Instructor not set");
    EXPECT_EQ(dialogs().messages()[0].text, "You  set the 'I am' field in the options box to you");
    EXPECT_EQ(dialogs().messages()[0].icon, Dialogs::Icon::Critical);
    EXPECT_EQ(Routines::gUser(), "");

    setsysvar("Instructor", "HQ.1");
    EXPECT_TRUE(setinstructor(""));
    EXPECT_EQ(Routines::gUser(), "HQ.1");
    // A key that is passed in wins over the variable, which still holds HQ.1.
    EXPECT_TRUE(setinstructor("HQ.9"));
    EXPECT_EQ(Routines::gUser(), "HQ.9");
    EXPECT_TRUE(checkinstructor());
    // Still the one message from the first call: the successful calls and checkinstructor() showed
    // none.
    EXPECT_EQ(dialogs().messages().size(), 1);
}

// --- SQL text ---------------------------------------------------------------------------

TEST_F(DBCallsTest, SqldateWritesTheDayInPlainDecimalInAnyLocale)
{
    // German groups digits with a point, so a year formatted by the locale could come out as 2.024
    // and break the SQL.
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        QDateTime moment;
        QString expected;
    };
    // The time of day is dropped, even one second before midnight, and months and days are not
    // padded: 5 March gives 3,5 and not 03,05.
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 30)), "dateserial(2024,3,5)"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), "dateserial(1999,12,31)"},
        {QDateTime(QDate(9999, 1, 10), QTime(0, 0)), "dateserial(9999,1,10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(sqldate(c.moment), c.expected);
        EXPECT_EQ(sqldate(c.moment.date()), c.expected);
    }
    // The text runs as the same day.
    EXPECT_DOUBLE_EQ(scalar("select " + sqldate(QDate(2024, 3, 5))).toDouble(),
                     Db::toSerial(QDate(2024, 3, 5)));
}

TEST_F(DBCallsTest, NulldefaultReplacesOnlyNull)
{
    // An invalid QVariant and a null read from the database both count as null.
    EXPECT_EQ(nulldefault(QVariant(), 5), 5);
    EXPECT_EQ(nulldefault(scalar("select null"), "x"), "x");
    // An empty text and a zero are values and must survive, although both would pass for "nothing"
    // in a looser test.
    EXPECT_EQ(nulldefault(QString(""), "x"), QString(""));
    EXPECT_EQ(nulldefault(0, 5), 0);
}

// --- Record keys ------------------------------------------------------------------------

TEST_F(DBCallsTest, InsertkeyedWritesSiteCodeDotIdIntoTheNewRow)
{
    struct Case
    {
        const char* sql;
        const char* table;
        const char* keyColumn;
        bool ownTransaction;
    };
    // A placeholder key keeps the key-fill trigger out of the way: the key must come from
    // insertkeyed itself.
    const Case cases[] = {
        {"insert into family (db, k, fname) values (?1, 'placeholder', ?2)", "family", "k", false},
        {"insert into family (db, fname) values (?1, ?2)", "[family]", "k", true},
        {"insert into [meta-field] (db, metak, name) values (?1, 'placeholder', ?2)",
         "[meta-field]", "metak", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // sqlite_sequence holds the bare table name, while insertkeyed is also given names in
        // brackets.
        const QString table = QString(c.table).remove('[').remove(']');
        // Rows and counter are both reset so that the next id is 1042. Two cases share the family
        // table: after the first its counter stands at 1042, and adding row 1041 again would not
        // lower it, so the second case would get 1043.
        db().execNative(QStringLiteral("delete from [%1]").arg(table));
        db().execNative("delete from sqlite_sequence where name=?1", {table});
        db().execNative(QStringLiteral("insert into [%1] (id, db) values (1041, 'HQ')").arg(table));
        const QString key =
            insertkeyed(c.sql, {"HQ", "O'Neill"}, c.table, c.ownTransaction, c.keyColumn);
        EXPECT_EQ(key, "HQ.1042");
        // The returned key is not enough; the same text must be stored in the key column, which is
        // metak for one of the tables.
        EXPECT_EQ(
            scalar(QStringLiteral("select [%1] from [%2] where id=1042").arg(c.keyColumn, table)),
            "HQ.1042");
        // The new row's id must still be the last identity after the key has been written.
        EXPECT_EQ(lastidentity(), "1042");
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(DBCallsTest, InsertkeyedOfAnInsertThatAddsNothingGivesNoKey)
{
    // This row is the trap. An insert that adds nothing leaves the last identity pointing here, so
    // writing a key without checking that a row was added would overwrite this placeholder.
    db().execNative("insert into family (db, k, fname) values ('HQ', 'placeholder', 'Lee')");
    const QString before = lastidentity();
    for (bool own : {false, true}) {
        SCOPED_TRACE(own);
        // The select matches nobody, so the statement succeeds with no rows. That is not an error:
        // the result is an empty key, and no transaction may stay open in either mode.
        const QString key = insertkeyed(
            "insert into family (db, fname) select db, fname from family where fname=?1",
            {"Nobody"}, "family", own);
        EXPECT_EQ(key, "");
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(scalar("select count(*) from family"), 1);
    EXPECT_EQ(scalar("select k from family"), "placeholder");
    EXPECT_EQ(lastidentity(), before);
}

TEST_F(DBCallsTest, InsertkeyedRollsItsOwnTransactionBackWhenAStatementFails)
{
    // Whichever of the first two statements fails, the error reaches the caller, no half-finished
    // row remains and the transaction is closed.
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        db().failStatement(failing);
        EXPECT_THROW(insertkeyed("insert into family (db, fname) values (?1, ?2)", {"HQ", "Park"},
                                 "family", true),
                     Db::DbError);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(scalar("select count(*) from family"), 0);
    }
    db().clearFailure();
    // Inside a caller's transaction it nests, and the caller's rollback takes it back too.
    {
        Db::Transaction outer(db());
        // Only the first three characters are compared, since the id that follows the site code is
        // not fixed here.
        EXPECT_EQ(insertkeyed("insert into family (db, fname) values (?1, ?2)", {"HQ", "Park"},
                              "family", true)
                      .left(3),
                  "HQ.");
        EXPECT_TRUE(db().inTransaction());
    }
    EXPECT_EQ(scalar("select count(*) from family"), 0);
}

// --- Orders ---------------------------------------------------------------------------

TEST_F(DBCallsTest, NeworderWritesTheMemberOrNull)
{
    // The arguments are the member, the order date and the key stored in ordered from.
    const QString withMember = neworder("HQ.5", QDate(2024, 11, 15), "HQ.1");
    const QString withoutMember = neworder("", QDate(2024, 11, 14), "HQ.1");
    EXPECT_TRUE(withMember.startsWith("HQ."));
    EXPECT_EQ(scalar("select [membership number] from [order] where k=?1", {withMember}), "HQ.5");
    EXPECT_EQ(scalar("select [ordered from] from [order] where k=?1", {withMember}), "HQ.1");
    EXPECT_DOUBLE_EQ(scalar("select [order date] from [order] where k=?1", {withMember}).toDouble(),
                     Db::toSerial(QDate(2024, 11, 15)));
    // An empty member must be stored as null. An empty text would read back as a valid QVariant
    // and fail here.
    EXPECT_FALSE(
        scalar("select [membership number] from [order] where k=?1", {withoutMember}).isValid());
}

// Runs neworderitem once for each way it chooses columns, with the same price, supplier code and
// description each time, so that a difference in the row comes from supplyTo, link, location, date
// and tax alone.
TEST_F(DBCallsTest, NeworderitemChoosesItsColumnsByTheFiveCases)
{
    db().execNative("insert into [item types] (db, k, name, [default buy]) "
                    "values ('HQ', 'HQ.20', 'Gi', 7.5)");
    // The undated cases expect exactly this moment back and 15 November 2024 in the row, so the
    // test relies on a clock that stands still on that day.
    const QDateTime now = Clock::now();
    const QDateTime lastWeek(QDate(2024, 11, 8), QTime(9, 0));
    const FixedTax gst("HQ.3|HQ.11|0.1|1.1364|0|GST^");
    // A tax with an empty text is not the same as no tax: it stores "" in taxdetail, while a null
    // pointer stores null.
    const FixedTax none("");

    struct Expected
    {
        QVariant supplyDate, startDate, description, supplierCode, location, supplyTo, taxDetail;
    };
    struct Case
    {
        const char* name;
        QString supplyTo, link, location;
        QDateTime date;
        const cTax* tax;
        // The date argument works both ways. With supplyTo set, a missing date is filled with the
        // current time and handed back; an undated item from stock stays undated.
        QDateTime handedBack;
        Expected expected;
    };
    const QVariant null;
    // supplyTo is looked at first, and a link then decides between 1 and 2. Without it a location
    // gives 3 or 4, depending on the date, and the rest is 5. In case 1 an item dated 8 November
    // starts on 1 November and is described as "Nov 2024" in place of the text passed in. Case 2
    // shows that serial 0 counts as undated and that the location is not stored. Case 5 stores
    // neither its link nor its date.
    const Case cases[] = {
        {"1 supplied, linked, undated",
         "HQ.5",
         "HQ.40",
         "",
         QDateTime(),
         &gst,
         now,
         {Db::toSerial(QDate(2024, 11, 15)), Db::toSerial(QDate(2024, 11, 1)), "Nov 2024", null,
          null, "HQ.5", "HQ.3|HQ.11|0.1|1.1364|0|GST^"}},
        {"1 supplied, linked, dated",
         "HQ.5",
         "HQ.40",
         "",
         lastWeek,
         nullptr,
         lastWeek,
         {Db::toSerial(QDate(2024, 11, 8)), Db::toSerial(QDate(2024, 11, 1)), "Nov 2024", null,
          null, "HQ.5", null}},
        {"2 supplied",
         "HQ.5",
         "",
         "HQ.30",
         Db::fromSerial(0),
         &none,
         now,
         {Db::toSerial(QDate(2024, 11, 15)), null, null, null, null, "HQ.5", ""}},
        {"3 from stock, undated",
         "",
         "",
         "HQ.30",
         QDateTime(),
         nullptr,
         QDateTime(),
         {null, null, "Men's gi", "grading", "HQ.30", null, null}},
        {"4 from stock, dated",
         "",
         "",
         "HQ.30",
         lastWeek,
         nullptr,
         lastWeek,
         {Db::toSerial(QDate(2024, 11, 8)), null, "Men's gi", "grading", "HQ.30", null, null}},
        {"5 plain",
         "",
         "HQ.40",
         "",
         lastWeek,
         &gst,
         lastWeek,
         {null, null, null, null, null, null, "HQ.3|HQ.11|0.1|1.1364|0|GST^"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because neworderitem may write to the date it is given and the cases are const.
        QDateTime date = c.date;
        const QString key =
            neworderitem("HQ.100", "HQ.20", Db::Currency::fromRaw(125000), c.tax, c.supplyTo, date,
                         c.link, c.location, "grading", "Men's gi");
        ASSERT_TRUE(key.startsWith("HQ."));
        EXPECT_EQ(date, c.handedBack);
        EXPECT_EQ(itemColumn(key, "order"), "HQ.100");
        EXPECT_EQ(itemColumn(key, "item type"), "HQ.20");
        // Raw currency counts ten-thousandths: 125000 / 10000 = 12.5.
        EXPECT_DOUBLE_EQ(itemColumn(key, "buy").toDouble(), 12.5);
        // The cost comes from the item type's default buy and not from the price passed in.
        EXPECT_DOUBLE_EQ(itemColumn(key, "cost").toDouble(), 7.5);
        EXPECT_EQ(itemColumn(key, "supply date"), c.expected.supplyDate);
        EXPECT_EQ(itemColumn(key, "startdate"), c.expected.startDate);
        EXPECT_EQ(itemColumn(key, "description"), c.expected.description);
        EXPECT_EQ(itemColumn(key, "suppliercode"), c.expected.supplierCode);
        EXPECT_EQ(itemColumn(key, "locationk"), c.expected.location);
        EXPECT_EQ(itemColumn(key, "supply to"), c.expected.supplyTo);
        EXPECT_EQ(itemColumn(key, "taxdetail"), c.expected.taxDetail);
        // Of the cases with a link, those with a start date store it. Case 5 also passes HQ.40,
        // yet its linkk must stay null.
        EXPECT_EQ(itemColumn(key, "linkk"),
                  c.expected.startDate.isValid() ? QVariant("HQ.40") : QVariant());
    }
}

TEST_F(DBCallsTest, NeworderitemWritesNumbersAndTextWhateverTheLocaleAndQuotes)
{
    // With a decimal comma, 1234.5 written into the SQL text would read as two values, 1234 and 5.
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    db().execNative("insert into [item types] (db, k, name, [default buy]) "
                    "values ('HQ', 'HQ.20', 'Gi', 1234.5678)");
    QDateTime undated;
    // The raw price is 12345000 / 10000 = 1234.5. The apostrophes and the semicolon test that the
    // texts cannot end a string or the statement early.
    const QString key = neworderitem("HQ.100", "HQ.20", Db::Currency::fromRaw(12345000), nullptr,
                                     "", undated, "", "HQ.30", "O'Sullivan's", "Men's gi; 'x'");
    ASSERT_FALSE(key.isEmpty());
    EXPECT_DOUBLE_EQ(itemColumn(key, "buy").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(itemColumn(key, "cost").toDouble(), 1234.5678);
    EXPECT_EQ(itemColumn(key, "suppliercode"), "O'Sullivan's");
    EXPECT_EQ(itemColumn(key, "description"), "Men's gi; 'x'");
    EXPECT_EQ(scalar("select count(*) from [order items]"), 1);

    // The linked month is named in the user's language.
    QDateTime dated(QDate(2024, 3, 5), QTime(10, 0));
    const QString linked =
        neworderitem("HQ.100", "HQ.99", {}, nullptr, "HQ.5", dated, "HQ.40", "", "", "");
    // The expected text is made with the default locale, which is German in this scope, so an
    // English month name fixed in the code would fail where the two differ.
    EXPECT_EQ(itemColumn(linked, "description"), QLocale().toString(QDate(2024, 3, 5), "MMM yyyy"));
    // An item type without a row costs 0.
    EXPECT_DOUBLE_EQ(itemColumn(linked, "cost").toDouble(), 0.0);
}

TEST_F(DBCallsTest, NeworderitemSetsSupplyToOnTheNewRowOnly)
{
    // The existing row's key is the same text as the supplyTo value below. An update that mixed
    // the two up would change this row and not the new one.
    db().execNative("insert into [order items] (db, k, [order]) values ('HQ', '1', 'HQ.100')");
    QDateTime date(QDate(2024, 11, 1), QTime(8, 0));
    const QString key = neworderitem("HQ.100", "HQ.20", {}, nullptr, "1", date, "", "", "", "");
    EXPECT_EQ(itemColumn(key, "supply to"), "1");
    EXPECT_FALSE(itemColumn("1", "supply to").isValid());
}

TEST_F(DBCallsTest, CountunsuppliedCountsOpenItemsOfTheMember)
{
    // Order HQ.1 belongs to member HQ.5 and has four HQ.20 items. One is supplied and one
    // cancelled, which leaves 2. The HQ.21 item and the other member's order must not count.
    db().execScript(R"(
        insert into [order] (db, k, [membership number]) values ('HQ', 'HQ.1', 'HQ.5'),
                                                                ('HQ', 'HQ.2', 'HQ.6');
        insert into [order items] (db, [order], [item type], [supply date], cancelled) values
            ('HQ', 'HQ.1', 'HQ.20', null, null),
            ('HQ', 'HQ.1', 'HQ.20', null, null),
            ('HQ', 'HQ.1', 'HQ.20', 45600, null),
            ('HQ', 'HQ.1', 'HQ.20', null, 45600),
            ('HQ', 'HQ.1', 'HQ.21', null, null),
            ('HQ', 'HQ.2', 'HQ.20', null, null);
    )");
    EXPECT_EQ(countunsupplied("HQ.20", "HQ.5"), 2);
    // Item type and member both match without regard to case.
    EXPECT_EQ(countunsupplied("hq.20", "hq.5"), 2);
    EXPECT_EQ(countunsupplied("HQ.20", "HQ.6"), 1);
    EXPECT_EQ(countunsupplied("HQ.22", "HQ.5"), 0);
}

TEST_F(DBCallsTest, StockavailableReadsTheAvailableStockView)
{
    // 9 received and 2 handed over; an item nothing came in for; a fee, which has no stock.
    db().execScript(R"(
        insert into [item types] (db, k, name, isstock) values ('HQ', 'HQ.20', 'Gi', 1),
            ('HQ', 'HQ.21', 'Belt', 1), ('HQ', 'HQ.22', 'Grading', 0);
        insert into [PO - Items] (db, k, [order], [item type], [count], buy, [supply date])
            values ('HQ', 'HQ.l1', 'HQ.p1', 'HQ.20', 9, 0, 45600);
        insert into [order items] (db, [order], [item type], [supply date]) values
            ('HQ', 'HQ.1', 'HQ.20', 45601), ('HQ', 'HQ.1', 'HQ.20', 45602),
            ('HQ', 'HQ.1', 'HQ.20', null);
    )");
    // 9 received less 2 handed over is 7; the third order item has no supply date and so takes
    // nothing from the stock.
    EXPECT_EQ(stockavailable("HQ.20"), 7);
    EXPECT_EQ(stockavailable("HQ.21"), 0);
    EXPECT_EQ(stockavailable("HQ.22"), 0);
    // This item type has no row at all, which also gives 0.
    EXPECT_EQ(stockavailable("HQ.23"), 0);
}
