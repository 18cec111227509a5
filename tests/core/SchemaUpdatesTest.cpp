// Opening a database made by an earlier build of the program: the saved queries and indexes
// added since are made, an index the stored rows refuse is left out, and the file opens.
#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/NoDatabaseTest.h"
#include "tests/support/SchemaTest.h"

#include <QFile>

using namespace DBCalls;

// Puts a database into an older form, opens it with opendb and checks what the opening made of it.
// prepareDatabase sets up the file from a script of drops, older definitions and rows; after
// opendb the tests read and write through gConn(). The order inside a script matters: where
// triggers are dropped first, the rows that follow reach their tables without updating the stored
// figures. Several tests close and open the file again, to show that a second opening leaves it
// alone or finishes work refused the first time.
class SchemaUpdatesTest : public NoDatabaseTest
{
protected:
    // The name is compared exactly, letter case included, so it must be spelt as the schema stores
    // it.
    static bool exists(const char* type, const char* name)
    {
        return gConn()
                   .scalarNative(QStringLiteral("select count(*) from sqlite_master where type = "
                                                "?1 and name = ?2"),
                                 {QString::fromLatin1(type), QString::fromLatin1(name)})
                   .toInt() > 0;
    }

    // Statements dropping the shipped triggers whose names start with prefix.
    static QString droppingTriggers(const char* prefix)
    {
        // The names are read from the shipped template instead of a list kept here, so a trigger
        // added to it under the same prefix is dropped too.
        Db::Connection shipped;
        shipped.open(SchemaTest::templatePath(), false);
        QString drop;
        // In a LIKE pattern "_" and "%" are wildcards, so a prefix containing either would match
        // more names than it spells out.
        auto rs = shipped.openNative(QStringLiteral("select name from sqlite_master where type = "
                                                    "'trigger' and name like ?1 || '%'"),
                                     {QString::fromLatin1(prefix)});
        for (; !rs->eof(); rs->moveNext())
            drop += QStringLiteral("DROP TRIGGER [%1];").arg(rs->value(0).toString());
        return drop;
    }

    // The form the file had before the fees window's view and its one-fee-per-schedule index.
    static QString olderForm(const QString& more = {})
    {
        // The extra statements run after the indexes are swapped, so they can add rows that the
        // one-fee index would refuse.
        return QStringLiteral("DROP VIEW [Fee Group Links - active];"
                              "DROP INDEX [Fee Discounts_live_feek];"
                              "CREATE INDEX [Fee Discounts_feek] ON [Fee Discounts] ([feek], "
                              "[deleted]);") +
               more;
    }
};

TEST_F(SchemaUpdatesTest, AnOlderDatabaseGetsTheNewViewAndIndexOnce)
{
    prepareDatabase(homeFile("data.kvd"), olderForm());
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_TRUE(exists("view", "Fee Group Links - active"));
    EXPECT_TRUE(exists("index", "Fee Discounts_live_feek"));
    EXPECT_FALSE(exists("index", "Fee Discounts_feek"));
    // Counting runs the view, which exists() does not: SQLite accepts a view over missing columns
    // and reports them only when it is used.
    EXPECT_EQ(gConn().scalarNative("select count(*) from [Fee Group Links - active]"), 0);
    closedb();
    ASSERT_EQ(opendb(), OpenResult::Opened) << "a second opening finds nothing to do";
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(SchemaUpdatesTest, ATableMadeWithoutALaterColumnGetsItAndKeepsItsRows)
{
    // The stored scans as the first builds made them.
    prepareDatabase(homeFile("data.kvd"),
                    QStringLiteral("DROP TABLE [scanned];"
                                   "CREATE TABLE [scanned] ([k] TEXT, [target] TEXT, [theType] "
                                   "TEXT, [s] TEXT, [HASH] TEXT, [stamp] REAL);"
                                   "INSERT INTO [scanned] VALUES ('HQ.door', '', '1', 'HQ.1', "
                                   "'card', 0);"));
    ASSERT_EQ(opendb(), OpenResult::Opened);
    // The query names refused, a column the table above was made without, so it runs only once the
    // column has been added. The old row holds Null there.
    EXPECT_EQ(gConn().scalarNative("select count(*) from scanned where refused is null and s = "
                                   "'HQ.1'"),
              1);
    closedb();
    ASSERT_EQ(opendb(), OpenResult::Opened) << "a second opening finds nothing to do";
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(SchemaUpdatesTest, RowsThatRefuseTheNewIndexKeepTheOldOneAndTheFileOpens)
{
    // Both discounts carry the feek HQ.fee and neither is marked deleted, so the one-fee index
    // cannot be built over them.
    prepareDatabase(homeFile("data.kvd"),
                    olderForm("INSERT INTO [Fee Discounts] (DB, k, description, feek) VALUES "
                              "('HQ', 'HQ.1', 'A', 'HQ.fee'), ('HQ', 'HQ.2', 'B', 'HQ.fee');"));
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_TRUE(exists("view", "Fee Group Links - active"));
    EXPECT_FALSE(exists("index", "Fee Discounts_live_feek"));
    EXPECT_TRUE(exists("index", "Fee Discounts_feek"));
    // The index gives way to the data: neither row may be removed to make it fit.
    EXPECT_EQ(gConn().scalarNative("select count(*) from [Fee Discounts] where feek = 'HQ.fee'"),
              2);
}

TEST_F(SchemaUpdatesTest, ASavedQueryStoredInAnotherFormIsMadeAgainAndAShippedOneIsLeftAlone)
{
    prepareDatabase(homeFile("data.kvd"),
                    QStringLiteral("DROP VIEW [Contracts View];"
                                   "CREATE VIEW [Contracts View] AS SELECT k AS memberk FROM "
                                   "Members;"));
    ASSERT_EQ(opendb(), OpenResult::Opened);
    // The replaced query had no daysleft column, so this select would fail on it. The count itself
    // is 0 because there are no days left to count.
    EXPECT_EQ(gConn().scalarNative("select count(daysleft) from [Contracts View]"), 0)
        << "the shipped form, with its alerts";
    // A view dropped and made again is a new row in sqlite_master, usually with another rowid, so
    // the rowid can show a remaking that leaves the SQL text the same.
    const auto views = [] {
        QStringList out;
        auto rs = gConn().openNative(
            "select name, rowid, sql from sqlite_master where type = 'view' order by name");
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).toString() + '|' + rs->value(1).toString() + '|' +
                       rs->value(2).toString();
        return out;
    };
    const QStringList opened = views();
    closedb();
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_EQ(views(), opened) << "no saved query made again";
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// A database made before the members' money was stored, with orders and payments written
// without the triggers: the table and its triggers are made on opening and filled from those
// rows, and later writes keep them. One whose triggers were lost or stored in another form has
// them made again and its rows worked out anew; one kept in an older shape is made again.
TEST_F(SchemaUpdatesTest, TheMembersStoredMoneyIsMadeAndFilledOnOpening)
{
    const QString dropTriggers = droppingTriggers("member money");
    // Anna buys 80 + 12.5 = 92.5 and pays 50, all of it allocated, so she owes 42.5. Ben pays 500
    // with nothing bought. The [order] column of [payment link] holds the key of an order item,
    // here HQ.i1, not that of an order.
    const QString sales = QStringLiteral(
        "INSERT INTO Members (db, k) VALUES ('HQ', 'HQ.anna'), ('HQ', 'HQ.ben');"
        "INSERT INTO [order] (db, k, [membership number]) VALUES ('HQ', 'HQ.o1', 'HQ.anna');"
        "INSERT INTO [order items] (db, k, [order], buy) VALUES ('HQ', 'HQ.i1', 'HQ.o1', 80),"
        " ('HQ', 'HQ.i2', 'HQ.o1', 12.5);"
        "INSERT INTO payments (db, k, [membership number], amount) VALUES"
        " ('HQ', 'HQ.p1', 'HQ.anna', 50), ('HQ', 'HQ.p2', 'HQ.ben', 500);"
        "INSERT INTO [payment link] (db, payment, [order], amount) VALUES"
        " ('HQ', 'HQ.p1', 'HQ.i1', 50);");
    // A trigger given in "after" is created once the rows are in, so it does not fire for them; it
    // is only there for the opening to find and replace.
    const struct
    {
        const char* what;
        QString before, after; // around the rows written without the triggers
    } olders[] = {
        {"no table and no triggers", dropTriggers + "DROP TABLE [member money];", {}},
        {"triggers lost or stored in another form", dropTriggers,
         "CREATE TRIGGER [member money_order_insert] AFTER INSERT ON [order] BEGIN SELECT 1; END;"},
        {"the older form, whose triggers worked a member's row out again at every write, "
         "without the queries the triggers now write through",
         dropTriggers + "DROP VIEW [zz_member_money_change]; DROP VIEW [zz_member_links];",
         "CREATE TRIGGER [member money_item_insert] AFTER INSERT ON [order items] BEGIN"
         " INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money] WHERE [k] IN"
         " (SELECT o.[membership number] FROM [order] o WHERE o.[k] = NEW.[order]); END;"},
        {"a table without what the items still owe",
         dropTriggers + "DROP TABLE [member money];"
                        "CREATE TABLE [member money] ([k] TEXT PRIMARY KEY, [totalbuy] REAL,"
                        " [totalpay] REAL, [allocated] REAL, [openorders] INTEGER,"
                        " [howmany] INTEGER);",
         {}},
    };
    // The inner select fixes the order of the rows for group_concat. A Null in any figure makes
    // its whole joined row Null, which group_concat skips, so a row only partly filled goes
    // missing from the text. Real figures print with a decimal and counts without, so the stored
    // types are checked too.
    const auto stored = [] {
        return gConn()
            .scalarNative(QStringLiteral(
                "select group_concat(k || '|' || totalbuy || '|' || totalpay || '|' || allocated "
                "|| '|' || openorders || '|' || howmany || '|' || owing, ' ') from (select * "
                "from [member money] "
                "order by k)"))
            .toString();
    };
    for (const auto& older : olders) {
        SCOPED_TRACE(older.what);
        // Each case starts from a new file of the same name. SQLite's log and shared-memory files
        // go with the old one, since a log left behind could be taken for the new file's own.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(homeFile(QStringLiteral("data.kvd") + QLatin1String(suffix)));
        prepareDatabase(homeFile("data.kvd"), older.before + sales + older.after);
        ASSERT_EQ(opendb(), OpenResult::Opened);
        // NEWINSTALL is not among the rows written above; it is a member the prepared database
        // already has, and shows that one without sales gets a row of zeros.
        EXPECT_EQ(stored(), "HQ.anna|92.5|50.0|50.0|2|2|42.5 HQ.ben|0.0|500.0|0.0|0|0|0.0 "
                            "NEWINSTALL|0.0|0.0|0.0|0|0|0.0");
        // Ben's payment is linked to Anna's item HQ.i2, so one write changes two members: his
        // allocated rises to 12.5, while her owing falls from 42.5 to 30.0 and her howmany from 2
        // to 1. Her own allocated stays at 50.0.
        gConn().execNative("INSERT INTO [payment link] (db, payment, [order], amount) "
                           "VALUES ('HQ', 'HQ.p2', 'HQ.i2', 12.5)");
        gConn().execNative("INSERT INTO [order] (db, k, [membership number]) "
                           "VALUES ('HQ', 'HQ.o2', 'HQ.ben')");
        // The item names only its order, so the member it counts for is found through HQ.o2: Ben's
        // totalbuy and owing both become 7.0.
        gConn().execNative("INSERT INTO [order items] (db, k, [order], buy) "
                           "VALUES ('HQ', 'HQ.i3', 'HQ.o2', 7)");
        EXPECT_EQ(stored(), "HQ.anna|92.5|50.0|50.0|2|1|30.0 HQ.ben|7.0|500.0|12.5|1|1|7.0 "
                            "NEWINSTALL|0.0|0.0|0.0|0|0|0.0");
        // The next case removes and rebuilds this file, so it must not be open by then.
        closedb();
    }
}

// Stored figures worked out by an older query, and a refill the database refuses on opening:
// the older query stays with its figures, and the next opening that may refill makes the query
// anew and works the rows out from it.
TEST_F(SchemaUpdatesTest, ARefusedRefillKeepsTheOlderQueryUntilTheRowsCanBeWorkedOutAgain)
{
    // The older query gives 0 for every figure, and the INSERT OR REPLACE stores those zeros over
    // whatever the sale had left in the table. The refusing trigger is made last, so that it
    // stands in the way of the opening's refill and not of this script.
    prepareDatabase(
        homeFile("data.kvd"),
        "DROP VIEW [zz_member_money];"
        "CREATE VIEW [zz_member_money] AS SELECT k, 0 AS totalbuy, 0 AS totalpay, 0 AS allocated,"
        " 0 AS openorders, 0 AS howmany, 0 AS owing FROM Members;"
        "INSERT INTO Members (db, k) VALUES ('HQ', 'HQ.anna');"
        "INSERT INTO [order] (db, k, [membership number]) VALUES ('HQ', 'HQ.o1', 'HQ.anna');"
        "INSERT INTO [order items] (db, k, [order], buy) VALUES ('HQ', 'HQ.i1', 'HQ.o1', 80);"
        "INSERT OR REPLACE INTO [member money] SELECT * FROM [zz_member_money];"
        "CREATE TRIGGER [refuse refill] BEFORE DELETE ON [member money]"
        " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");
    // Tells the two queries apart by their result: 0 comes from the older one, 80 from the order
    // item itself.
    const auto anna = [] {
        return gConn()
            .scalarNative(QStringLiteral("select totalbuy from [member money] where k = 'HQ.anna'"))
            .toDouble();
    };
    // Looks for a piece of text that stands in the older definition, so it shows which form of the
    // query the file holds now.
    const auto olderQuery = [] {
        return gConn()
            .scalarNative(QStringLiteral("select sql from sqlite_master where name = "
                                         "'zz_member_money'"))
            .toString()
            .contains(QStringLiteral("0 AS totalbuy"));
    };
    ASSERT_EQ(opendb(), OpenResult::Opened);
    // Query and figures must change together. A new query beside the old zeros would hide that the
    // rows still have to be worked out.
    EXPECT_TRUE(olderQuery());
    EXPECT_EQ(anna(), 0.0);
    closedb();
    {
        // The trigger is removed through a separate connection while the program has the file
        // closed, and the block ends that connection before the file is opened again.
        Db::Connection file;
        file.open(homeFile("data.kvd"), false);
        file.execNative(QStringLiteral("DROP TRIGGER [refuse refill]"));
    }
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_FALSE(olderQuery());
    EXPECT_EQ(anna(), 80.0);
    closedb();
}

// A database made before the grades were stored, its current grade a query over the gradings:
// on opening the table and its triggers are made and filled from the gradings written before,
// the query reads the table, and later gradings keep it.
TEST_F(SchemaUpdatesTest, TheMembersStoredGradesAreMadeAndFilledOnOpening)
{
    // Anna's level 12 is written before her level 9, so neither taking the latest grading nor
    // comparing keys as text, where "9" sorts after "12", would give the right grade. In the older
    // query SQLite takes the columns beside MAX() from the row that holds the maximum, so
    // MaxOfResult is the key of the highest belt.
    prepareDatabase(
        homeFile("data.kvd"),
        droppingTriggers("member grade") +
            "DROP VIEW [Member - Current Grade]; DROP VIEW [zz_member_grade];"
            "DROP TABLE [member grade];"
            "CREATE VIEW [Member - Current Grade] AS SELECT g.[membership number] AS [k], "
            "b.[k] AS [MaxOfResult], MAX(b.[level]) AS [Level], g.[artk] AS [artk] "
            "FROM [gradings] g INNER JOIN [belts] b ON b.[k] = g.[result] "
            "WHERE g.[deleted] IS NULL GROUP BY g.[membership number], g.[artk];"
            "INSERT INTO belts (db, k, art, level) VALUES ('HQ', 'HQ.S1.9', 'HQ.ka', 9),"
            " ('HQ', 'HQ.S1.12', 'HQ.ka', 12), ('HQ', 'HQ.J1', 'HQ.ju', 1);"
            "INSERT INTO gradings (db, [membership number], artk, result) VALUES"
            " ('HQ', 'HQ.anna', 'HQ.ka', 'HQ.S1.12'), ('HQ', 'HQ.anna', 'HQ.ka', 'HQ.S1.9'),"
            " ('HQ', 'HQ.ben', 'HQ.ka', 'HQ.S1.9');");
    ASSERT_EQ(opendb(), OpenResult::Opened);
    const auto grades = [] {
        return gConn()
            .scalarNative(QStringLiteral(
                "select group_concat(k || '|' || artk || '|' || MaxOfResult || '|' || Level, ' ') "
                "from (select * from [Member - Current Grade] order by k, artk)"))
            .toString();
    };
    EXPECT_EQ(grades(), "HQ.anna|HQ.ka|HQ.S1.12|12 HQ.ben|HQ.ka|HQ.S1.9|9");
    // There is one row for each member and art: the three gradings make two rows, as Anna's two
    // are both in HQ.ka.
    EXPECT_EQ(gConn().scalarNative(QStringLiteral("select count(*) from [member grade]")).toInt(),
              2)
        << "the grades come from the stored rows";
    // A first grading in another art adds a row for Ben and leaves his HQ.ka grade as it was. It
    // comes first in the text because HQ.ju sorts before HQ.ka.
    gConn().execNative("INSERT INTO gradings (db, [membership number], artk, result) VALUES"
                       " ('HQ', 'HQ.ben', 'HQ.ju', 'HQ.J1')");
    EXPECT_EQ(grades(), "HQ.anna|HQ.ka|HQ.S1.12|12 HQ.ben|HQ.ju|HQ.J1|1 HQ.ben|HQ.ka|HQ.S1.9|9");
    closedb();
}

// A database made before the items' stock figures were stored, its figures a query over every
// order row: on opening the table and its triggers are made and filled from the rows written
// before, the figures read the table, and later writes keep it.
TEST_F(SchemaUpdatesTest, TheItemsStoredStockIsMadeAndFilledOnOpening)
{
    // The older itemstatus gives 0 for every figure, so other numbers can only come from the query
    // made on opening. For the belts, the line of 2 with a supply date is available and comes off
    // the 6 ordered, leaving 4 waiting, and the order item not yet supplied is the 1 held. The 3
    // gis are unsent, as their order has no date.
    prepareDatabase(
        homeFile("data.kvd"),
        droppingTriggers("item stock") +
            "DROP VIEW [itemstatus]; DROP VIEW [zz_item_stock]; DROP VIEW [zz_item_stock_change];"
            "DROP TABLE [item stock];"
            "CREATE VIEW [itemstatus] AS SELECT k AS itemk, 0 AS avail, 0 AS waiting,"
            " 0 AS unsent, 0 AS held FROM [item types];"
            "INSERT INTO [item types] (db, k, name) VALUES ('HQ', 'HQ.belt', 'Belt'),"
            " ('HQ', 'HQ.gi', 'Gi');"
            "INSERT INTO [purch order] (db, k, [order date], closed) VALUES"
            " ('HQ', 'HQ.sent', 46000, 0), ('HQ', 'HQ.unsent', NULL, 0);"
            "INSERT INTO [PO - Items] (db, k, [order], [item type], [count], [supply date])"
            " VALUES ('HQ', 'l1', 'HQ.sent', 'HQ.belt', 6, NULL),"
            " ('HQ', 'l2', 'HQ.sent', 'HQ.belt', 2, 46001),"
            " ('HQ', 'l3', 'HQ.unsent', 'HQ.gi', 3, NULL);"
            "INSERT INTO [order items] (db, k, [order], [item type]) VALUES"
            " ('HQ', 'i1', 'HQ.o1', 'HQ.belt');");
    ASSERT_EQ(opendb(), OpenResult::Opened);
    // Only the two items made here are read, so other item types in the prepared database cannot
    // change the text.
    const auto figures = [] {
        return gConn()
            .scalarNative(QStringLiteral(
                "select group_concat(itemk || '|' || avail || '|' || waiting || '|' || unsent "
                "|| '|' || held, ' ') from (select * from itemstatus where itemk in ('HQ.belt', "
                "'HQ.gi') order by itemk)"))
            .toString();
    };
    EXPECT_EQ(figures(), "HQ.belt|2|4|0|1 HQ.gi|0|0|3|0");
    // Dating the order moves its 3 gis from unsent to waiting, though no row of [PO - Items] is
    // written. Supplying the belt then ends its hold and takes it out of stock: held goes from 1
    // to 0 and avail from 2 to 1.
    gConn().execNative("UPDATE [purch order] SET [order date] = 46002 WHERE k = 'HQ.unsent'");
    gConn().execNative("UPDATE [order items] SET [supply date] = 46003 WHERE k = 'i1'");
    EXPECT_EQ(figures(), "HQ.belt|1|4|0|0 HQ.gi|0|3|0|0");
    closedb();
    ASSERT_EQ(opendb(), OpenResult::Opened) << "a second opening finds nothing to do";
    EXPECT_TRUE(dialogs().messages().isEmpty());
}
