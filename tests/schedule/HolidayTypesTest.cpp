// The type a holiday is saved with, without a window: a listed type takes the colour, a typed
// name becomes a new type; a nameless new type and a type gone since are refused, and a failing
// statement leaves the types as they were.
#include "schedule/HolidayTypes.h"

#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "tests/support/FailingStatements.h"
#include "tests/support/SchemaTest.h"

// Calls HolidayTypes::store directly and compares the whole tagtypes table before and after. SetUp
// reduces the table to one known row and resets its numbering, so the key of a new type can be
// predicted. types() turns the table into one line of text, which lets each refusal or failure be
// checked as no change at all. The refusal tests also check that no transaction is left open.
class HolidayTypesTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // The school's one type, keyed HQ.hol; a new type is the table's second row, HQ.2.
        db().execNative("DELETE FROM tagtypes");
        // SQLite keeps the last id given out here even after the rows are deleted. Clearing it
        // makes HQ.hol row 1 and the next type row 2, hence HQ.2.
        db().execNative("DELETE FROM sqlite_sequence WHERE name = 'tagtypes'");
        db().execNative("INSERT INTO tagtypes (db, k, name, color) VALUES "
                        "('HQ', 'HQ.hol', 'School Holiday', 255)");
    }
    // Each row reads key|name|colour, such as HQ.hol|School Holiday|255. The inner query fixes the
    // order by id, and ifnull keeps a row without a colour from dropping out. The deleted stamp is
    // not shown.
    QString types()
    {
        return db()
            .scalarNative("SELECT group_concat(r, ';') FROM (SELECT k || '|' || name || '|' || "
                          "ifnull(color, '') AS r FROM tagtypes ORDER BY id)")
            .toString();
    }
};

TEST_F(HolidayTypesTest, AListedTypeTakesTheColourAndATypedNameBecomesAType)
{
    struct Case
    {
        const char* key;
        const char* name;
        qint32 colour;
        const char* stored;
    };
    // The cases build on each other: the second still expects the 65280 that the first stored.
    // With a key given, the name passed in is not written.
    const Case cases[] = {
        {"HQ.hol", "ignored", 0x00FF00, "HQ.hol|School Holiday|65280"},
        {"", "Kids' Camp", 0x0000FF, "HQ.hol|School Holiday|65280;HQ.2|Kids' Camp|255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key =
            HolidayTypes::store(QLatin1String(c.key), QString::fromUtf8(c.name), c.colour);
        EXPECT_EQ(key, QLatin1String(*c.key ? c.key : "HQ.2"));
        EXPECT_EQ(types(), QString::fromUtf8(c.stored));
    }
}

TEST_F(HolidayTypesTest, ANamelessNewTypeOrATypeGoneSinceIsRefused)
{
    const QString before = types();
    for (const char* key : {"", "HQ.gone"}) {
        SCOPED_TRACE(key);
        // The blank name is what refuses the empty key, as two spaces count as no name; HQ.gone is
        // refused because no row has that key.
        EXPECT_THROW(HolidayTypes::store(QLatin1String(key), QStringLiteral("  "), 1),
                     talvora::Error);
        EXPECT_EQ(types(), before);
        EXPECT_FALSE(db().inTransaction());
    }
}

// Named as the list showed it, stamped deleted or removed alike.
TEST_F(HolidayTypesTest, AListedTypeDeletedElsewhereIsRefusedByName)
{
    for (const char* elsewhere : {"UPDATE tagtypes SET deleted = 46100 WHERE k = 'HQ.hol'",
                                  "DELETE FROM tagtypes WHERE k = 'HQ.hol'"}) {
        SCOPED_TRACE(elsewhere);
        db().execNative(QLatin1String(elsewhere));
        const QString before = types();
        // The message has to be read, so the error is caught by hand; an error of another type
        // would escape and fail the test.
        try {
            HolidayTypes::store(QStringLiteral("HQ.hol"), QStringLiteral("School Holiday"), 1);
            ADD_FAILURE() << "a type gone since was taken";
        } catch (const Db::RecordGoneError& gone) {
            EXPECT_EQ(gone.message(),
                      QLatin1String("The holiday type \"School Holiday\" was deleted elsewhere "
                                    "since it was shown here, so nothing was saved."));
        }
        EXPECT_EQ(types(), before);
        EXPECT_FALSE(db().inTransaction());
        // Puts the type back for the next round, whether it was stamped or removed.
        db().execNative("DELETE FROM tagtypes");
        db().execNative("INSERT INTO tagtypes (db, k, name, color) VALUES "
                        "('HQ', 'HQ.hol', 'School Holiday', 255)");
    }
}

TEST_F(HolidayTypesTest, EachFailingStatementLeavesTheTypesAsTheyWere)
{
    const QString before = types();
    const int failed = failEachStatementInTurn(
        db(), [] { HolidayTypes::store(QString(), QStringLiteral("Grading Week"), 7); },
        [&](int failing) { EXPECT_EQ(types(), before) << "statement " << failing; });
    // A lower bound, so the test cannot pass without any statement having failed.
    EXPECT_GE(failed, 3) << "the insert, its key and the colour";
    // The key is still HQ.2 after the failed attempts, so their rollback also took back the ids
    // they had used.
    EXPECT_EQ(types(), before + QStringLiteral(";HQ.2|Grading Week|7"));
}
