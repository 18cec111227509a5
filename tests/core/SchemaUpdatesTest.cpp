// Opening a database made by an earlier build of the program: the saved queries and indexes
// added since are made, an index the stored rows refuse is left out, and the file opens.
#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/NoDatabaseTest.h"

using namespace DBCalls;

class SchemaUpdatesTest : public NoDatabaseTest
{
protected:
    static bool exists(const char* type, const char* name)
    {
        return gConn()
                   .scalarNative(QStringLiteral("select count(*) from sqlite_master where type = "
                                                "?1 and name = ?2"),
                                 {QString::fromLatin1(type), QString::fromLatin1(name)})
                   .toInt() > 0;
    }

    // The form the file had before the fees window's view and its one-fee-per-schedule index.
    static QString olderForm(const QString& more = {})
    {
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
    EXPECT_EQ(gConn().scalarNative("select count(*) from [Fee Group Links - active]"), 0);
    closedb();
    ASSERT_EQ(opendb(), OpenResult::Opened) << "a second opening finds nothing to do";
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(SchemaUpdatesTest, RowsThatRefuseTheNewIndexKeepTheOldOneAndTheFileOpens)
{
    prepareDatabase(homeFile("data.kvd"),
                    olderForm("INSERT INTO [Fee Discounts] (DB, k, description, feek) VALUES "
                              "('HQ', 'HQ.1', 'A', 'HQ.fee'), ('HQ', 'HQ.2', 'B', 'HQ.fee');"));
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_TRUE(exists("view", "Fee Group Links - active"));
    EXPECT_FALSE(exists("index", "Fee Discounts_live_feek"));
    EXPECT_TRUE(exists("index", "Fee Discounts_feek"));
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
    EXPECT_EQ(gConn().scalarNative("select count(daysleft) from [Contracts View]"), 0)
        << "the shipped form, with its alerts";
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
