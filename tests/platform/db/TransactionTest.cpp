// The transaction guard: commit, rollback when it leaves scope, savepoints for nested guards, a
// failed save that leaves the database exactly as it was, and commits that must not pass for
// success.
#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "tests/support/TalvoraTest.h"

namespace {

// Each test starts from one bill, B.1, and its ledger row, then judges a commit or rollback by
// reading the tables back and by the transaction level and flag.
class TransactionTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        db().execScript(QStringLiteral(
            "CREATE TABLE bills (id INTEGER PRIMARY KEY AUTOINCREMENT, k TEXT, amount REAL);"
            "CREATE TABLE ledger (id INTEGER PRIMARY KEY AUTOINCREMENT, billk TEXT, amount REAL);"
            "INSERT INTO bills (k, amount) VALUES ('B.1', 10);"
            "INSERT INTO ledger (billk, amount) VALUES ('B.1', -10);"));
    }

    // Every row of both tables, to compare the database before and after.
    QString contents()
    {
        // The letter tags and the sort on tag and id give a fixed row order, bills before ledger,
        // so two readings are equal only if no row, id, key or amount differs.
        auto rs = db().openNative(QStringLiteral(
            "select 'b', id, k, amount from bills union all select 'l', id, billk, amount from "
            "ledger order by 1, 2"));
        QStringList rows;
        for (; !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << rs->value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char(';'));
    }

    QString billKeys()
    {
        // The inner select sorts by id before the keys are joined, so they come out in the order
        // they were inserted, as in "B.1,B.2".
        return db()
            .scalarNative(QStringLiteral("select group_concat(k) from (select k from bills "
                                         "order by id)"))
            .toString();
    }

    // A save of three statements, as the windows write them.
    void saveBill(const QString& key)
    {
        // The guard is opened before the first statement: if any of the three throws, commit is
        // skipped and the guard's destructor takes back what had already run. Called inside
        // another guard, it undoes only its own level.
        Db::Transaction tx(db());
        db().execute(QStringLiteral("insert into bills (k, amount) values (?, 5)"), {key});
        db().execute(QStringLiteral("insert into ledger (billk, amount) values (?, -5)"), {key});
        // Adding 0 leaves the amount at 5; the line is there only as a third statement.
        db().execute(QStringLiteral("update bills set amount = amount + 0 where k = ?"), {key});
        tx.commit();
    }
};

TEST_F(TransactionTest, CommitKeepsTheWorkAndLeavingScopeRollsItBack)
{
    {
        Db::Transaction tx(db());
        EXPECT_TRUE(Db::inTransaction());
        db().execute(QStringLiteral("insert into bills (k) values ('B.2')"));
        tx.commit();
        EXPECT_FALSE(tx.isActive());
    }
    {
        // No commit here, so the closing brace is what undoes B.3.
        Db::Transaction tx(db());
        db().execute(QStringLiteral("insert into bills (k) values ('B.3')"));
    }
    EXPECT_FALSE(Db::inTransaction());
    EXPECT_EQ(db().transactionLevel(), 0);
    EXPECT_EQ(billKeys(), QStringLiteral("B.1,B.2"));
}

TEST_F(TransactionTest, InnerGuardRollsBackOnlyItsOwnWork)
{
    {
        Db::Transaction outer(db());
        db().execute(QStringLiteral("insert into bills (k) values ('outer 1')"));
        {
            // Opened while the outer guard holds level 1, this one gets level 2. It ends without a
            // commit, which takes back 'inner' but leaves 'outer 1' in place and the outer
            // transaction open.
            Db::Transaction inner(db());
            EXPECT_EQ(inner.level(), 2);
            db().execute(QStringLiteral("insert into bills (k) values ('inner')"));
        }
        EXPECT_EQ(db().transactionLevel(), 1);
        db().execute(QStringLiteral("insert into bills (k) values ('outer 2')"));
        outer.commit();
    }
    EXPECT_EQ(billKeys(), QStringLiteral("B.1,outer 1,outer 2"));

    // A committed inner guard is still undone with its outer one.
    {
        Db::Transaction outer(db());
        // Guards are destroyed in reverse order: the inner one, already committed, has nothing to
        // undo, then the outer one rolls back and takes 'gone' with it.
        Db::Transaction inner(db());
        db().execute(QStringLiteral("insert into bills (k) values ('gone')"));
        inner.commit();
    }
    EXPECT_EQ(billKeys(), QStringLiteral("B.1,outer 1,outer 2"));
}

TEST_F(TransactionTest, FailedSecondStatementLeavesTheDatabaseAsItWas)
{
    const QString before = contents();
    // The first insert of the save has already put B.2 into bills when the ledger insert fails, so
    // equal contents prove a real rollback and not just a save that never began.
    db().failStatement(2);
    EXPECT_THROW(saveBill(QStringLiteral("B.2")), Db::DbError);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(db().transactionLevel(), 0);
    EXPECT_FALSE(Db::inTransaction());

    // Nested in a caller's save, the failure takes back only the inner save.
    Db::Transaction outer(db());
    db().execute(QStringLiteral("insert into bills (k) values ('B.3')"));
    // Set after the B.3 insert, so the failure falls within the nested save and not on the
    // caller's own statement.
    db().failStatement(2);
    EXPECT_THROW(saveBill(QStringLiteral("B.4")), Db::DbError);
    EXPECT_EQ(db().transactionLevel(), 1);
    outer.commit();
    EXPECT_EQ(billKeys(), QStringLiteral("B.1,B.3"));
}

TEST_F(TransactionTest, CommitAfterTheDatabaseEndedTheTransactionRaises)
{
    // RAISE(ROLLBACK) makes SQLite end the whole transaction, not just the failing statement. The
    // trigger is on ledger only, so the bills insert passes first and is lost with it.
    db().execNative(QStringLiteral("CREATE TRIGGER diskfull BEFORE INSERT ON ledger BEGIN SELECT "
                                   "RAISE(ROLLBACK, 'database or disk is full'); END"));
    const QString before = contents();
    {
        Db::Transaction tx(db());
        db().execute(QStringLiteral("insert into bills (k) values ('B.2')"));
        EXPECT_THROW(db().execute(QStringLiteral("insert into ledger (billk) values ('B.2')")),
                     Db::DbError);
        // The transaction is already gone, so a commit that returned normally would report B.2 as
        // saved when it is not.
        EXPECT_THROW(tx.commit(), Db::DbError);
        EXPECT_FALSE(tx.isActive());
    } // the destructor has nothing left to undo and stays quiet
    EXPECT_EQ(contents(), before);
    EXPECT_FALSE(Db::inTransaction());
}

TEST_F(TransactionTest, OuterCommitWithAnInnerLevelStillOpenRaisesAndRollsBack)
{
    {
        Db::Transaction outer(db());
        db().execute(QStringLiteral("insert into bills (k) values ('B.2')"));
        // This raises the level to 2 with no guard to close it, so the outer commit finds a level
        // above its own and refuses.
        db().beginTrans(); // forgotten by someone
        EXPECT_THROW(outer.commit(), Db::DbError);
        // Unlike a commit after the database ended the transaction, this refusal leaves the guard
        // active, so its destructor still rolls back both levels and B.2 disappears.
        EXPECT_TRUE(outer.isActive());
    }
    EXPECT_EQ(db().transactionLevel(), 0);
    EXPECT_EQ(billKeys(), QStringLiteral("B.1"));
}

TEST_F(TransactionTest, FlagCoversEveryConnectionAndSurvivesAClosedConnection)
{
    // Declared outside the block so that the object outlives the guard, whose destructor then
    // meets a closed connection, not a destroyed one.
    Db::Connection second;
    second.open(db().connectionString());
    {
        Db::Transaction tx(second);
        EXPECT_TRUE(Db::inTransaction());
        // The free function answers for all connections, the member only for its own, so the two
        // differ while only the second connection has a transaction.
        EXPECT_FALSE(db().inTransaction());
        second.close();
        EXPECT_FALSE(Db::inTransaction());
    } // the guard of a closed connection must not throw
    EXPECT_FALSE(Db::inTransaction());
}

} // namespace
