// The connection: opening by path or connection string, rows affected, bound values and dates,
// second connections, attached files, the fault hook, the transaction level after errors that
// make SQLite end the transaction itself, and a page found damaged.
#include "platform/db/Connection.h"

#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/IntoWriters.h"
#include "platform/db/QuickCheck.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteError.h"
#include "platform/db/Transaction.h"
#include "tests/support/TalvoraTest.h"

#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

// Tests work on a table t with two rows and read it back through names(), so a single string shows
// which inserts were kept and which were undone. attached() does the same for files that a copy or
// attach() may have left on the connection. Several tests open further connections on the same
// file to see what was really committed.
class ConnectionTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        // The rows get ids 1 and 2, so the first insert of a test gets 3. AUTOINCREMENT keeps ids
        // of deleted rows from being given out again.
        db().execScript(QStringLiteral(
            "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE, "
            "d REAL, n INTEGER);"
            "INSERT INTO t (name) VALUES ('a'), ('b');"));
    }

    static QString names(Db::Connection& conn)
    {
        // The inner select puts the rows in id order before they are joined; group_concat on the
        // bare table promises no order. The connection is an argument so that a second one can be
        // asked the same question.
        return conn
            .scalarNative(QStringLiteral("select group_concat(name, ',') from (select name from t "
                                         "order by id)"))
            .toString();
    }

    // A trigger that makes SQLite roll back the whole transaction, as it does itself after a
    // full disk, an I/O error or an interrupt.
    void addRollbackTrigger()
    {
        // Only a row named 'boom' sets the trigger off, so another row can go in first and show
        // whether the whole transaction was undone.
        db().execNative(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON t WHEN new.name = "
                                       "'boom' BEGIN SELECT RAISE(ROLLBACK, 'boom'); END"));
    }

    QString attached()
    {
        // With nothing attached, group_concat gives NULL, which toString() turns into an empty
        // string. Comparing with QString() therefore means that no file is attached.
        return db()
            .scalarNative(QStringLiteral("select group_concat(name) from pragma_database_list "
                                         "where name not in ('main', 'temp')"))
            .toString();
    }
};

TEST_F(ConnectionTest, OpensAgainFromConnectionStrings)
{
    Db::Connection second;
    second.open(db().connectionString());
    EXPECT_EQ(second.path(), db().path());
    EXPECT_EQ(names(second), QStringLiteral("a,b"));

    Db::Connection jet;
    // The file is taken from Data Source, with other keys standing around it. The false passed to
    // open() means that a missing file is refused, not made.
    jet.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security "
                            "Info=False")
                 .arg(db().path()),
             false);
    EXPECT_EQ(names(jet), QStringLiteral("a,b"));

    // A plain path may hold the characters a connection string uses.
    const QString odd = homeFile(QStringLiteral("a;b=c.kvd"));
    Db::Connection byPath;
    byPath.open(odd);
    byPath.execNative(QStringLiteral("CREATE TABLE x (v)"));
    Db::Connection byString;
    byString.open(byPath.connectionString(), false);
    EXPECT_EQ(byString.path(), odd);
    // A count of 0 instead of an error shows that table x was found, so both connections reached
    // the same file despite the ';' and '=' in its name.
    EXPECT_EQ(byString.scalarNative(QStringLiteral("select count(*) from x")).toInt(), 0);
}

// Two processes write the file (the program and the scan server): WAL and a busy timeout let
// them take turns, and a commit survives a power cut.
TEST_F(ConnectionTest, EveryConnectionWaitsForLocksAndSyncsFully)
{
    Db::Connection second;
    second.open(db().connectionString(), false);
    // WAL mode is stored in the file, but the other settings belong to a connection and start from
    // SQLite's defaults each time. Checking both connections shows that open() applies them every
    // time, not just when the file is made.
    for (Db::Connection* conn : {&db(), &second}) {
        EXPECT_EQ(conn->scalarNative(QStringLiteral("PRAGMA journal_mode")).toString(),
                  QStringLiteral("wal"));
        EXPECT_EQ(conn->scalarNative(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
        // In milliseconds: a statement waits up to five seconds for another writer before it
        // fails.
        EXPECT_EQ(conn->scalarNative(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
        EXPECT_EQ(conn->scalarNative(QStringLiteral("PRAGMA foreign_keys")).toInt(), 0);
        EXPECT_EQ(conn->scalarNative(QStringLiteral("PRAGMA temp_store")).toInt(), 2); // MEMORY
    }
}

TEST_F(ConnectionTest, RefusesMissingFilesAndFilesThatAreNoDatabase)
{
    Db::Connection conn;
    const QString missing = homeFile(QStringLiteral("missing.kvd"));
    EXPECT_THROW(conn.open(missing, false), Db::DbError);
    // The refusal must not leave an empty file behind, which a later open would take for a new
    // database.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(conn.isOpen());

    const QString junk = homeFile(QStringLiteral("junk.kvd"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // SQLite does not look at the content until a statement needs it, so open() has to read
    // something to notice the junk, and then has to leave the connection closed.
    EXPECT_THROW(conn.open(junk, false), Db::DbError);
    EXPECT_FALSE(conn.isOpen());
    // After a failed open, a statement raises the usual DbError.
    EXPECT_THROW(conn.execNative(QStringLiteral("select 1")), Db::DbError);
}

TEST_F(ConnectionTest, RowsAffectedCountMatchedRowsAndNothingElse)
{
    // SQLite counts the rows an update matches, even where the new value equals the old one, so
    // this gives 2.
    EXPECT_EQ(db().execNative(QStringLiteral("update t set name=name")), 2);
    EXPECT_EQ(db().execute(QStringLiteral("update t set name='a' where id=1")), 1);
    // Statements that change nothing must not repeat the last count.
    EXPECT_EQ(db().execNative(QStringLiteral("select * from t")), 0);
    EXPECT_EQ(db().execute(QStringLiteral("select * from t")), 0);
    EXPECT_EQ(db().execNative(QStringLiteral("create table u (x)")), 0);
    EXPECT_EQ(db().execute(QStringLiteral("update t set name='z' where id=99")), 0);
    EXPECT_EQ(db().execute(QStringLiteral("delete from t")), 2);
}

TEST_F(ConnectionTest, ValuesAreBoundWithTheirTypes)
{
    // Pasted into the SQL text, this would end the string literal and drop the table. As a bound
    // value it has to come back letter for letter.
    const QString hostile = QStringLiteral("O'Brien'); drop table t; --");
    // The date is stored as the real serial 45611.0 and true as the integer 1, which the typeof()
    // columns confirm below.
    EXPECT_EQ(db().execute(QStringLiteral("insert into t (name, d, n) values (?, ?, ?)"),
                           {hostile, QDate(2024, 11, 15), true}),
              1);
    // An invalid QVariant is stored as NULL. The last value needs 41 bits, so a binder that cut
    // integers to 32 bits would store 0.
    EXPECT_EQ(db().execNative(QStringLiteral("insert into t (name, d, n) values (?, ?, ?)"),
                              {QVariant(), 2.5, qint64(1) << 40}),
              1);
    auto rs = db().openNative(
        QStringLiteral("select name, typeof(d), d, typeof(n), n from t where id > 2 order by id"));
    ASSERT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value(0).toString(), hostile);
    EXPECT_EQ(rs->value(1).toString(), QStringLiteral("real"));
    EXPECT_EQ(rs->value(2).toDouble(), 45611.0);
    EXPECT_EQ(rs->value(3).toString(), QStringLiteral("integer"));
    EXPECT_EQ(rs->value(4).toLongLong(), 1);
    rs->moveNext();
    EXPECT_TRUE(rs->isNull(QStringLiteral("name")));
    EXPECT_EQ(rs->value(4).toLongLong(), qint64(1) << 40);
    // One placeholder and two values: the surplus value raises an error and is not silently
    // dropped.
    EXPECT_THROW(db().execNative(QStringLiteral("select ?"), {1, 2}), Db::DbError);
}

TEST_F(ConnectionTest, OldDatesAndTimesOfDaySurviveAWriteAndARead)
{
    // Before the base date of 30 December 1899, the day part is negative but the time still counts
    // as a fraction away from zero. So 29 December at 06:00 is day -1 and a quarter, -1.25. Plain
    // subtraction would give -0.75, and plain arithmetic on -1.25 would land at 18:00 on 28
    // December.
    const QList<QDateTime> moments = {
        QDateTime(QDate(1899, 12, 29), QTime(6, 0)),     // serial -1.25
        QDateTime(QDate(1850, 6, 1), QTime(23, 59, 59)), // well before the base date
        QDateTime(QDate(1899, 12, 30), QTime(12, 0)),    // serial 0.5
        QDateTime(QDate(2024, 11, 15), QTime(14, 30, 15)),
    };
    for (const QDateTime& moment : moments) {
        SCOPED_TRACE(moment.toString(Qt::ISODate).toStdString());
        db().execute(QStringLiteral("update t set d=? where id=1"), {moment});
        auto rs = db().openRecordset(QStringLiteral("select d from t where id=1"));
        EXPECT_EQ(rs->dateValue(QStringLiteral("d")), moment);
        EXPECT_DOUBLE_EQ(rs->doubleValue(QStringLiteral("d")), Db::toSerial(moment));
    }
    db().execute(QStringLiteral("update t set d=? where id=1"),
                 {QDateTime(QDate(1899, 12, 29), QTime(6, 0))});
    // The loop would still pass if writing and reading shared the same mistake, so the stored
    // number is also checked against a fixed one.
    EXPECT_DOUBLE_EQ(db().scalarNative(QStringLiteral("select d from t where id=1")).toDouble(),
                     -1.25);
}

TEST_F(ConnectionTest, SecondConnectionSeesCommittedRowsAndKeepsItsOwnIdentity)
{
    Db::Connection second;
    second.open(db().connectionString());

    db().beginTrans();
    db().execute(QStringLiteral("insert into t (name) values ('c')"));
    // In WAL mode a reader is not blocked by the open transaction; it goes on seeing the last
    // committed state.
    EXPECT_EQ(names(second), QStringLiteral("a,b"));
    db().commitTrans();
    EXPECT_EQ(names(second), QStringLiteral("a,b,c"));
    EXPECT_EQ(db().lastIdentity(), 3);

    // gConn holds no write transaction: the second connection writes at once.
    auto reading = db().openRecordset(QStringLiteral("select * from t"));
    EXPECT_EQ(second.execute(QStringLiteral("insert into t (name) values ('d')")), 1);
    EXPECT_EQ(second.lastIdentity(), 4);
    // The last identity belongs to the connection that made the insert. The second connection's id
    // 4 must not replace the 3 remembered here.
    EXPECT_EQ(db().lastIdentity(), 3);
    EXPECT_EQ(names(db()), QStringLiteral("a,b,c,d"));
}

TEST_F(ConnectionTest, FailureHookFailsTheNthStatementOnly)
{
    // Counting starts with the next statement and covers both execute() and execNative(): 'c' goes
    // in, 'd' fails. The hook is then used up, so 'e' goes in without any reset.
    db().failStatement(2);
    db().execute(QStringLiteral("insert into t (name) values ('c')"));
    try {
        db().execNative(QStringLiteral("insert into t (name) values ('d')"));
        ADD_FAILURE() << "the second statement ran";
    } catch (const Db::DbError& e) {
        EXPECT_EQ(e.sql(), QStringLiteral("insert into t (name) values ('d')"));
    }
    db().execute(QStringLiteral("insert into t (name) values ('e')"));
    EXPECT_EQ(names(db()), QStringLiteral("a,b,c,e"));

    // Armed for the very next statement and cleared before one runs, the hook must let 'f'
    // through.
    db().failStatement(1);
    db().clearFailure();
    db().execute(QStringLiteral("insert into t (name) values ('f')"));
    EXPECT_EQ(names(db()), QStringLiteral("a,b,c,e,f"));
}

// A page written over while the program was not looking: the check finds it in its table only,
// every statement that meets it says the file is damaged, names it and tells the user to
// restore a copy, and a save that meets it takes back what it wrote.
TEST_F(ConnectionTest, ADamagedPageIsFoundByTheCheckAndNamedWhereverItIsMet)
{
    const QString path = homeFile(QStringLiteral("spoiled.kvd"));
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        // The inner scope closes the only connection, which makes SQLite copy the log into the
        // file and remove it. Otherwise the page could still be read from the log, and the damage
        // done to the file below would not be seen.
        Db::Connection making;
        making.open(path);
        making.execScript(QStringLiteral("CREATE TABLE kept (n INTEGER);"
                                         "CREATE TABLE spoiled (n INTEGER);"
                                         "INSERT INTO spoiled VALUES (1);"));
        EXPECT_TRUE(Db::quickCheck(making).isEmpty());
        // The root page is where the table's tree starts; with a single small row it is the whole
        // table. Overwriting it therefore spoils this table and leaves 'kept' readable.
        page = making
                   .scalarNative(QStringLiteral("select rootpage from sqlite_master where "
                                                "name = 'spoiled'"))
                   .toLongLong();
        pageSize = making.scalarNative(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    QFile file(path);
    // SQLite numbers pages from 1, so page 3 with a page size of 4096 would start at byte 8192.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize));
    file.write(QByteArray(pageSize, char(0xAB)));
    file.close();

    Db::Connection conn;
    conn.open(path, false);
    // An empty result means that no damage was found. Given a table name, the check is limited to
    // that table, so 'kept' still passes in a spoiled file.
    EXPECT_FALSE(Db::quickCheck(conn).isEmpty());
    EXPECT_FALSE(Db::quickCheck(conn, QStringLiteral("spoiled")).isEmpty());
    EXPECT_TRUE(Db::quickCheck(conn, QStringLiteral("kept")).isEmpty());

    const QString damaged =
        QStringLiteral("The database '%1' is damaged: database disk image is malformed. Close "
                       "Talvora and restore a copy of the database made before the damage, then "
                       "start Talvora again.")
            .arg(path);
    try {
        conn.openRecordset(QStringLiteral("select * from spoiled"));
        ADD_FAILURE() << "the damaged page was read";
    } catch (const Db::DbError& e) {
        EXPECT_TRUE(Db::isDamaged(e));
        EXPECT_EQ(e.message(), damaged);
    }
    try {
        // The insert succeeds and the update then meets the damaged page, so commit() is never
        // reached. Leaving the scope without a commit has to undo the insert and bring the level
        // back to 0.
        Db::Transaction save(conn);
        conn.execute(QStringLiteral("insert into kept (n) values (1)"));
        conn.execute(QStringLiteral("update spoiled set n = 2"));
        save.commit();
        ADD_FAILURE() << "the save went through";
    } catch (const Db::DbError& e) {
        EXPECT_EQ(e.message(), damaged);
    }
    EXPECT_EQ(conn.transactionLevel(), 0);
    EXPECT_EQ(conn.scalarNative(QStringLiteral("select count(*) from kept")), 0);
}

TEST_F(ConnectionTest, LevelFollowsSqliteWhenItEndsTheTransactionItself)
{
    addRollbackTrigger();
    // Each of these ways to run a statement has to notice by itself that SQLite has left the
    // transaction. scalarNative() needs RETURNING so that its insert yields a value.
    const QList<std::pair<const char*, std::function<void(Db::Connection&)>>> paths = {
        {"execute",
         [](Db::Connection& c) {
             c.execute(QStringLiteral("insert into t (name) values ('boom')"));
         }},
        {"execNative",
         [](Db::Connection& c) {
             c.execNative(QStringLiteral("insert into t (name) values (?)"),
                          {QStringLiteral("boom")});
         }},
        {"execScript",
         [](Db::Connection& c) {
             c.execScript(QStringLiteral("insert into t (name) values ('boom');"));
         }},
        {"scalarNative",
         [](Db::Connection& c) {
             c.scalarNative(QStringLiteral("insert into t (name) values ('boom') returning id"));
         }},
    };
    for (const auto& [name, run] : paths) {
        SCOPED_TRACE(name);
        EXPECT_EQ(db().beginTrans(), 1);
        // Two levels are open, so the failure has to bring the level straight to 0. Lowering it by
        // one would leave a level with no SQLite transaction behind it.
        EXPECT_EQ(db().beginTrans(), 2);
        db().execute(QStringLiteral("insert into t (name) values ('lost')"));
        EXPECT_THROW(run(db()), Db::DbError);
        EXPECT_EQ(db().transactionLevel(), 0);
        EXPECT_FALSE(Db::inTransaction());
        // The row 'lost' is already gone, so a commit that seemed to succeed would hide the loss
        // from the caller.
        EXPECT_THROW(db().commitTrans(), Db::DbError);
        EXPECT_EQ(names(db()), QStringLiteral("a,b"));
        // The connection is usable again at once.
        EXPECT_EQ(db().beginTrans(), 1);
        // Puts the level back to 0, since the next round expects its first beginTrans() to return
        // 1.
        db().rollbackTrans();
    }
}

TEST_F(ConnectionTest, TransactionCallsOutOfOrderRaise)
{
    EXPECT_THROW(db().commitTrans(), Db::DbError);
    EXPECT_THROW(db().rollbackTrans(), Db::DbError);
    EXPECT_EQ(db().beginTrans(), 1);
    EXPECT_TRUE(Db::inTransaction());
    EXPECT_EQ(db().beginTrans(), 2);
    // The first commit only lowers the level from 2 to 1; the second ends the transaction, which
    // leaves the third without one to commit.
    db().commitTrans();
    db().commitTrans();
    EXPECT_FALSE(Db::inTransaction());
    EXPECT_THROW(db().commitTrans(), Db::DbError);
}

TEST_F(ConnectionTest, ClosingRollsBackAnOpenTransaction)
{
    // Read before close(), as the same file is opened again below.
    const QString path = db().path();
    db().beginTrans();
    db().execute(QStringLiteral("insert into t (name) values ('c')"));
    db().close();
    EXPECT_FALSE(Db::inTransaction());
    db().open(path, false);
    EXPECT_EQ(names(db()), QStringLiteral("a,b"));
}

TEST_F(ConnectionTest, AttachIsRefusedInsideATransaction)
{
    const QString other = homeFile(QStringLiteral("other.db"));
    db().beginTrans();
    EXPECT_THROW(db().attach(other, QStringLiteral("o")), Db::DbError);
    // The refusal has to come without a half-made attachment. The same call succeeds after the
    // rollback, so only the open transaction stood in its way.
    EXPECT_EQ(attached(), QString());
    db().rollbackTrans();
    db().attach(other, QStringLiteral("o"));
    EXPECT_EQ(attached(), QStringLiteral("o"));
    db().detach(QStringLiteral("o"));
    EXPECT_EQ(attached(), QString());
}

TEST_F(ConnectionTest, FailedCopyIntoAnotherFileDetachesIt)
{
    const QString other = homeFile(QStringLiteral("target.db"));
    {
        // The scope closes this connection before the copy runs, so it cannot hold a lock on the
        // target file.
        Db::Connection target;
        target.open(other);
        target.execNative(QStringLiteral("CREATE TABLE ext (v)"));
        target.execNative(QStringLiteral("INSERT INTO ext VALUES (42)"));
    }
    // The table exists already, so the copy fails.
    EXPECT_THROW(db().execute(QStringLiteral("SELECT * INTO [ext] IN '%1' from (select name from "
                                             "t)")
                                  .arg(other)),
                 Db::DbError);
    EXPECT_EQ(attached(), QString());
    Db::Connection target;
    target.open(other, false);
    // The single old row reads as "42". Had the copy added its rows, the text would be "42,a,b",
    // which toInt() turns into 0.
    EXPECT_EQ(target.scalarNative(QStringLiteral("select group_concat(v) from ext")).toInt(), 42);
}

TEST_F(ConnectionTest, CopiesIntoOrOutOfAMissingFileSayItIsNotThereAndMakeNothing)
{
    struct MissingCase
    {
        const char* file;
        const char* sql; // %1: the file
    };
    // The first two cases write into a missing file, one of them in a missing folder; the third
    // reads from one. They all have to give the same message.
    const MissingCase cases[] = {
        {"missing.db", "SELECT * INTO [ext] IN '%1' from (select name from t)"},
        {"no folder/missing.db", "SELECT * INTO [ext] IN '%1' from (select name from t)"},
        {"missing.kvd", "select * INTO copy from [%1].[t] where id = 1"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QString missing = homeFile(QString::fromLatin1(c.file));
        try {
            db().execute(QString::fromLatin1(c.sql).arg(missing));
            ADD_FAILURE() << "the copy ran";
        } catch (const Db::DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Could not find file '%1'.").arg(missing));
        }
        // SQLite would create a missing file on attaching it, so the file has to be looked for
        // first.
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_FALSE(QFileInfo::exists(homeFile(QStringLiteral("no folder"))));
        EXPECT_EQ(attached(), QString());
    }
    // In the third case the new table belongs to this database, so it must not be made before the
    // source is known to exist.
    EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from sqlite_master where name "
                                               "= 'copy'"))
                  .toInt(),
              0);
}

TEST_F(ConnectionTest, TheSameCopyRunsIntoOneFileAfterAnother)
{
    // Between the rounds only the file in the statement changes. If the first target were still
    // attached or remembered, the second file would end up without its ext table.
    for (const char* name : {"first.db", "second.db"}) {
        SCOPED_TRACE(name);
        const QString file = homeFile(QString::fromLatin1(name));
        // SQLite accepts an empty file as an empty database. The temporary QFile closes at the end
        // of this line, before the copy opens the file.
        QFile(file).open(QIODevice::WriteOnly); // the copy writes into a file made before
        // The bound 2 has to reach the inner select of the rewritten copy: only 'b' has that id,
        // so one row is counted.
        EXPECT_EQ(db().execute(QStringLiteral("SELECT * INTO [ext] IN '%1' from (select name from "
                                              "t where id = ?)")
                                   .arg(file),
                               {2}),
                  1);
        EXPECT_EQ(attached(), QString());
        Db::Connection target;
        target.open(file, false);
        EXPECT_EQ(target.scalarNative(QStringLiteral("select name from ext")).toString(),
                  QStringLiteral("b"));
    }
}

TEST_F(ConnectionTest, IntoWriterFormatsMatchLooselyAndUnknownFormatsRaise)
{
    int calls = 0;
    // The writer holds a reference to the local counter, so it has to be unregistered before the
    // test ends. Registration and lookup disregard case, outer blanks and the closing semicolon.
    Db::registerIntoWriter(QStringLiteral("HTML Export;"),
                           [&](const QString&, const QString&, Db::Recordset&) { ++calls; });
    EXPECT_TRUE(bool(Db::intoWriter(QStringLiteral("html export"))));
    EXPECT_TRUE(bool(Db::intoWriter(QStringLiteral(" HTML EXPORT; "))));
    EXPECT_FALSE(bool(Db::intoWriter(QStringLiteral("Excel 8.0;"))));
    // A quoted format after the file sends the rows to the registered writer. Unlike a database
    // target, x.html need not exist beforehand.
    db().execute(QStringLiteral("SELECT * INTO [x] IN '%1' 'html export;' from (select * from t)")
                     .arg(homeFile(QStringLiteral("x.html"))));
    EXPECT_EQ(calls, 1);
    Db::unregisterIntoWriter(QStringLiteral("html export"));
    EXPECT_FALSE(bool(Db::intoWriter(QStringLiteral("HTML Export;"))));
    // With the writer gone, the same kind of statement raises an error and does not fall back to a
    // database copy.
    EXPECT_THROW(db().execute(QStringLiteral("SELECT * INTO [x] IN '%1' 'HTML Export;' from "
                                             "(select * from t)")
                                  .arg(homeFile(QStringLiteral("x.html")))),
                 Db::DbError);
}

} // namespace
