// The one-record update: a record deleted or changed elsewhere, or a key that names several
// records, is refused with a message that says so, and nothing of the save is written.
#include "platform/db/OneRecord.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "tests/support/SchemaTest.h"
#include "tests/support/TalvoraTest.h"

#include <QHash>
#include <QStringList>
#include <utility>

namespace {

// Gives each test small tables in which k is not unique, so that a missing key and a doubled one
// can both be tried. Tests read contents() before and after saveWithNote(), whose two statements
// must be written together or not at all.
class OneRecordTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        // S.2 is stored twice on purpose, for the refusal of a key that names several records. The
        // tables differ in their stamps: members has deleted, items has cancelled, and classtimes
        // has both.
        db().execScript(QStringLiteral(
            "CREATE TABLE members (id INTEGER PRIMARY KEY, k TEXT, name TEXT, deleted REAL);"
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, memberk TEXT, note TEXT);"
            "CREATE TABLE items (k TEXT, buy REAL, cancelled REAL);"
            "CREATE TABLE classtimes (k TEXT, day INTEGER, cancelled REAL, deleted REAL);"
            "INSERT INTO members (k, name) VALUES ('S.1', 'Ann'), ('S.2', 'Bob'), ('S.2', "
            "'Bea');"));
    }

    // Puts members and notes into one sorted string, so that a single comparison shows a change in
    // either table. The coalesce is needed because joining a null with || gives null, and
    // group_concat would then leave out every member that is not deleted.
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
        // The note goes in before the update that may be refused. A refusal leaves this method as
        // an exception before commit(), so the transaction's end has to take the note back too.
        Db::Transaction transaction(db());
        db().execute(QStringLiteral("insert into notes (memberk, note) values (?, 'renamed')"),
                     {key});
        // The statement tests the stamp itself, so a record marked deleted matches no row here,
        // just as a removed one does.
        Db::updateRecord(db(),
                         QStringLiteral("update members set name=? where k=? and deleted is null"),
                         {name, key});
        transaction.commit();
    }
};

TEST_F(OneRecordTest, AnUpdateOfOneStoredRecordIsWritten)
{
    saveWithNote(QStringLiteral("S.1"), QStringLiteral("Anna"));
    // Members end with a bar and an empty deletion stamp, notes do not. Sorted as text, the member
    // S.1|Anna| comes before its note S.1|renamed.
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
        // Each case needs exactly one live S.1. The case before has removed or stamped it, and the
        // first still has the row from SetUp(), so the old row goes before a new one is added.
        db().execNative(QStringLiteral("delete from members where k='S.1'"));
        db().execNative(QStringLiteral("insert into members (k, name) values ('S.1', 'Ann')"));
        {
            // The change comes from a connection of its own, whose life ends with this block,
            // before the save begins.
            Db::Connection second;
            second.open(db().connectionString());
            second.execNative(QString::fromLatin1(c.elsewhere));
        }
        // Read after the change from elsewhere, so the comparison below is about what the refused
        // save wrote and not about that change.
        const QString before = contents();
        try {
            saveWithNote(QStringLiteral("S.1"), QStringLiteral("Anna"));
            ADD_FAILURE() << "the update of a gone record was not refused";
        } catch (const Db::DbError& e) {
            EXPECT_EQ(e.message(), Db::recordGoneMessage());
            // The line above would pass with any text the two share; this one holds the wording
            // the user relies on.
            EXPECT_TRUE(e.message().contains(QStringLiteral("deleted or changed elsewhere")));
        }
        EXPECT_EQ(contents(), before);
        // A refusal must not leave a transaction open on the connection, or the next case would
        // run inside it.
        EXPECT_EQ(db().transactionLevel(), 0);
    }
}

TEST_F(OneRecordTest, AKeyOfSeveralRecordsIsRefusedAndNeitherChanges)
{
    const QString before = contents();
    // Bob and Bea are both live under S.2, so the update matches two rows. The unchanged contents
    // also show that the note inserted first was taken back.
    EXPECT_THROW(saveWithNote(QStringLiteral("S.2"), QStringLiteral("Both")), Db::DbError);
    EXPECT_EQ(contents(), before);
}

TEST_F(OneRecordTest, TheRefusalNamesTheRecordAndOnlyAGoneRecordIsTakenForOne)
{
    // Returns the message and whether the refusal was a RecordGoneError. That handler has to stand
    // first: it is a kind of DbError, and the general handler would otherwise take both.
    const auto refusal = [this](const char* key) -> std::pair<QString, bool> {
        try {
            Db::updateRecord(db(), QStringLiteral("delete from members where k=?"),
                             {QString::fromLatin1(key)}, QStringLiteral("location"));
        } catch (const Db::RecordGoneError& e) {
            return {e.message(), true};
        } catch (const Db::DbError& e) {
            return {e.message(), false};
        }
        // Reached when nothing was refused. An empty message with false equals neither expected
        // pair, so a missing refusal fails the test.
        return {};
    };
    // S.9 matches no row, which is the gone case. The word location comes from the last argument
    // and only fills the message; the statement works on members.
    EXPECT_EQ(refusal("S.9"),
              std::make_pair(QStringLiteral("This location was deleted or changed elsewhere since "
                                            "it was shown here, so nothing was saved. Open it "
                                            "again to see what is stored now."),
                             true));
    // S.2 matches two rows. This must not be reported as a gone record, since a caller may handle
    // that kind apart.
    EXPECT_EQ(refusal("S.2"),
              std::make_pair(QStringLiteral("The statement would change 2 records where it names "
                                            "one location, so nothing was saved."),
                             false));
    // No transaction of the caller surrounds these calls, so keeping both S.2 rows, three members
    // in all, is up to updateRecord itself.
    EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from members")).toInt(), 3);
}

TEST_F(OneRecordTest, AFailedStatementReachesTheCallerWithNothingWritten)
{
    const QString before = contents();
    // Both readings of contents() stay outside the stretch between failStatement() and
    // clearFailure(), because they run statements on this same connection.
    db().failStatement(2);
    EXPECT_THROW(saveWithNote(QStringLiteral("S.1"), QStringLiteral("Anna")), Db::DbError);
    db().clearFailure();
    EXPECT_EQ(contents(), before);
}

// The rows of a table as "k|column|column", in key order.
QString rowsOf(Db::Connection& conn, const QString& table)
{
    // The two columns to show for each table, chosen so that the writes tried below are visible. A
    // table passed to rowsOf() must be listed here with two names: columns.at(1) has nothing to
    // read otherwise.
    static const QHash<QString, QString> shown{
        {QStringLiteral("members"), QStringLiteral("name, deleted")},
        {QStringLiteral("items"), QStringLiteral("cancelled, buy")},
        {QStringLiteral("classtimes"), QStringLiteral("day, deleted")},
    };
    const QStringList columns = shown.value(table).split(QStringLiteral(", "));
    return conn
        .scalarNative(QStringLiteral("select group_concat(row, ';') from (select k || '|' || "
                                     "coalesce(%1, '') || '|' || coalesce(%2, '') as row from %3 "
                                     "order by 1)")
                          .arg(columns.at(0), columns.at(1), table))
        .toString();
}

TEST_F(OneRecordTest, ARecordStampedDeletedOrCancelledIsGoneToEveryOneRecordWrite)
{
    // S.1, I.1 and C.2 are stamped gone; S.3 and I.2 are live. C.1 has only a cancellation, which
    // does not make a class time gone. The note leads to S.1 through the subquery case.
    db().execScript(QStringLiteral(
        "UPDATE members SET deleted = 45000 WHERE k = 'S.1';"
        "INSERT INTO members (k, name) VALUES ('S.3', 'Cy');"
        "INSERT INTO notes (memberk, note) VALUES ('S.1', 'first');"
        "INSERT INTO items (k, buy, cancelled) VALUES ('I.1', 11, 45000), ('I.2', 12, NULL);"
        "INSERT INTO classtimes (k, day, cancelled, deleted) VALUES ('C.1', 1, 45100, NULL), "
        "('C.2', 2, NULL, 45000);"));
    // None of these statements tests a stamp, so the refusal must come from updateRecord. The OR
    // case shows why the caller's condition has to be kept whole: in "k=? or k=? and deleted is
    // null" the stamp test would bind to the second key alone, and the deleted S.1 would still
    // match.
    const struct
    {
        const char* what;
        const char* table;
        const char* statement;
        QVariantList params;
        // True where the write must go through, false where it must be refused as gone with the
        // table unchanged.
        bool written;
    } cases[] = {
        {"a change of a deleted record",
         "members",
         "update members set name=? where k=?",
         {QStringLiteral("Anna"), QStringLiteral("S.1")},
         false},
        {"a deletion stamped again",
         "members",
         "update members set deleted=46000 where k=?",
         {QStringLiteral("S.1")},
         false},
        {"a deleted record deleted outright",
         "members",
         "delete from members where k=?",
         {QStringLiteral("S.1")},
         false},
        {"a key that matches the deleted record only through OR",
         "members",
         "update members set name=? where k=? or k=?",
         {QStringLiteral("Anna"), QStringLiteral("S.1"), QStringLiteral("S.9")},
         false},
        {"a key found through a subquery",
         "members",
         "update members set name=? where k=(select memberk from notes where note=?)",
         {QStringLiteral("Anna"), QStringLiteral("first")},
         false},
        {"a live record",
         "members",
         "update [members] set name=? where (k=?)",
         {QStringLiteral("Cyril"), QStringLiteral("S.3")},
         true},
        {"a live record deleted",
         "members",
         "update members set deleted=46000 where k=?",
         {QStringLiteral("S.3")},
         true},
        {"a change of a cancelled item",
         "items",
         "update items set buy=? where k=?",
         {15, QStringLiteral("I.1")},
         false},
        {"a cancellation done again",
         "items",
         "update items set cancelled=46000 where k=?",
         {QStringLiteral("I.1")},
         false},
        {"a live item cancelled",
         "items",
         "update items set cancelled=46000 where k=?",
         {QStringLiteral("I.2")},
         true},
        {"a class time past its last lesson",
         "classtimes",
         "update classtimes set day=? where k=?",
         {5, QStringLiteral("C.1")},
         true},
        {"a deleted class time",
         "classtimes",
         "update classtimes set day=? where k=?",
         {5, QStringLiteral("C.2")},
         false},
    };
    // The cases share one set of rows and their order matters: S.3 is renamed while live, and only
    // then stamped deleted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table);
        const QString before = rowsOf(db(), table);
        bool gone = false;
        try {
            // Another kind of DbError is not caught here and fails the test, so a refusal for the
            // wrong reason does not pass.
            Db::updateRecord(db(), QString::fromLatin1(c.statement), c.params,
                             QStringLiteral("fee"));
        } catch (const Db::RecordGoneError& e) {
            EXPECT_EQ(e.message(), Db::recordGoneMessage(QStringLiteral("fee")));
            gone = true;
        }
        EXPECT_EQ(gone, !c.written);
        // Checks both directions: a refused write leaves the rows equal, a permitted one must
        // alter a column that rowsOf() shows, as day going from 1 to 5 does for C.1.
        EXPECT_EQ(rowsOf(db(), table) == before, !c.written) << rowsOf(db(), table).toStdString();
        EXPECT_EQ(db().transactionLevel(), 0);
    }
}

TEST_F(OneRecordTest, ARevivalOrTheBookkeepingOfAStampedRecordSaysSoByName)
{
    db().execNative(QStringLiteral("UPDATE members SET deleted = 45000 WHERE k = 'S.1'"));
    db().execNative(QStringLiteral("INSERT INTO items (k, buy, cancelled) VALUES ('I.1', 11, "
                                   "45000)"));
    // updateRecord would refuse S.1 here because of its stamp. This call accepts the stamped row
    // and clears the stamp in the same statement as the new name.
    Db::reviveRecord(db(), QStringLiteral("update members set name=?, deleted=null where k=?"),
                     {QStringLiteral("Anna"), QStringLiteral("S.1")}, QStringLiteral("member"));
    // Changes the price of a cancelled item and leaves the cancellation in place.
    Db::updateStampedRecord(db(), QStringLiteral("update items set buy=? where k=?"),
                            {5, QStringLiteral("I.1")}, QStringLiteral("item"));
    EXPECT_EQ(rowsOf(db(), QStringLiteral("members")),
              QStringLiteral("S.1|Anna|;S.2|Bea|;S.2|Bob|"));
    // The stamp is shown before buy, so 45000.0 is the untouched cancellation and 5.0 the new
    // value in place of 11. Both columns are REAL, hence the decimals.
    EXPECT_EQ(rowsOf(db(), QStringLiteral("items")), QStringLiteral("I.1|45000.0|5.0"));
    // Neither takes a record that is not there, nor a key of several.
    EXPECT_THROW(Db::reviveRecord(db(), QStringLiteral("update members set deleted=null where k=?"),
                                  {QStringLiteral("S.9")}),
                 Db::RecordGoneError);
    EXPECT_THROW(Db::updateStampedRecord(db(),
                                         QStringLiteral("update members set name=? where k=?"),
                                         {QStringLiteral("B"), QStringLiteral("S.2")}),
                 Db::DbError);
    // The same rows as before the two refusals: neither S.2 record took the name B.
    EXPECT_EQ(rowsOf(db(), QStringLiteral("members")),
              QStringLiteral("S.1|Anna|;S.2|Bea|;S.2|Bob|"));
}

// Kept apart from the tables made by hand above: there members has a deletion stamp, while the
// school's own members is expected to have no live condition.
class OneRecordSchoolTest : public SchemaTest
{
};

// The school's own tables: what stamps a record gone in each kind of table.
TEST_F(OneRecordSchoolTest, TheSchoolsTablesKnowWhichRowsAreLive)
{
    const struct
    {
        const char* table;
        // The SQL condition a live row meets, with the column in brackets. Empty means that no
        // stamp marks a row of that table as gone.
        const char* live;
    } cases[] = {
        {"fee groups", "[deleted] is null"},
        {"taxrate", "[deleted] is null"},
        {"order items", "[cancelled] is null"},
        {"grading calendar", "[cancelled] is null"},
        {"classtimes", "[deleted] is null"},
        {"po - items", "[cancelled] is null"},
        {"family", ""},
        {"members", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Db::liveCondition(db(), QString::fromLatin1(c.table)),
                  QString::fromLatin1(c.live))
            << c.table;
    }
    // Every table that keeps a deletion stamp counts a stamped row as gone.
    const auto tables = db().openNative(QStringLiteral(
        "select m.name as name from sqlite_master m, pragma_table_info(m.name) c where m.type = "
        "'table' and lower(c.name) = 'deleted'"));
    // Counted so that a query finding no tables, which would skip the loop and its checks, cannot
    // pass.
    int stamped = 0;
    for (; !tables->eof(); tables->moveNext(), ++stamped) {
        const QString table = tables->text(QStringLiteral("name"));
        // Only the start is compared, so a table may add further conditions after the one on
        // deleted.
        EXPECT_TRUE(Db::liveCondition(db(), table).startsWith(QStringLiteral("[deleted] is null")))
            << table.toStdString();
    }
    EXPECT_GT(stamped, 40);
}

} // namespace
