// Payment options: their stored texts and row, and the texts that name them.
#include "billing/cBillOption.h"
#include "platform/db/Connection.h"
#include "tests/billing/OptionTerms.h"
#include "tests/support/SchemaTest.h"

#include <gtest/gtest.h>

// Checks how a payment option gets into its table row and back, and how it is put into words. save
// inserts a row while the option has no key and updates that row afterwards; setBilloptionk takes
// a key and loads its row into the fields. The pay-day rule and the start offset are each packed
// into one text column, and a Null dateLock stands for an option that is not locked. Other Null
// columns, and text parts that cannot be read, leave the fields as they were, which is why some
// tests set fields before loading.
class cBillOptionStoreTest : public SchemaTest
{
protected:
    // Reads the stored value without the class under test, so a mistake that save and load share
    // cannot cancel itself out. The column name goes into the SQL text because a placeholder can
    // only stand for a value; the key is bound.
    QVariant column(const QString& key, const QString& name)
    {
        return db().scalarNative(
            QStringLiteral("select %1 from [contract type bill options] where billoptionk=?")
                .arg(name),
            {key});
    }
};

TEST_F(cBillOptionStoreTest, StartsWithTheDefaultsOfANewOption)
{
    const cBillOption option;
    EXPECT_EQ(option.billoptionk(), "");
    // The stored parts are weekday, mode, week of the month, weeks between, day of the month and
    // months between. The default therefore pays on the 1st of every month, and its Monday and 2
    // weeks matter only in another mode.
    EXPECT_EQ(option.DB_paydaystr(), "1|2|-1|2|1|1");
    // The choice of the base date, then the years, months and days added to it.
    EXPECT_EQ(option.DB_startsOn(), "0.0.0.0");
    EXPECT_EQ(option.installments, 12);
    EXPECT_TRUE(option.bynuminstallments);
    EXPECT_FALSE(option.locked);
    EXPECT_EQ(option.dateLock, QDate(2024, 11, 15));
    EXPECT_TRUE(option.autorecalc);
}

// Parts are taken from the left until one is missing or is no number. "5|0|x|3|9|9" sets weekday 5
// and mode 0 and stops at x, so the readable 3, 9 and 9 are not used and the defaults stay. A
// seventh part is ignored and the text still counts as whole.
TEST_F(cBillOptionStoreTest, PayDayRuleTextSetsTheFieldsBeforeAFaultAndSaysSo)
{
    struct Case
    {
        const char* text;
        bool whole;
        const char* expected;
    };
    const Case cases[] = {
        {"0|1|-3|4|15|2", true, "0|1|-3|4|15|2"},   {"0|1|-3|4", false, "0|1|-3|4|1|1"},
        {"5|0|x|3|9|9", false, "5|0|-1|2|1|1"},     {"", false, "1|2|-1|2|1|1"},
        {"3|1|-5|1|31|3|7", true, "3|1|-5|1|31|3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new option for each text, as the parts that are not set must show the defaults.
        cBillOption option;
        EXPECT_EQ(option.setDB_paydaystr(c.text), c.whole);
        EXPECT_EQ(option.DB_paydaystr(), c.expected);
    }
    // Stored order, not field order: the third part is the week of the month.
    cBillOption option;
    ASSERT_TRUE(option.setDB_paydaystr("4|1|-2|3|20|6"));
    EXPECT_EQ(option.payweekday, 4);
    EXPECT_EQ(option.paymode, 1);
    EXPECT_EQ(option.weekofmonth, -2);
    EXPECT_EQ(option.everyweeks, 3);
    EXPECT_EQ(option.paydayofmonth, 20);
    EXPECT_EQ(option.everymonths, 6);
}

TEST_F(cBillOptionStoreTest, SaveThenLoadGivesEqualFields)
{
    cBillOption saved;
    saved.contracttypek = "HQ.3";
    // The apostrophe would end a string literal if the key were pasted into the SQL text.
    saved.itemk = "HQ.O'Neil";
    saved.price = money("1199.99");
    saved.downpayment = money("200.05");
    // Unlike the defaults, which are 12 instalments set by number, so a field that the load
    // skipped would be noticed.
    saved.bynuminstallments = false;
    saved.installments = 11;
    saved.perinstallment = money("90.91");
    saved.fromcontractstart = 1;
    saved.startyears = 0;
    saved.startmonths = 2;
    saved.startdays = 15;
    ASSERT_TRUE(saved.setDB_paydaystr("5|1|-5|2|1|3"));
    saved.locked = true;
    saved.dateLock = QDate(2024, 3, 29);
    saved.save();
    // Asserted, because the reads below depend on this key.
    ASSERT_EQ(saved.billoptionk(), "HQ.1");
    EXPECT_EQ(column("HQ.1", "paymentday").toString(), "5|1|-5|2|1|3");
    EXPECT_EQ(column("HQ.1", "paymentstartfrom").toString(), "1.0.2.15");
    EXPECT_EQ(column("HQ.1", "contracttypek").toString(), "HQ.3");
    EXPECT_EQ(column("HQ.1", "itemk").toString(), "HQ.O'Neil");
    EXPECT_DOUBLE_EQ(column("HQ.1", "price").toDouble(), 1199.99);
    // Dates are stored as days since 30 December 1899, so 45380 is 29 March 2024.
    EXPECT_DOUBLE_EQ(column("HQ.1", "dateLock").toDouble(), 45380.0);

    cBillOption loaded;
    loaded.contracttypek = "HQ.3"; // the caller's, as for a new option
    loaded.setBilloptionk("HQ.1");
    EXPECT_EQ(loaded.billoptionk(), "HQ.1");
    EXPECT_EQ(loaded.itemk, saved.itemk);
    EXPECT_EQ(loaded.price, saved.price);
    EXPECT_EQ(loaded.downpayment, saved.downpayment);
    EXPECT_EQ(loaded.bynuminstallments, saved.bynuminstallments);
    EXPECT_EQ(loaded.installments, saved.installments);
    EXPECT_EQ(loaded.perinstallment, saved.perinstallment);
    EXPECT_EQ(loaded.DB_startsOn(), saved.DB_startsOn());
    EXPECT_EQ(loaded.DB_paydaystr(), saved.DB_paydaystr());
    EXPECT_TRUE(loaded.locked);
    EXPECT_EQ(loaded.dateLock, saved.dateLock);
    EXPECT_EQ(loaded.shortDescription(), saved.shortDescription());
}

TEST_F(cBillOptionStoreTest, UpdatesTheRowOnceItHasAKey)
{
    cBillOption option;
    option.contracttypek = "HQ.3";
    option.locked = true;
    option.save();
    // Unlocking has to write Null over the stored date, or the next load would lock the option
    // again.
    option.locked = false;
    option.price = money("300.00");
    option.installments = 3;
    option.save();
    EXPECT_EQ(db().scalarNative("select count(*) from [contract type bill options]").toInt(), 1);
    EXPECT_TRUE(column("HQ.1", "dateLock").isNull());
    EXPECT_DOUBLE_EQ(column("HQ.1", "price").toDouble(), 300.0);
    EXPECT_EQ(column("HQ.1", "installments").toInt(), 3);
    EXPECT_FALSE(column("HQ.1", "updated").isNull());

    cBillOption loaded;
    // Starts as true, so the false below can only come from the Null column.
    loaded.locked = true;
    loaded.setBilloptionk("HQ.1");
    EXPECT_FALSE(loaded.locked);
    EXPECT_EQ(loaded.dateLock, QDate(2024, 11, 15)); // left as it was
}

TEST_F(cBillOptionStoreTest, ShortStoredTextsAndNullColumnsKeepTheOtherFields)
{
    db().execNative("insert into [contract type bill options] (db, billoptionk, price, "
                    "paymentstartfrom, paymentday, datelock) "
                    "values ('HQ', 'HQ.9', 80, '1.2', '0|0|x', 45380)");
    cBillOption option;
    // Set before the load to show what survives it. "1.2" supplies the base choice and the 2
    // years, so 7 months and 8 days remain; "0|0|x" supplies weekday 0 and mode 0 and leaves the
    // other four parts.
    option.startmonths = 7;
    option.startdays = 8;
    option.installments = 5;
    option.setBilloptionk("HQ.9");
    EXPECT_EQ(option.price, money("80"));
    EXPECT_EQ(option.DB_startsOn(), "1.2.7.8");
    EXPECT_EQ(option.DB_paydaystr(), "0|0|-1|2|1|1");
    EXPECT_EQ(option.installments, 5);
    // The row was written with a date alone; that is enough to make the option locked.
    EXPECT_TRUE(option.locked);
    EXPECT_EQ(option.dateLock, QDate(2024, 3, 29));

    cBillOption missing;
    missing.price = money("12.00");
    missing.setBilloptionk("HQ.404");
    // The key is kept even though no row has it, and the fields are left alone.
    EXPECT_EQ(missing.billoptionk(), "HQ.404");
    EXPECT_EQ(missing.price, money("12.00"));
}

// save writes only the columns whose fields changed since the load. Otherwise, opening an option
// and saving its price would turn each Null into a default that looks as if someone had chosen it.
TEST_F(cBillOptionStoreTest, FieldsLeftAsLoadedKeepWhatIsStoredNullsAmongThem)
{
    db().execNative("insert into [contract type bill options] (db, billoptionk, price) "
                    "values ('HQ', 'HQ.9', 80)");
    // paymentday must stay first, since the last check drops it with mid(1).
    const QStringList untouched{"paymentday",     "paymentstartfrom", "installments",
                                "perinstallment", "itemk",            "dateLock"};
    const auto nulls = [&] {
        QStringList out;
        for (const QString& name : untouched) {
            if (column("HQ.9", name).isNull())
                out << name;
        }
        return out;
    };
    // Without this start the later comparisons would prove nothing, as a column default could
    // already have filled a Null.
    ASSERT_EQ(nulls(), untouched);

    cBillOption option;
    option.setBilloptionk("HQ.9");
    EXPECT_EQ(option.DB_paydaystr(), "1|2|-1|2|1|1") << "a Null rule shows the defaults";
    option.price = money("95.00");
    option.save();
    EXPECT_DOUBLE_EQ(column("HQ.9", "price").toDouble(), 95.0);
    EXPECT_EQ(nulls(), untouched) << "only the price was written";

    // Touched, the rule is written, and only it.
    option.paydayofmonth = 5;
    option.save();
    // The rule is one column, so changing one part stores all six, the defaults included.
    EXPECT_EQ(column("HQ.9", "paymentday").toString(), "1|2|-1|2|5|1");
    EXPECT_EQ(nulls(), untouched.mid(1));
}

// These tests touch no table, so they do without SchemaTest.
class cBillOptionTextTest : public TalvoraTest
{
};

// An interval of 1 drops the ordinal, giving "Every Friday". A lock is shown by its month for a
// month rule, but by its full date for a week rule, where the month would not tell which week is
// meant. An unknown mode such as 7 reads as the day of the month. An option paid in full names
// neither rule nor lock.
TEST_F(cBillOptionTextTest, NamesTheOptionAndItsRule)
{
    struct Case
    {
        const char* name;
        OptionTerms terms;
        const char* payday;
        QDate lock;
        const char* frequency;
        // Left empty where only the frequency is compared.
        const char* summary;
    };
    const Case cases[] = {
        {"day of every month",
         {"1200.00", "200.00", true, 10, "100.00"},
         "1|2|-1|2|1|1",
         {},
         "1st of every month",
         "$1,200.00 : $200.00 down, 10 x $100.00 on 1st of every month"},
        {"every 2nd Monday",
         {"300.00", "0", true, 3, "100.00"},
         "1|0|-1|2|1|1",
         {},
         "Every 2nd Monday",
         "$300.00 : $0.00 down, 3 x $100.00 on Every 2nd Monday"},
        {"every week", {"300.00", "0", true, 3, "100.00"}, "5|0|-1|1|1|1", {}, "Every Friday", ""},
        {"last Friday locked",
         {"300.00", "0", true, 3, "100.00"},
         "5|1|-5|2|1|3",
         {2024, 3, 15},
         "Last Friday of every 3rd month (locked to Mar 2024)",
         ""},
        {"weekly locked",
         {"300.00", "0", true, 3, "100.00"},
         "1|0|-1|2|1|1",
         {2024, 3, 25},
         "Every 2nd Monday (locked to 3/25/2024)",
         ""},
        {"day of every 2nd month",
         {"300.00", "0", true, 3, "100.00"},
         "1|2|-1|2|22|2",
         {},
         "22nd of every 2nd month",
         ""},
        {"a mode beyond the rules",
         {"300.00", "0", true, 3, "100.00"},
         "1|7|-1|2|3|1",
         {},
         "3rd of every month",
         ""},
        {"paid in full",
         {"500.00", "500.00", true, 0, "0"},
         "1|2|-1|2|1|1",
         {2024, 3, 15},
         "Paid in full",
         "$500.00 paid in full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cBillOption option = c.terms.option();
        // A text that is only partly read would leave a mixed rule, and the descriptions would
        // then fail for the wrong reason.
        ASSERT_TRUE(option.setDB_paydaystr(c.payday));
        option.locked = c.lock.isValid();
        option.dateLock = c.lock;
        EXPECT_EQ(option.freqDescription(), c.frequency);
        if (*c.summary) {
            EXPECT_EQ(option.shortDescription(), c.summary);
        }
    }
}
