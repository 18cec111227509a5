// The one-record update: a record deleted or changed elsewhere, or a key that names several
// records, is refused with a message that says so, and nothing of the save is written.
#include "platform/db/OneRecord.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "tests/support/TalvoraTest.h"

#include <utility>

namespace {

class OneRecordTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        db().execScript(QStringLiteral(
            "CREATE TABLE members (id INTEGER PRIMARY KEY, k TEXT, name TEXT, deleted REAL);"
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, memberk TEXT, note TEXT);"
            "INSERT INTO members (k, name) VALUES ('S.1', 'Ann'), ('S.2', 'Bob'), ('S.2', "
            "'Bea');"));
    }

    QString contents()
    {
        return db()
            .scalarNative(QStringLiteral(
                "select group_concat(row, ';') from (select k || '|' || name || '|' || "
                "coalesce(deleted, '') as row from members union all select memberk || '|' || "
                "note from notes order by 1)"))
            .toString();
    }

    // A save of two statements, the one-record update second.
    void saveWithNote(const QString& key, const QString& name)
    {
        Db::Transaction transaction(db());
        db().execute(QStringLiteral("insert into notes (memberk, note) values (?, 'renamed')"),
                     {key});
        Db::updateRecord(db(),
                         QStringLiteral("update members set name=? where k=? and deleted is null"),
                         {name, key});
        transaction.commit();
    }
};

TEST_F(OneRecordTest, AnUpdateOfOneStoredRecordIsWritten)
{
    saveWithNote(QStringLiteral("S.1"), QStringLiteral("Anna"));
    EXPECT_EQ(contents(), QStringLiteral("S.1|Anna|;S.1|renamed;S.2|Bea|;S.2|Bob|"));
    EXPECT_EQ(db().transactionLevel(), 0);
}

TEST_F(OneRecordTest, ARecordGoneSinceItWasReadIsRefusedAndNothingWritten)
{
    const struct
    {
        const char* what;
        const char* elsewhere;
    } cases[] = {
        {"deleted", "delete from members where k='S.1'"},
        {"marked deleted", "update members set deleted=45000 where k='S.1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().execNative(QStringLiteral("delete from members where k='S.1'"));
        db().execNative(QStringLiteral("insert into members (k, name) values ('S.1', 'Ann')"));
        {
            Db::Connection second;
            second.open(db().connectionString());
            second.execNative(QString::fromLatin1(c.elsewhere));
        }
        const QString before = contents();
        try {
            saveWithNote(QStringLiteral("S.1"), QStringLiteral("Anna"));
            ADD_FAILURE() << "the update of a gone record was not refused";
        } catch (const Db::DbError& e) {
            EXPECT_EQ(e.message(), Db::recordGoneMessage());
            EXPECT_TRUE(e.message().contains(QStringLiteral("deleted or changed elsewhere")));
        }
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(db().transactionLevel(), 0);
    }
}

TEST_F(OneRecordTest, AKeyOfSeveralRecordsIsRefusedAndNeitherChanges)
{
    const QString before = contents();
    EXPECT_THROW(saveWithNote(QStringLiteral("S.2"), QStringLiteral("Both")), Db::DbError);
    EXPECT_EQ(contents(), before);
}

TEST_F(OneRecordTest, TheRefusalNamesTheRecordAndOnlyAGoneRecordIsTakenForOne)
{
    const auto refusal = [this](const char* key) -> std::pair<QString, bool> {
        try {
            Db::updateRecord(db(), QStringLiteral("delete from members where k=?"),
                             {QString::fromLatin1(key)}, QStringLiteral("location"));
        } catch (const Db::RecordGoneError& e) {
            return {e.message(), true};
        } catch (const Db::DbError& e) {
            return {e.message(), false};
        }
        return {};
    };
    EXPECT_EQ(refusal("S.9"),
              std::make_pair(QStringLiteral("This location was deleted or changed elsewhere since "
                                            "it was shown here, so nothing was saved. Open it "
                                            "again to see what is stored now."),
                             true));
    EXPECT_EQ(refusal("S.2"),
              std::make_pair(QStringLiteral("The statement would change 2 records where it names "
                                            "one location, so nothing was saved."),
                             false));
    EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from members")).toInt(), 3);
}

TEST_F(OneRecordTest, AFailedStatementReachesTheCallerWithNothingWritten)
{
    const QString before = contents();
    db().failStatement(2);
    EXPECT_THROW(saveWithNote(QStringLiteral("S.1"), QStringLiteral("Anna")), Db::DbError);
    db().clearFailure();
    EXPECT_EQ(contents(), before);
}

} // namespace
