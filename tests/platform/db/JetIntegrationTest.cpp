// The Jet statements the program's modules write, run through the real layer (rewriter,
// functions, recordset) on one small school database: the silently wrong constructs first,
// then the statements and recordset uses of the modules, one table of cases.
#include "JetIntegrationFixture.h"
#include "platform/db/Command.h"
#include "platform/db/DbError.h"
#include "platform/db/IntoWriters.h"
#include "platform/db/Recordset.h"

#include <QDate>
#include <QFileInfo>
#include <functional>

using JetFixture::render;
using JetFixture::renderRows;

namespace {

// Handed to a custom case by the test body. It borrows the fixture's connection and adds two ways
// of reading: open() sends Jet text through the layer under test, while native() runs SQLite text
// directly, so that a case can check what is stored without relying on the rewriting it is
// testing.
struct CaseContext
{
    // A reference, not a copy: the cases begin transactions, insert rows and read identities on
    // the fixture's own connection, so what they leave open or changed is still there when the
    // case's check query runs.
    Db::Connection& conn;
    // Folder under which the cases create their extra database files. It carries no trailing
    // slash, so a case appends names such as "/x.db".
    QString home;

    // Read-only unless the case asks otherwise. Cases that edit rows pass Immediate, where
    // update() reaches the database at once, or Batch, where changes wait for updateBatch().
    std::unique_ptr<Db::Recordset> open(const QString& jet,
                                        Db::CursorMode mode = Db::CursorMode::ReadOnly)
    {
        return conn.openRecordset(jet, {}, mode);
    }
    // Gives the whole result as one string, with columns parted by '|' and rows by ';', and NULL
    // shown as the word NULL. A result without rows gives an empty string, which attached() relies
    // on.
    QString native(const QString& sql)
    {
        auto rs = conn.openNative(sql);
        return renderRows(*rs);
    }
    // Databases other than main and temp that are still attached.
    QString attached()
    {
        return native(QStringLiteral(
            "select name from pragma_database_list where name not in ('main', 'temp')"));
    }
};

// Chooses how the test body treats the Jet text and the expected value. It does not decide whether
// the custom function runs: that happens whenever one is set, after the query or statement.
enum class Run
{
    Query,   // open the Jet text as a recordset; compare its rows (or "#n": the row count)
    Execute, // Connection::execute; compare the rows affected
    Custom,  // the case drives the layer itself
};

// One row of the table, filled with designated initializers. These must follow the order in which
// the members are declared, so a new member has to be placed where the existing rows can still
// name their members in sequence. Whatever a row leaves out keeps the default given here.
struct JetCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* id;
    // Stays null for the cases that drive the layer themselves; the test body then uses an empty
    // string and does not execute it.
    const char* jet = nullptr;
    // Query is the default, so a row that changes data must say Execute, and a row without Jet
    // text must say Custom.
    Run run = Run::Query;
    // Query: "a|b;c|d", or "#n" for the number of rows. Execute: the rows affected.
    const char* expected = nullptr;
    // Naming fields also tests the lookup of qualified names. With
    // "d.k|when|d.name|type|t.name|color" the two columns called name are told apart by their
    // source, which reading by ordinal could not show.
    const char* fields = nullptr; // Query: the fields read by name ("a|b"), else all by ordinal
    // For statements without an ORDER BY, whose row order is not promised. Both sides are sorted
    // before they are compared, so duplicates still count.
    bool anyOrder = false;        // Query: rows compared as a set
    // Extra rows or tables that one case needs on top of the shared database. It is run as a
    // script, so several statements parted by semicolons may stand in it.
    const char* setup = nullptr;  // native script run first
    // Confirms what a statement really stored, which the number of affected rows cannot show. It
    // is skipped when the case has already ended in a DbError.
    const char* check = nullptr;  // native query run afterwards
    const char* checkExpected = nullptr;
    // Holds the whole case under Run::Custom, but may also add checks after a query or statement,
    // as UpdateSetsTrue does. An empty function means there is nothing more to run.
    std::function<void(CaseContext&)> custom = {};
};

// Test names and failure messages show the case's id, not its bytes.
void PrintTo(const JetCase& jc, std::ostream* os)
{
    *os << jc.id;
}

// An empty database file, as a copy statement needs its target to exist.
QString emptyFile(const QString& path)
{
    // Opening for writing creates the file, or cuts an existing one to nothing; the destructor
    // closes it on return. The result is a file of zero bytes, which SQLite accepts as a database
    // without tables.
    QFile file(path);
    // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and so do
    // not compile in a function that returns a QString.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

// Puts rows into a fixed order so that results of unordered statements can be compared: "M.4;M.1"
// becomes "M.1;M.4". Where a case sorts just the actual rows, its literal must already be in this
// order, which is case-sensitive: capitals come before small letters.
QString sortedRows(const QString& rows)
{
    // The split is on the text, not on the recordset, so a semicolon inside a value would part it
    // too. Empty input gives one empty item and comes back as an empty string.
    QStringList list = rows.split(QLatin1Char(';'));
    list.sort();
    return list.join(QLatin1Char(';'));
}

// --- Cases that drive the layer's API beyond one statement. --------------------------------

void selectTopIntoFile(CaseContext& c)
{
    // The target must exist before the copy, so it is created empty here.
    const QString file = emptyFile(c.home + QStringLiteral("/x.db"));
    // The result of execute() for a copy is the number of rows copied. TOP 2 has to limit the rows
    // of the derived table, so two arrive although members holds more.
    EXPECT_EQ(c.conn.execute(QStringLiteral("SELECT TOP 2 * INTO [ext] IN '%1' from (select k, "
                                            "[Given Names] from members)")
                                 .arg(file)),
              2);
    // The other database must not stay attached to the connection once the copy has ended.
    EXPECT_EQ(c.attached(), QString());
    // A copy that ignored the IN clause would create ext in the school database and still report
    // two rows. Looking in sqlite_master rules that out.
    EXPECT_EQ(c.native(QStringLiteral("select count(*) from sqlite_master where name='ext'")),
              QStringLiteral("0"));
    // The copy is read back through a connection of its own, which shows that the rows are really
    // in the file and not just visible to the connection that wrote them.
    Db::Connection target;
    target.open(file, false);
    auto rs = target.openNative(QStringLiteral("select * from ext order by k"));
    EXPECT_EQ(renderRows(*rs), QStringLiteral("S.1|ann;S.2|Bob"));
}

void selectIntoFileFiltered(CaseContext& c)
{
    const QString file = emptyFile(c.home + QStringLiteral("/export.db"));
    // The filter inside the derived table must survive the rewriting. It uses the bare column
    // display as a condition, and of the two rows in art it lets A.1 through. The IN keyword is in
    // small letters here, unlike in the TOP case.
    EXPECT_EQ(c.conn.execute(QStringLiteral("SELECT * INTO [art] in '%1' from (select * from art "
                                            "where deleted is null and display)")
                                 .arg(file)),
              1);
    EXPECT_EQ(c.attached(), QString());
    Db::Connection target;
    target.open(file, false);
    // Names k and name explicitly: the copy took all columns of art with the star, but these two
    // are enough to tell which row arrived.
    auto rs = target.openNative(QStringLiteral("select k, name from art"));
    EXPECT_EQ(renderRows(*rs), QStringLiteral("A.1|Karate"));
}

void selectIntoFormat(CaseContext& c)
{
    const QString file = c.home + QStringLiteral("/extract.txt");
    // Filled by the writer below and checked after the statement, so that the file name, table
    // name and rows handed over can be compared outside the callback.
    QString gotFile, gotTable, gotRows;
    // The writer is found by the text that follows the file name in the IN clause, semicolon
    // included. The lambda reads the rows at once, while the layer is calling it, and keeps their
    // text instead of the recordset reference.
    Db::registerIntoWriter(QStringLiteral("Text;"),
                           [&](const QString& f, const QString& table, Db::Recordset& rows) {
                               gotFile = f;
                               gotTable = table;
                               gotRows = renderRows(rows);
                           });
    const qint64 copied = c.conn.execute(
        QStringLiteral("SELECT * INTO [extract] IN '%1' 'Text;' from (select k, name from art)")
            .arg(file));
    // The lambda refers to local variables of this function, so its registration has to be removed
    // before they go out of scope. The name is the same text it was registered under.
    Db::unregisterIntoWriter(QStringLiteral("Text;"));
    // The count comes from execute(), although the copying was left to a writer: both rows of art
    // are expected to be counted.
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(gotFile, file);
    EXPECT_EQ(gotTable, QStringLiteral("extract"));
    EXPECT_EQ(sortedRows(gotRows), QStringLiteral("A.1|Karate;A.2|judo"));
    EXPECT_FALSE(QFileInfo::exists(file)); // the writer's job, never an ATTACH
    EXPECT_EQ(c.attached(), QString());
    // This case registers no writer for the second format, so the statement must fail with a
    // DbError instead of treating the file as a database.
    EXPECT_THROW(c.conn.execute(QStringLiteral("SELECT * INTO [extract] IN '%1' 'Lotus 1-2-3;' "
                                               "from (select k from art)")
                                    .arg(file)),
                 Db::DbError);
}

void selectIntoFromOtherFile(CaseContext& c)
{
    // The path goes into the Jet text as a bracketed source, [file].[table], which is how a Jet
    // query names a table in another database.
    const QString school = c.conn.path();
    // SQLite raises this number when the schema of a database changes. Comparing it before and
    // after shows that reading from the school file created or dropped nothing in it.
    const QString schemaBefore = c.native(QStringLiteral("PRAGMA schema_version"));
    Db::Connection package;
    package.open(c.home + QStringLiteral("/package.kvr"));
    // The statement runs on the package, so the unqualified reports after INTO is a new table
    // there, while the qualified one is the source. The list names three keys, but r1 and r2 alone
    // are expected to arrive. The double-quoted keys must be read as text, since SQLite would
    // first try them as column names.
    EXPECT_EQ(package.execute(QStringLiteral("select * INTO reports from [%1].[reports] where k "
                                             "in (\"r1\",\"r2\",\"r4\") and deleted is null")
                                  .arg(school)),
              2);
    auto rs = package.openNative(QStringLiteral("select k, name from reports order by k"));
    EXPECT_EQ(renderRows(*rs), QStringLiteral("r1|One;r2|Two"));
    // The check is written out because attached() looks at the case's main connection, and here it
    // is the package's connection that had to reach the other file.
    auto list = package.openNative(
        QStringLiteral("select name from pragma_database_list where name not in ('main', 'temp')"));
    EXPECT_EQ(renderRows(*list), QString());
    // The source keeps its four rows: the statement copies and does not move.
    EXPECT_EQ(c.native(QStringLiteral("select count(*) from reports")), QStringLiteral("4"));
    EXPECT_EQ(c.native(QStringLiteral("PRAGMA schema_version")), schemaBefore);
}

void selectIntoInsideTransaction(CaseContext& c)
{
    const QString file = c.home + QStringLiteral("/design.db");
    // The transaction and the change to rooms are set up first, so that the case can tell a clean
    // refusal from one that also ends or undoes the caller's work.
    c.conn.beginTrans();
    c.conn.execute(QStringLiteral("update rooms set db='X'"));
    try {
        c.conn.execute(QStringLiteral("SELECT TOP 2 * INTO [ext] IN '%1' from (select k from "
                                      "members)")
                           .arg(file));
        ADD_FAILURE() << "SELECT INTO another file ran inside a transaction";
    } catch (const Db::DbError& e) {
        // A DbError alone would not do, as a wrong table name raises one too. The message has to
        // speak of the transaction.
        EXPECT_TRUE(e.message().contains(QStringLiteral("transaction"))) << e.what();
    }
    EXPECT_EQ(c.attached(), QString());
    // The refused statement must leave the caller's transaction open at the same depth, so that
    // the rollback below still has something to undo.
    EXPECT_EQ(c.conn.transactionLevel(), 1);
    c.conn.rollbackTrans();
    // The update to 'X' is gone after the rollback, which proves that the refusal did not commit
    // it on the way.
    EXPECT_EQ(c.native(QStringLiteral("select distinct db from rooms")), QStringLiteral("S1"));
    // The target was not created beforehand here, so a file at this path would mean that the
    // statement had touched it before refusing.
    EXPECT_FALSE(QFileInfo::exists(file));
}

void qualifiedNamesOfThreeSources(CaseContext& c)
{
    // Three sources each supply a column k, and the select list mixes qualified names, plain names
    // and bracketed names with spaces. The recordset has to remember the source of each column for
    // the lookups below.
    auto rs = c.open(QStringLiteral(
        "select s.[listorder], sg.k, [Description], i.k, s.[size], s.k, i.[default sell] from "
        "[sizegroups] sg, [sizes] s, [item types] i where s.groupk = sg.k and i.sizegroupk = "
        "sg.k"));
    // ASSERT leaves this function at once, as reading a value without a current row would tell
    // nothing about the names.
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(render(rs->value(QStringLiteral("sg.k"))), QStringLiteral("SG.1"));
    EXPECT_EQ(render(rs->value(QStringLiteral("i.k"))), QStringLiteral("IT.1"));
    EXPECT_EQ(render(rs->value(QStringLiteral("s.k"))), QStringLiteral("SZ.1"));
    // Written without a qualifier in the select list, so it must be found by its plain name.
    EXPECT_EQ(render(rs->value(QStringLiteral("Description"))), QStringLiteral("Uniforms"));
    // Three columns answer to plain k, so the lookup has to throw. Taking the first match would
    // quietly return the key of another table.
    EXPECT_THROW(rs->value(QStringLiteral("k")), Db::DbError);
}

void unnamedExpressionFilter(CaseContext& c)
{
    // Adds a second year to the calendar, so that grouping gives two rows, 2005 and 2003, and the
    // filter has one to remove.
    c.conn.execNative(QStringLiteral("INSERT INTO [grading calendar] (db, k, [date and time]) "
                                     "VALUES ('G','G.3',37700)")); // 2003
    // The same expression stands twice in the select list without an alias, and with different
    // capitals in the grouping. The generated names must still be usable in a filter.
    auto rs = c.open(QStringLiteral(
        "select year([date and time]), year([date and time]) from [grading calendar] where "
        "year([date and time]) > 1810 GROUP BY Year([date and time]) order by year([date and "
        "time]) desc"));
    ASSERT_EQ(rs->recordCount(), 2);
    // Jet calls unnamed expressions Expr1000, Expr1001 and so on. The filter below uses the name
    // that the field reports, as a caller would.
    const QString name = rs->field(0).name;
    EXPECT_EQ(name, QStringLiteral("Expr1000"));
    // The filter works on the finished rows, so it can use a column name that the SQL text never
    // contained. Of 2005 and 2003, the condition "> 2004" keeps one, and recordCount() counts the
    // rows that pass.
    rs->setFilter(name + QStringLiteral(" > 2004"));
    EXPECT_EQ(rs->recordCount(), 1);
    rs->moveLast();
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(render(rs->value(0)), QStringLiteral("2005"));
    // An empty filter removes the condition and brings the hidden row back without opening the
    // recordset again.
    rs->setFilter(QString());
    EXPECT_EQ(rs->recordCount(), 2);
}

void identityAfterInsert(CaseContext& c)
{
    // The table name is a reserved word and the date comes from a function, so both have to pass
    // the rewriter. The date is stored as the serial 45611.
    EXPECT_EQ(c.conn.execute(QStringLiteral(
                  "insert into [order] (db, [membership number], [order date],[ordered from]) "
                  "values('S','S.1',dateserial(2024,11,15),'S.1')")),
              1);
    auto rs = c.open(QStringLiteral("SELECT @@IDENTITY"));
    ASSERT_FALSE(rs->eof());
    const qint64 id = rs->value(0).toLongLong();
    // One order exists beforehand, so the new row gets id 2.
    EXPECT_EQ(id, 2);
    // Values are bound to the question marks in order: first the new key "S.2", then the id 2. A
    // caller first inserts a row and then builds its key from the identity in just this way.
    EXPECT_EQ(c.conn.execute(QStringLiteral("update [order] set k=? where id=?"),
                             {QStringLiteral("S.%1").arg(id), id}),
              1);
    EXPECT_EQ(c.native(QStringLiteral("select k, [order date] from [order] where id=2")),
              QStringLiteral("S.2|45611"));
}

void insertSelectingNothing(CaseContext& c)
{
    // Taken before the statement, because the identity may stem from an earlier insert on this
    // connection and is not known to be zero.
    const qint64 before = c.conn.lastIdentity();
    // No member has the key S.9, so the SELECT yields nothing and the insert counts 0 rows. The
    // identity must then stay what it was; a caller must check the count before using it.
    EXPECT_EQ(c.conn.execute(QStringLiteral("insert into [order] (db, [membership number]) select "
                                            "'S', k from members where k='S.9'")),
              0);
    EXPECT_EQ(c.conn.lastIdentity(), before);
    EXPECT_EQ(c.native(QStringLiteral("select count(*) from [order]")), QStringLiteral("1"));
}

void identityPerConnection(CaseContext& c)
{
    // The first connection inserts before the second does. The other connection's later insert
    // into the same table would change the answer if the identity were taken from the table, for
    // example as its highest id.
    c.conn.execute(QStringLiteral("insert into rooms (db) values ('S1')"));
    Db::Connection second;
    second.open(c.conn.connectionString());
    second.execute(QStringLiteral("insert into rooms (db) values ('S2')"));
    // A further insert into another table moves the second connection's identity on: it is now the
    // id 2 of this row and no longer that of its room.
    second.execute(QStringLiteral("insert into [other id] (db, data) values ('S', 'c1')"));
    auto mine = c.open(QStringLiteral("SELECT @@IDENTITY"));
    // Room 3 is what this connection inserted. The later room of the second connection must not
    // show here.
    EXPECT_EQ(render(mine->value(0)), QStringLiteral("3"));
    auto theirs = second.openRecordset(QStringLiteral("SELECT @@IDENTITY"));
    EXPECT_EQ(render(theirs->value(0)), QStringLiteral("2"));
}

void commandOverTwoParameterViews(CaseContext& c)
{
    // The text contains no parameter at all: the two views read memberk, classk and thedate
    // themselves, so the values must reach them through the connection.
    const QString text =
        QStringLiteral("SELECT * from [fees-packagetopay] union select * from [fees-fortheclass]");
    Db::Command command(c.conn, text);
    // The names match the parameters of the views, and the QDate has to arrive as its serial: 15
    // November 2024 shows up as 45611 in both rows.
    command.addParameter(QStringLiteral("memberk"), QStringLiteral("S.1"))
        .addParameter(QStringLiteral("classk"), QStringLiteral("C.1"))
        .addParameter(QStringLiteral("thedate"), QDate(2024, 11, 15));
    auto rs = command.open();
    EXPECT_EQ(sortedRows(renderRows(*rs)),
              QStringLiteral("class|S.1|C.1|45611;package|S.1|C.1|45611"));
    // The values are lent to the connection for the opening. Left behind, they could silently
    // supply a later query that forgot to give its own.
    EXPECT_FALSE(c.conn.parameter(QStringLiteral("memberk")).has_value());

    Db::Command missing(c.conn, text);
    missing.addParameter(QStringLiteral("memberk"), QStringLiteral("S.1"))
        .addParameter(QStringLiteral("classk"), QStringLiteral("C.1"));
    // The error has to name the parameter that lacks a value. Running with NULL in its place would
    // give an empty or wrong result without a word.
    try {
        missing.open();
        ADD_FAILURE() << "ran without thedate";
    } catch (const Db::DbError& e) {
        EXPECT_TRUE(e.message().contains(
            QStringLiteral("The query needs a value for its parameter thedate; none was given.")))
            << e.what();
    }
    // The values that were given must be taken back on failure as well, not just after a
    // successful opening.
    EXPECT_FALSE(c.conn.parameter(QStringLiteral("memberk")).has_value());
}

void commandWithAddedWhere(CaseContext& c)
{
    // A visit by the same member to the same class, but on 27 July, so that the month parameter
    // has a row to leave out.
    c.conn.execNative(QStringLiteral("INSERT INTO attendance (db, k, member, class, [when]) "
                                     "VALUES ('S','AT.4','S.1','C.1',45500)")); // July
    // The condition is added around a view that has parameters of its own. Both must apply: k
    // picks the member, while month 11 and year 2024 keep the serials 45600 and 45611, which are 4
    // and 15 November.
    Db::Command command(c.conn, QStringLiteral("select * from [Attend matrix] where k in ('S.1')"));
    command.addParameter(QStringLiteral("themonth"), 11)
        .addParameter(QStringLiteral("theyear"), 2024)
        .addParameter(QStringLiteral("thedojang"), QStringLiteral("S.1"))
        .addParameter(QStringLiteral("theart"), QStringLiteral("A.1"));
    auto rs = command.open();
    EXPECT_EQ(sortedRows(renderRows(*rs, {QStringLiteral("k"), QStringLiteral("when")})),
              QStringLiteral("S.1|45600;S.1|45611"));
    for (const char* name : {"themonth", "theyear", "thedojang", "theart"})
        EXPECT_FALSE(c.conn.parameter(QString::fromLatin1(name)).has_value()) << name;
}

void filterThenAddNew(CaseContext& c)
{
    // The recordset is limited to student S.1, so the request of S.2 is not among its rows and
    // appears just in the final look at the table.
    auto rs = c.open(QStringLiteral("select * from datareq where student='S.1'"),
                     Db::CursorMode::Immediate);
    // No row matches yet, and the recordset stands at its end. This is the look-up-or-add pattern:
    // adding must work although no row is visible.
    rs->setFilter(QStringLiteral("field='Phone' and src=1"));
    EXPECT_TRUE(rs->eof());
    rs->addNew();
    rs->setValue(QStringLiteral("student"), QStringLiteral("S.1"));
    rs->setValue(QStringLiteral("field"), QStringLiteral("Phone"));
    rs->setValue(QStringLiteral("src"), 1);
    rs->update();
    // Clearing the filter shows the old row and the new one together, so the added row belongs to
    // the same recordset and needs no reopening.
    rs->setFilter(QString());
    rs->moveFirst();
    EXPECT_EQ(sortedRows(renderRows(*rs, {QStringLiteral("field"), QStringLiteral("src")})),
              QStringLiteral("Email|1;Phone|1"));
    // Ordered by rowid, the new row comes last, and the two earlier rows are unchanged.
    EXPECT_EQ(c.native(QStringLiteral("select student, field, src from datareq order by rowid")),
              QStringLiteral("S.1|Email|1;S.2|Phone|2;S.1|Phone|1"));
}

void cloneFilteredOnEmptyText(CaseContext& c)
{
    auto rs = c.open(QStringLiteral("select * from [report menu items] order by k"));
    // Moves off the first row on purpose. If the clone shared its position with the original, the
    // last check would find another row than M.2.
    rs->moveNext();
    auto clone = rs->clone();
    // The filter belongs to the clone alone. It leaves M.1 and M.4 there, while the original must
    // keep its four rows.
    clone->setFilter(QStringLiteral("parentk=''"));
    EXPECT_EQ(renderRows(*clone, {QStringLiteral("k")}), QStringLiteral("M.1;M.4"));
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(render(rs->value(QStringLiteral("k"))), QStringLiteral("M.2"));
}

void filterOnAggregateName(CaseContext& c)
{
    auto rs = c.open(QStringLiteral("select memberk, Sum(points) from ratings group by memberk"));
    // Jet names an unaliased Sum(points) SumOfpoints, and the filter depends on that name. The
    // lower bound is included and the upper one is not, so a total of 20 would drop out.
    rs->setFilter(QStringLiteral("SumOfpoints>=10 and SumOfpoints <20"));
    EXPECT_EQ(renderRows(*rs, {QStringLiteral("memberk")}), QStringLiteral("S.2;S.3"));
}

void findForward(CaseContext& c)
{
    auto rs = c.open(QStringLiteral("select [Membership Number], k from members order by k"));
    rs->moveFirst();
    // An unsuccessful search returns false and leaves the recordset at its end, so the caller must
    // move back to the first row before searching again.
    EXPECT_FALSE(rs->find(QStringLiteral("[Membership Number] = 'A109'")));
    EXPECT_TRUE(rs->eof());
    rs->moveFirst();
    EXPECT_TRUE(rs->find(QStringLiteral("[Membership Number] = 'A101'")));
    EXPECT_EQ(render(rs->value(QStringLiteral("k"))), QStringLiteral("S.2"));
}

void bookmarkSurvivesSort(CaseContext& c)
{
    auto rs = c.open(QStringLiteral("select * from gradings"), Db::CursorMode::Batch);
    // Sorts the rows already loaded, newest first: GR.3 with 45200 leads and GR.2 follows.
    rs->setSort(QStringLiteral("[when] desc"));
    rs->moveFirst();
    EXPECT_EQ(render(rs->value(QStringLiteral("k"))), QStringLiteral("GR.3"));
    rs->moveNext();
    // Taken on GR.2, the second row. It must identify the row itself and not its place in the
    // present order.
    const qint64 mark = rs->bookmark();
    rs->moveFirst();
    // Gives the leading row an earlier date, so that sorting again moves it and the places of the
    // rows change.
    rs->setValue(QStringLiteral("when"), 44000.0);
    rs->update();
    rs->setSort(QStringLiteral("[when] desc"));
    // After the second sort a mark that was a plain position could point to another row. It must
    // still lead to GR.2.
    rs->setBookmark(mark);
    EXPECT_EQ(render(rs->value(QStringLiteral("k"))), QStringLiteral("GR.2"));
    // Batch mode: nothing written yet.
    EXPECT_EQ(c.native(QStringLiteral("select [when] from gradings where k='GR.3'")),
              QStringLiteral("45200"));
}

void addNewReadsIdAndDefaults(CaseContext& c)
{
    auto rs = c.open(QStringLiteral("select * from [item types]"), Db::CursorMode::Immediate);
    rs->addNew();
    rs->setValue(QStringLiteral("db"), QStringLiteral("S"));
    rs->setValue(QStringLiteral("name"), QStringLiteral("Belt"));
    // The first update() inserts the row, and in Immediate mode the database gives it an id at
    // once.
    rs->update();
    // The recordset has to read the new row back, since neither id nor isstock was set by the
    // caller: the id is assigned by the database, and 1 is the column's default.
    const qint64 id = rs->longValue(QStringLiteral("id"));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(rs->longValue(QStringLiteral("isstock")), 1);
    rs->setValue(QStringLiteral("k"), QStringLiteral("S.%1").arg(id));
    // The second update() on the same row must change it by its new id. If it inserted again, the
    // count below would be 3 and not 2.
    rs->update();
    EXPECT_EQ(c.native(QStringLiteral("select id, k, isstock from [item types] where name='Belt'")),
              QStringLiteral("2|S.2|1"));
    EXPECT_EQ(c.native(QStringLiteral("select count(*) from [item types]")), QStringLiteral("2"));
}

void updateBatchTwice(CaseContext& c)
{
    auto rs =
        c.open(QStringLiteral("select * from gradings order by [when]"), Db::CursorMode::Batch);
    // The two new rows are given no key, so the second half of the case can find them again by
    // their empty k.
    const QList<std::pair<QString, double>> added = {{QStringLiteral("S.2"), 45300},
                                                     {QStringLiteral("S.3"), 45301}};
    for (const auto& [member, when] : added) {
        rs->addNew();
        rs->setValue(QStringLiteral("db"), QStringLiteral("S"));
        rs->setValue(QStringLiteral("member"), member);
        rs->setValue(QStringLiteral("when"), when);
        rs->update();
    }
    rs->moveFirst();
    // An ASSERT, because deleteCurrent() works on the row that the search has found; without a
    // match the delete would have no row to act on.
    ASSERT_TRUE(rs->find(QStringLiteral("k='GR.1'")));
    rs->deleteCurrent();
    // Sends the two additions and the deletion together. The audit table holds one operation for
    // each row written, so it shows the real writes and not just the final state.
    rs->updateBatch();
    EXPECT_EQ(sortedRows(c.native(QStringLiteral("select op from audit"))),
              QStringLiteral("DELETE;INSERT;INSERT"));

    // Empties the log, so that what follows counts the writes of the second batch alone.
    c.conn.execNative(QStringLiteral("delete from audit"));
    int keyed = 0;
    // Walks through all rows and gives a key to those without one. The ids must have come back
    // from the first batch: rows 4 and 5 become S.4 and S.5.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        if (!rs->isNull(QStringLiteral("k")))
            continue;
        EXPECT_FALSE(rs->isNull(QStringLiteral("id")));
        rs->setValue(QStringLiteral("k"), QStringLiteral("S.%1").arg(rs->longValue("id")));
        rs->update();
        ++keyed;
    }
    EXPECT_EQ(keyed, 2);
    rs->updateBatch();
    // Two updates and nothing else: the first batch must have marked its rows as written, or the
    // inserts and the deletion would be sent again.
    EXPECT_EQ(c.native(QStringLiteral("select op from audit")), QStringLiteral("UPDATE;UPDATE"));
    EXPECT_EQ(c.native(QStringLiteral("select k from gradings order by id")),
              QStringLiteral("GR.2;GR.3;S.4;S.5"));
}

void nestedOwnTransactionRolledBackByOuter(CaseContext& c)
{
    EXPECT_EQ(c.conn.beginTrans(), 1);
    // A second beginTrans() goes one level deeper instead of failing, as when a function with its
    // own transaction is called from within another's.
    EXPECT_EQ(c.conn.beginTrans(), 2);
    c.conn.execute(QStringLiteral(
        "insert into classtimes (db, classk, [start time]) values ('S','C.2',1200)"));
    c.conn.execute(QStringLiteral("update classtimes set k=db & '.' & id where k is null"));
    // Ends the inner level and lowers the depth to 1. The inserted class time is not final yet,
    // since the outer transaction still decides.
    c.conn.commitTrans();
    EXPECT_EQ(c.conn.transactionLevel(), 1);
    c.conn.rollbackTrans();
    EXPECT_EQ(c.conn.transactionLevel(), 0);
    // The inner commit does not save the row from the outer rollback, so CT.1 is the one key left.
    EXPECT_EQ(c.native(QStringLiteral("select k from classtimes")), QStringLiteral("CT.1"));
}

void failedStatementKeepsTransaction(CaseContext& c)
{
    c.conn.beginTrans();
    c.conn.execute(QStringLiteral("insert into info values ('a', '1')"));
    // The key S.1 is already taken, so the insert fails. The error must undo this statement alone
    // and not the transaction around it.
    EXPECT_THROW(c.conn.execute(QStringLiteral("insert into members (db, k) values ('S','S.1')")),
                 Db::DbError);
    // Runs after the failure to show that the transaction is still usable. Both info rows, from
    // before and after the error, must be there after the commit.
    c.conn.execute(QStringLiteral("insert into info values ('b', '2')"));
    EXPECT_EQ(c.conn.transactionLevel(), 1);
    c.conn.commitTrans();
    EXPECT_EQ(c.native(QStringLiteral("select name, value from info order by name")),
              QStringLiteral("a|1;b|2"));
}

void nullValueIsNotText(CaseContext& c)
{
    c.conn.execNative(QStringLiteral("INSERT INTO [system variables] VALUES ('Location', NULL)"));
    auto rs =
        c.open(QStringLiteral("select value from [system variables] where variable='Location'"));
    ASSERT_FALSE(rs->eof());
    EXPECT_TRUE(rs->isNull(QStringLiteral("value")));
    // Asking for text where the value is NULL is an error, so that a missing value cannot pass for
    // an empty string. Callers that expect NULL ask isNull() first or use textOr() with a
    // substitute.
    EXPECT_THROW(rs->text(QStringLiteral("value")), Db::DbError);
    EXPECT_EQ(rs->textOr(QStringLiteral("value"), QStringLiteral("x")), QStringLiteral("x"));
}

void updatableJoin(CaseContext& c)
{
    // A join that is edited through its recordset. The star brings the columns of cs, and billtok
    // comes from the other table, so the layer must know which table a changed column belongs to.
    auto rs = c.open(
        QStringLiteral("SELECT cs.*, c.billtok FROM [contract schedule] AS cs INNER JOIN "
                       "contract AS c ON cs.contractk = c.k WHERE (((cs.ChargeOn)<Now()) AND "
                       "((cs.Charged) Is Null))"),
        Db::CursorMode::Immediate);
    int marked = 0;
    // Setting charged makes the row fail the query's own condition. The recordset must still keep
    // the row, so that moveNext() goes on from it and moveFirst() can return to it later.
    for (; !rs->eof(); rs->moveNext()) {
        rs->setValue(QStringLiteral("charged"), 45611.5);
        rs->update();
        ++marked;
    }
    EXPECT_EQ(marked, 1);
    // CS.3 was already charged before the loop, which is why the query did not return it and why
    // it is listed here beside CS.1.
    EXPECT_EQ(c.native(QStringLiteral(
                  "select k from [contract schedule] where charged is not null order by k")),
              QStringLiteral("CS.1;CS.3"));
    rs->moveFirst();
    // Writing to the second table of the join must be refused. Both calls stand inside the check,
    // so it holds whether the error comes on setting the value or on updating.
    EXPECT_THROW(
        {
            rs->setValue(QStringLiteral("billtok"), QStringLiteral("S.2"));
            rs->update();
        },
        Db::DbError);
    EXPECT_EQ(c.native(QStringLiteral("select billtok from contract")), QStringLiteral("S.1"));
}

void deleteKeylessRowsInOrder(CaseContext& c)
{
    auto rs =
        c.open(QStringLiteral("select * from scanned order by stamp"), Db::CursorMode::Immediate);
    QStringList codes;
    // The limit of five ends the loop should a deleted row stay in the recordset; otherwise the
    // condition on the count would never turn false.
    while (rs->recordCount() > 0 && codes.size() < 5) {
        rs->moveFirst();
        codes << rs->text(QStringLiteral("code"));
        // These rows have no key of their own, so the layer must find another way to hit exactly
        // the current one. The order by stamp, y before x, must hold after the first deletion too.
        rs->deleteCurrent();
    }
    EXPECT_EQ(codes.join(QLatin1Char(';')), QStringLiteral("y;x"));
    EXPECT_EQ(c.native(QStringLiteral("select count(*) from scanned")), QStringLiteral("0"));
}

void claimOnSecondConnection(CaseContext& c)
{
    Db::Connection second;
    second.open(c.conn.connectionString());
    Db::Connection scanServer; // stands for the outside program writing the same file
    scanServer.open(c.conn.path());
    // Held open while the other two connections write, so the case also shows that an open
    // read-only recordset does not keep them from doing so.
    auto reading = c.open(QStringLiteral("select * from [other id]")); // gConn only reads

    scanServer.beginTrans();
    scanServer.execute(QStringLiteral("insert into [other id] (db, data) values ('S', '123')"));
    // Before the commit another connection must not see the inserted row, so the count is 0.
    EXPECT_EQ(render(second.scalarNative(
                  QStringLiteral("select count(*) from [other id] where data='123'"))),
              QStringLiteral("0"));
    scanServer.commitTrans();

    // The test for a missing member is part of the update itself, so looking and claiming are one
    // step. The number of affected rows tells the caller whether the claim succeeded: 1 here, and
    // 0 if someone had been faster.
    EXPECT_EQ(second.execute(QStringLiteral(
                  "update [other id] set member='S.2' where data='123' and member is null")),
              1);
    EXPECT_EQ(c.native(QStringLiteral("select member from [other id] where data='123'")),
              QStringLiteral("S.2"));
}

// --- The table. -------------------------------------------------------------------------------

const std::vector<JetCase>& cases()
{
    // Built on the first call and kept to the end of the program, so it is ready whenever gtest
    // asks for its parameters. Ids and dates in the expected values assume the database as the
    // fixture sets it up, with 45611, 15 November 2024, as today's date.
    static const std::vector<JetCase> table = {
        // Constructs that SQLite would run silently with a wrong result.
        {.id = "ConcatenatesTextAndNumbers",
         .jet = "select 'ABC' & '.' & 12",
         .expected = "ABC.12"},
        {.id = "YesAndNoAreBooleans",
         .jet = "select k from members where Active=Yes and canlogin<>No",
         .expected = "S.1"},
        {.id = "DoubleQuotedTextIsText",
         .jet = "select count(*) from postcodes where state=\"state\"",
         .expected = "0"},
        {.id = "DateIsTodaysSerial",
         .jet = "select count(*) from todo where due < Date()",
         .expected = "1"},
        {.id = "FormatsADateSerial", .jet = "select Format(45611,'mmdd')", .expected = "1115"},
        {.id = "ConcatenationTreatsNullAsEmpty",
         .jet = "select 'Bob' & ' ' & Null",
         .expected = "Bob "},
        {.id = "AmpersandBindsLooserThanArithmetic",
         .jet = "select 2 * 3 & 1 + 1",
         .expected = "62"},
        {.id = "YearOfADateColumnInAWhere",
         .jet = "select count(*) from attendance where ((Year(Attendance.[when])) = 2024)",
         .expected = "3"},
        {.id = "OrdersTextWithoutCase",
         .jet = "select [Given Names] & '' from members order by [Given Names] & ''",
         .expected = "ann;Bob;Émile"},
        {.id = "RoundsMoneyDifferencesOfASubquery",
         .jet = "select k from payments p where round(p.amount - (select sum(l.amount) from "
                "[payment link] l where l.paymentk = p.k), 4) > 0",
         .expected = "P.2"},
        {.id = "DivisionKeepsFractions", .jet = "select 5/2, 7 / 2 * 2", .expected = "2.5|7"},
        {.id = "LikeIgnoresTheCaseOfAccentedLetters",
         .jet = "select k from members where [Given Names] like 'é%'",
         .expected = "S.3"},
        {.id = "ComparesADateColumnWithNumericText",
         .jet = "select count(*) from [grading calendar] where [date and time] >= '38418.5'",
         .expected = "2"},

        // The statements and recordset uses of the modules.
        {.id = "UpdateFillsKeysFromColumns",
         .jet = "update rooms set k=db & '.' & id where k is null",
         .run = Run::Execute,
         .expected = "2",
         .check = "select k from rooms order by id",
         .checkExpected = "S1.1;S1.2"},
        {.id = "OrdersByAConcatenation",
         .jet = "select k, [Given Names] & ' ' & [Surname] from [members] order by [Given Names] "
                "& ' ' & [Surname]",
         .expected = "S.1|ann Lee;S.2|Bob ;S.3|Émile Roux"},
        {.id = "ConcatenatesNullsNumbersAndSerials",
         .jet = "select Null & Null, 'x' & Null, 1.5 & 'x', 45000.0 & ''",
         .expected = "NULL|x|1.5x|45000"},
        {.id = "AddsBeforeConcatenating", .jet = "select 1 + 2 & 3", .expected = "33"},
        {.id = "AmpersandInTextAndBracketedNames",
         .jet = "select 'a & b', [R&D] from t",
         .expected = "a & b|rd"},
        {.id = "FormatsAGradingTitle",
         .jet = "select k,  Format([date and time],'mmm dd - ') & [Description] & ' @ ' & "
                "[Venue] as title from [grading calendar] where year([date and time])=2005 and "
                "isnull(cancelled) order by [date and time]",
         .expected = "G.1|Mar 07 - Spring @ Hall"},
        {.id = "ComparesWithYes",
         .jet = "select k from members where canlogin=Yes",
         .expected = "S.1"},
        {.id = "UpdateSetsTrue",
         .jet = "update members set active=true where [k]='S.2'",
         .run = Run::Execute,
         .expected = "1",
         .custom =
             [](CaseContext& c) {
                 // Reads the value back through the Jet word Yes, which the update wrote as true.
                 // S.1 was active already, so with S.2 the count is 2; a stored form that did not
                 // equal Yes would leave it at 1.
                 auto rs = c.open(QStringLiteral("select count(*) from members where Active=Yes"));
                 EXPECT_EQ(renderRows(*rs), QStringLiteral("2"));
             }},
        {.id = "UpdateSetsNo",
         .jet = "update [external suppliers] set active=No where k='X'",
         .run = Run::Execute,
         .expected = "1",
         .check = "select active from [external suppliers] where k='X'",
         .checkExpected = "0"},
        {.id = "InsertStoresDateAndTrue",
         .jet = "insert into [purch order] (db, [membership number], [order date], [ordered "
                "from], closed) values ('S','S.1',Date(),'Adjustment',True)",
         .run = Run::Execute,
         .expected = "1",
         .check = "select typeof([order date]), [order date], closed from [purch order] where "
                  "[ordered from]='Adjustment'",
         .checkExpected = "real|45611|1"},
        {.id = "TrueAndYesAsTextAndColumnNames",
         .jet = "select 'True', [True], t.yes from t",
         .expected = "True|tv|yv"},
        {.id = "DoubleQuotedTextNamedLikeAColumn",
         .jet = "select * from postcodes where suburb=\"suburb\"",
         .expected = "#0"},
        {.id = "DoubleQuotedTextHoldingAnApostrophe",
         .jet = "select * from postcodes where suburb=\"O'Connor\" and state=\"ACT\"",
         .expected = "2602",
         .fields = "postcode"},
        {.id = "DoubledDoubleQuotesInText",
         .jet = "select \"say \"\"hi\"\"\"",
         .expected = "say \"hi\""},
        {.id = "InsertOfDoubleQuotedValues",
         .jet = "insert into info values (\"type\", \"Reports\")",
         .run = Run::Execute,
         .expected = "1",
         .check = "select name, value from info",
         .checkExpected = "type|Reports"},
        {.id = "DoubleQuotedKeyInAWhere",
         .jet = "select count(*) from [external suppliers] where [k] = \"Adjustment\"",
         .expected = "1"},
        {.id = "UpdateWithADateTimeLiteral",
         .jet = "update [member generation] set [sequence next]=12, [last]=#7/3/2005 2:00:00 PM#",
         .run = Run::Execute,
         .expected = "1",
         .check = "select [sequence next], [last] from [member generation]",
         .checkExpected = "12|38536.5833333333"},
        {.id = "DateLiteralsInEveryForm",
         .jet = "select #25/3/2005#, #2005-03-07#, #14:30#, #3/7/05#",
         .expected = "38436|38418|0.604166666666667|38418"},
        {.id = "TopOfASubquery",
         .jet = "select top 2 * from (select k from members order by k)",
         .expected = "S.1;S.2"},
        {.id = "SelectTopIntoFile", .run = Run::Custom, .custom = selectTopIntoFile},
        {.id = "SelectIntoFileFiltered", .run = Run::Custom, .custom = selectIntoFileFiltered},
        {.id = "SelectIntoFormat", .run = Run::Custom, .custom = selectIntoFormat},
        {.id = "SelectIntoFromOtherFile", .run = Run::Custom, .custom = selectIntoFromOtherFile},
        {.id = "SelectIntoInsideTransaction",
         .run = Run::Custom,
         .custom = selectIntoInsideTransaction},
        {.id = "SumsIIfAndGroupsByIsNull",
         .jet = "SELECT Sum(IIf(IsNull([daysout]),0,[daysout])) AS s, not IsNull(x) AS n FROM dd "
                "GROUP BY IsNull(x)",
         .expected = "2|1",
         .setup = "CREATE TABLE dd (daysout INTEGER, x TEXT); INSERT INTO dd VALUES (2,'a'), "
                  "(NULL,'a');"},
        {.id = "SumsSignedCountsOverACrossJoin",
         .jet = "select sum(iif(isnull([supply date]), i.count, -i.count)) from [po - items] i, "
                "[purch order] p where [item type]='T' and i.cancelled is null and not closed "
                "and p.k=i.order",
         .expected = "2"},
        {.id = "CountsOverAnInnerJoin",
         .jet = "select count(*) from [order items] INNER JOIN [Order] ON [order items].order = "
                "Order.k  where [item type]='T.1' and [supply date] is null and [order "
                "items].cancelled is null and  [Membership Number]='S.1'",
         .expected = "1"},
        {.id = "DeleteByTheColumnWhen",
         .jet = "delete from attendance where when=45611 and class='C.1'",
         .run = Run::Execute,
         .expected = "2",
         .check = "select member, [when] from attendance",
         .checkExpected = "S.1|45600"},
        {.id = "DateSerialRangeOnTheColumnWhen",
         .jet = "select * from attendance where member in ('S.1') and "
                "[when]>=dateserial(2024,1,1) and when<=dateserial(2024,12,31) order by [when] asc",
         .expected = "AT.3|45600;AT.1|45611",
         .fields = "k|when"},
        {.id = "DeleteInnerJoinedToAView",
         .jet = "DELETE [Days out of contract].* FROM [Days out of contract] INNER JOIN [Contract "
                "Update - all covered days] ON ([Days out of contract].memberk = [Contract Update "
                "- all covered days].Member) AND ([Days out of contract].[Training Date] = "
                "[Contract Update - all covered days].When)",
         .run = Run::Execute,
         .expected = "1",
         .check = "select memberk, [Training Date] from [Days out of contract] order by id",
         .checkExpected = "S.2|45611;S.1|45500"},
        {.id = "DeleteLeftJoinedWhereMissing",
         .jet = "DELETE [Days out of contract].* FROM [Days out of contract] LEFT JOIN [Contract "
                "Update - All Days in Requirement] ON ([Days out of contract].memberk = [Contract "
                "Update - All Days in Requirement].Member) AND ([Days out of contract].[Training "
                "Date] = [Contract Update - All Days in Requirement].When) WHERE (([Contract "
                "Update - All Days in Requirement].When) Is Null)",
         .run = Run::Execute,
         .expected = "1",
         .check = "select memberk, [Training Date] from [Days out of contract] order by id",
         .checkExpected = "S.1|45611;S.2|45611"},
        {.id = "QualifiedNamesThroughAJoinedView",
         .jet = "SELECT [Fee Groups].*, [Fee Group Links - active].* FROM [Fee Groups] LEFT JOIN "
                "[Fee Group Links - active] ON [Fee Groups].k = [Fee Group Links - active].[Fee "
                "Group Link].groupk WHERE [Fee Groups].name <> 'None' ORDER BY [Fee Groups].k",
         .expected = "G1|I1|G1;G2|NULL|NULL",
         .fields = "Fee Groups.k|fee group links - active.k|Fee Group Link.groupk"},
        {.id = "QualifiedNamesOfThreeSources",
         .run = Run::Custom,
         .custom = qualifiedNamesOfThreeSources},
        {.id = "StarWithQualifiedColumnsAndDateArithmetic",
         .jet = "select *,t.name,color from tagdays d, tagtypes t where d.[type] = t.k and "
                "d.[when]<dateserial(2024,12+1,10) and d.deleted is null and "
                "d.[when]>=dateserial(2024,12-1,20)",
         .expected = "D.1|45651|Xmas|T.1|Holiday|255",
         .fields = "d.k|when|d.name|type|t.name|color"},
        {.id = "ViewColumnsByQualifiedName",
         .jet = "select * from ordersowingmoney where [studentk]='S.1'",
         .expected = "S.1;S.2",
         .fields = "ordersowingmoney.Order Items.k",
         .anyOrder = true},
        {.id = "UnnamedExpressionFilter", .run = Run::Custom, .custom = unnamedExpressionFilter},
        {.id = "AliasUsedInALaterExpression",
         .jet = "select *, c.[start time] - i.minutesbeforestart as startt, startt + i.minutes as "
                "endt from inputsforclasses i, classtimes c where i.classk = c.k",
         .expected = "1065|1095",
         .fields = "startt|endt"},
        {.id = "IdentityAfterInsert", .run = Run::Custom, .custom = identityAfterInsert},
        {.id = "InsertSelectingNothing", .run = Run::Custom, .custom = insertSelectingNothing},
        {.id = "IdentityPerConnection", .run = Run::Custom, .custom = identityPerConnection},
        {.id = "OverdueTodos",
         .jet = "select k from todo where deleted is null and completed is null and due < "
                "dateserial(2024,11,16)",
         .expected = "TD.1"},
        {.id = "SubqueriesComparingWithDate",
         .jet = "select (select count(*) from todo where due > Date()), (select count(*) from "
                "todo where due < Date())",
         .expected = "1|1"},
        {.id = "ComparesWithNow",
         .jet = "SELECT cs.k FROM [contract schedule] AS cs INNER JOIN contract AS c ON "
                "cs.contractk = c.k WHERE (((cs.ChargeOn)<Now()) AND ((cs.Charged) Is Null))",
         .expected = "CS.1"},
        {.id = "DateSerialCarriesOverflow",
         .jet = "select dateserial(2024,13,1), dateserial(2024,0,20), dateserial(2024,3,0), "
                "dateserial(2024,1,32), dateserial(5,3,7), dateserial(45,1,1), "
                "dateserial(2005,03,07)",
         .expected = "45658|45280|45351|45323|38418|16438|38418"},
        {.id = "DatePartsAndSerialBounds",
         .jet = "select year(38418.5833), month(38418.5833), day(38418.5833), year(Null), "
                "day(-1.25), dateserial(1899,12,30), dateserial(1900,3,1)",
         .expected = "2005|3|7|NULL|29|0|61"},
        {.id = "GroupsWithHavingOnDateParts",
         .jet = "SELECT Payments.[Membership Number], Sum([payment link].amount) AS SumOfamount, "
                "Count([payment link].amount) AS oldorderspaid FROM [payment link] INNER JOIN "
                "Payments ON [payment link].paymentk = Payments.k GROUP BY Payments.[Membership "
                "Number], Month([stamp]), Year([stamp]) HAVING Month([stamp])=3 AND "
                "Year([stamp])=2023",
         .expected = "S.1|2.8|3",
         .fields = "Membership Number|SumOfamount|OldOrdersPaid"},
        {.id = "DateAddInSelectWhereAndGroup",
         .jet = "SELECT member, DateAdd('d',-30,Date()) AS fromdate, count(*) AS n FROM "
                "attendance WHERE [when] >= DateAdd('d',-30,Date()) GROUP BY member, "
                "DateAdd('d',-30,Date()) ORDER BY member",
         .expected = "S.1|45581|2;S.2|45581|1",
         .setup = "INSERT INTO attendance (db, k, member, class, [when]) VALUES "
                  "('S','AT.4','S.2','C.1',45000);"},
        {.id = "AgeFromDateDiffAndFormat",
         .jet = "SELECT k, DateDiff(\"yyyy\",[members].[DOB],Date())-IIf(Format(Date(),\"mmdd\")"
                "<Format([members].[DOB],\"mmdd\"),1,0) AS age FROM members ORDER BY k",
         .expected = "S.1|37;S.2|23;S.3|NULL;S.4|24",
         .setup = "INSERT INTO members (db, k, [Given Names], Active, canlogin, DOB) VALUES "
                  "('S','S.4','Dee',0,0,36845);"},
        {.id = "FormatOfNullIsNull",
         .jet = "select Format(45000,'mmdd'), Format(Null,'mmdd')",
         .expected = "0315|NULL"},
        {.id = "OrdersByQualifiedColumns",
         .jet = "SELECT Attendance.member, Attendance.[when] FROM Attendance where "
                "((Year(Attendance.[when])) = 2024) ORDER BY Attendance.[when], Attendance.member",
         .expected = "S.1|45600;S.1|45611;S.2|45611",
         .setup = "INSERT INTO attendance (db, k, member, class, [when]) VALUES "
                  "('S','AT.4','S.2','C.1',45000);"},
        {.id = "LCaseOverALeftJoin",
         .jet = "SELECT members.k FROM Members LEFT JOIN [other id] ON Members.k = [other "
                "id].member WHERE lcase([Membership Number])='a102' OR [data]='a102'",
         .expected = "S.3"},
        {.id = "LoginLookup",
         .jet = "select * from members where canlogin=Yes and username='ann' and password = 'h1'",
         .expected = "S.1",
         .fields = "k"},
        {.id = "DuplicateColumnNames",
         .jet = "select studenttype,studenttype from members group by studenttype",
         .expected = "#1"},
        {.id = "ConcatenationWithDoubleQuotesAndASemicolon",
         .jet = "SELECT Dojangs.k, [dojang] & \", \" & [State] AS name FROM Dojangs ORDER BY "
                "[dojang] & [State];",
         .expected = "L.2|A, SA;L.1|b, SA;L.3|c, SA"},
        {.id = "JoinsInParenthesesOrderedByAlias",
         .jet = "SELECT Classes.k, [Description] & \" \" & [name] & \" at \" & [Dojangs].[Dojang] "
                "AS [desc] FROM (Classes INNER JOIN Art ON Classes.artk = Art.k) INNER JOIN "
                "Dojangs ON Classes.dojangk = Dojangs.k order by desc;",
         .expected = "C.2|adults judo at A;C.1|Kids Karate at b"},
        {.id = "LeftOfAColumnNamedId",
         .jet = "select * from [binary] where left(id, 10)='structure '",
         .expected = "#1"},
        {.id = "InStrInAWhere",
         .jet = "select * from reporttables where deleted is null and "
                "instr([sql],'attendmatrix')>0 and reportk='R.1'",
         .expected = "RT.1",
         .fields = "k"},
        {.id = "FirstAndSumWithHaving",
         .jet = "SELECT Payments.[Membership Number], Payments.stamp, Payments.k as id, "
                "First([payments].[amount])-Sum(IIf(IsNull([payment link].[amount]),0,[payment "
                "link].[amount])) AS Avail FROM [payment link] RIGHT JOIN Payments ON [payment "
                "link].paymentk = Payments.k GROUP BY Payments.[Membership Number], "
                "Payments.stamp, Payments.k HAVING ((Payments.[Membership Number]) ='S.1') AND "
                "round(first([Payments].[amount]) - Sum(IIf(IsNull([payment "
                "link].[amount]),0,[payment link].[amount])), 4) > 0 ORDER BY Payments.stamp DESC",
         .expected = "P.2|3",
         .fields = "id|Avail"},
        {.id = "FirstAndCountPerFamily",
         .jet = "SELECT Family.k, First([fName]) & \" (\" & First(IIf(IsNull([given "
                "names]),\"\",[given names])) & \") : \" & Count([Surname]) & \" in family\" AS "
                "name FROM Family LEFT JOIN Members ON Family.k = Members.Family GROUP BY "
                "Family.fName, Family.k ORDER BY Family.fName;",
         .expected = "S.1|Lee (ann) : 1 in family;F.2|X () : 0 in family"},
        {.id = "UnionOfTwoViews",
         .jet = "select * from reports_folders where parent is null union select * from "
                "reports_reports where parent is null order by [type], k",
         .expected = "F.1|1;F.2|1;r1|2;r3|2",
         .fields = "k|type"},
        {.id = "CommandOverTwoParameterViews",
         .run = Run::Custom,
         .custom = commandOverTwoParameterViews},
        {.id = "CommandWithAddedWhere", .run = Run::Custom, .custom = commandWithAddedWhere},
        {.id = "InsertWithoutAColumnList",
         .jet = "Insert into [Instructor Display] values('S.1','L.2')",
         .run = Run::Execute,
         .expected = "1",
         .check = "select instructor, dojang from [Instructor Display]",
         .checkExpected = "S.1|L.2"},
        {.id = "RightJoinNestedInAnInnerJoin",
         .jet = "SELECT Members.k FROM [Member - Current Grade] INNER JOIN (attendprint RIGHT JOIN "
                "Members ON attendprint.k = Members.k) ON [Member - Current Grade].memberk = "
                "Members.k WHERE (( (attendprint.k) Is Null) AND ((Members.Dojang)=\"S.1\") AND "
                "((Members.Active)=Yes))",
         .expected = "S.1",
         .setup = "UPDATE members SET Active=1 WHERE k='S.2'; INSERT INTO grades VALUES "
                  "('S.2','Blue'); INSERT INTO attendprint (k, [level], class, [date], attend) "
                  "VALUES ('S.2','1','C.1',45611,'X');"},
        {.id = "IIfOverDateParts",
         .jet = "select iif(isnull(Null), false, dateserial(year(Null), month(Null), day(Null)) = "
                "Date()), iif(isnull(45611.42), false, dateserial(year(45611.42), "
                "month(45611.42), day(45611.42)) = Date()), iif(isnull(45610.9), false, "
                "dateserial(year(45610.9), month(45610.9), day(45610.9)) = Date())",
         .expected = "0|1|0"},
        {.id = "LikeUsesPercentNotStar",
         .jet = "select (select count(*) from members where Members.[Surname] like 'le%'), "
                "(select count(*) from members where Members.[Surname] like 'le*')",
         .expected = "1|0"},
        {.id = "FilterThenAddNew", .run = Run::Custom, .custom = filterThenAddNew},
        {.id = "CloneFilteredOnEmptyText", .run = Run::Custom, .custom = cloneFilteredOnEmptyText},
        {.id = "FilterOnAggregateName", .run = Run::Custom, .custom = filterOnAggregateName},
        {.id = "FindForward", .run = Run::Custom, .custom = findForward},
        {.id = "BookmarkSurvivesSort", .run = Run::Custom, .custom = bookmarkSurvivesSort},
        {.id = "AddNewReadsIdAndDefaults", .run = Run::Custom, .custom = addNewReadsIdAndDefaults},
        {.id = "UpdateBatchTwice", .run = Run::Custom, .custom = updateBatchTwice},
        {.id = "NestedOwnTransactionRolledBackByOuter",
         .run = Run::Custom,
         .custom = nestedOwnTransactionRolledBackByOuter},
        {.id = "FailedStatementKeepsTransaction",
         .run = Run::Custom,
         .custom = failedStatementKeepsTransaction},
        {.id = "UpdateOfASystemVariable",
         .jet = "update [system variables] set [value]='3.3.2' where variable='DB Version'",
         .run = Run::Execute,
         .expected = "1",
         .check = "select count(*) from [system variables]",
         .checkExpected = "1"},
        {.id = "NullValueIsNotText", .run = Run::Custom, .custom = nullValueIsNotText},
        {.id = "UpdatableJoin", .run = Run::Custom, .custom = updatableJoin},
        {.id = "DeleteKeylessRowsInOrder", .run = Run::Custom, .custom = deleteKeylessRowsInOrder},
        {.id = "ClaimOnSecondConnection", .run = Run::Custom, .custom = claimOnSecondConnection},
    };
    return table;
}

// Joins the school database of the fixture with one row of the table as the parameter, so that
// each row runs and is reported as a test of its own.
class JetCaseTest : public JetIntegrationFixture, public ::testing::WithParamInterface<JetCase>
{
};

// Runs one case in a fixed order: setup script, query or statement, custom function, check query.
// The later steps see what the earlier ones changed.
TEST_P(JetCaseTest, RunsThroughTheLayer)
{
    const JetCase& jc = GetParam();
    // Runs natively, before any Jet text. The age case, for example, adds a member born on serial
    // 36845, 15 November 2000, whose birthday is today, so that the age must come out as 24 and
    // not 23.
    if (jc.setup)
        db().execScript(QString::fromUtf8(jc.setup));
    CaseContext context{db(), homePath()};
    // The literals are UTF-8, as some hold accented letters: one case looks for a name with 'é%'
    // and must find Émile.
    const QString jet = jc.jet ? QString::fromUtf8(jc.jet) : QString();
    const QString expected = jc.expected ? QString::fromUtf8(jc.expected) : QString();
    // Adds the Jet text to the message of a failure anywhere below, as the test's name shows just
    // the id.
    SCOPED_TRACE(jet.toStdString());

    try {
        if (jc.run == Run::Query) {
            // The result shows whether the rewriting kept Jet's meaning. "select 2 * 3 & 1 + 1"
            // must give 62, because & binds looser than arithmetic: 6 and 2 are worked out first
            // and then joined as text.
            auto rs = db().openRecordset(jet);
            // With "#0" the text after the sign is read as the number 0 and compared with the row
            // count. Expected rows can therefore not begin with this sign.
            if (expected.startsWith(QLatin1Char('#'))) {
                EXPECT_EQ(rs->recordCount(), expected.mid(1).toInt());
            } else {
                // Without field names the list stays empty, and the columns are then read by
                // ordinal.
                const QStringList fields =
                    jc.fields ? QString::fromUtf8(jc.fields).split(QLatin1Char('|'))
                              : QStringList();
                const QString rows = renderRows(*rs, fields);
                if (jc.anyOrder)
                    EXPECT_EQ(sortedRows(rows), sortedRows(expected));
                else
                    EXPECT_EQ(rows, expected);
            }
        } else if (jc.run == Run::Execute) {
            // The expected text is read as a number, "2" for two rows. An Execute case without an
            // expected value would be compared with 0.
            EXPECT_EQ(db().execute(jet), expected.toLongLong());
        }
        // Comes after the branches above, so a function that accompanies a statement finds its
        // changes in place. For Custom cases this is the first thing to run apart from the setup.
        if (jc.custom)
            jc.custom(context);
    } catch (const Db::DbError& e) {
        // An unexpected error fails this case with its message and the SQL it carries. Returning
        // here skips the check query, whose result would mean little after a statement that did
        // not finish.
        ADD_FAILURE() << "DbError: " << e.what() << "\n  SQL: " << e.sql().toStdString();
        return;
    }
    if (jc.check) {
        // A native query, so the stored values are seen as they are: after an insert of Date() and
        // True the check finds real, 45611 and 1.
        EXPECT_EQ(context.native(QString::fromUtf8(jc.check)), QString::fromUtf8(jc.checkExpected));
    }
}

// Turns the rows of the table into tests, with Jet as the prefix of their names.
INSTANTIATE_TEST_SUITE_P(Jet, JetCaseTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<JetCase>& info) {
                             // Without this function gtest would number the tests, and their names
                             // would shift whenever a row was inserted into the table.
                             return std::string(info.param.id);
                         });

} // namespace
