// The rewriter's output run on a real SQLite connection: the statements SQLite would get
// silently wrong as written, then those it would refuse, each giving Jet SQL's result.
#include "platform/db/JetRewriter.h"
#include "platform/db/Statement.h"
#include "tests/support/TalvoraTest.h"

#include <QStringList>

using Db::JetRewriter;

namespace {

// Loads a seed database before each test, sends Jet SQL through the rewriter to SQLite on the
// fixture's connection, and compares rows, change counts and stored values with literals worked
// out from the seed. Text passes through sqlite() on its way to exec(), scalar() or rows(), while
// nativeRows() goes straight to the connection, so a test can contrast a statement as written with
// its rewritten form or check what was stored. Within a test, later statements see earlier
// changes, so their order matters. Seed rows mix letter case, nulls and keyword names on purpose
// of the expected values: adding or changing one shifts counts further down.
const char* const kSchema = R"(
begin;
create table members(id integer primary key autoincrement, k text collate nocase,
    [Given Names] text collate nocase, Surname text collate nocase,
    [Membership Number] text collate nocase, Active integer, canlogin integer,
    username text collate nocase, password text, studenttype text);
insert into members(k, [Given Names], Surname, [Membership Number], Active, canlogin, username,
    password, studenttype) values
    ('S.1', 'ann', 'Lee', 'A100', 1, 1, 'Ann', 'h1', 'Adult'),
    ('S.2', 'Bob', null, 'A101', 0, 0, null, null, 'adult'),
    ('S.3', 'Émile', 'Roux', 'a102', 0, 0, null, null, 'Junior');
create table rooms(id integer primary key autoincrement, db text, k text);
insert into rooms(db) values ('S1'), ('S1');
create table postcodes(suburb text collate nocase, state text collate nocase, postcode integer);
insert into postcodes values ('Adelaide', 'SA', 5000), ('Glenelg', 'SA', 5045),
    ('O''Connor', 'ACT', 2602);
create table info(name text, value text);
create table [order](id integer primary key, k text collate nocase,
    [Membership Number] text collate nocase);
insert into [order](k, [Membership Number]) values ('S.1', 'S.1');
create table [order items](id integer primary key, k text, [order] text collate nocase,
    supplied real, cancelled real);
insert into [order items](k, [order], supplied) values ('S.1', 'S.1', null), ('S.2', 'S.1', 45001);
create table attendance(member text collate nocase, class text collate nocase, [when] real);
insert into attendance values ('S.1', 'C.1', 45611), ('S.2', 'C.1', 45611), ('S.1', 'C.1', 45600);
create table [Days out of contract](memberk text collate nocase, [Training Date] real);
insert into [Days out of contract] values ('S.1', 45611), ('S.2', 45611), ('S.1', 45500);
create view [Contract Update - all covered days] as select 'S.1' as Member, 45611.0 as [When];
create view [Contract Update - All Days in Requirement] as
    select 'S.1' as Member, 45611.0 as [When] union all select 'S.2', 45611.0;
create table [po - items](k text, [order] text, [item type] text collate nocase, count integer,
    [supply date] real, cancelled real);
insert into [po - items] values ('1', 'P.1', 'T', 3, null, null), ('2', 'P.1', 'T', 1, 45000, null);
create table [purch order](k text, closed integer);
insert into [purch order] values ('P.1', 0);
create table inputsforclasses(classk text, minutesbeforestart integer, minutes integer);
insert into inputsforclasses values ('C.1', 15, 30);
create table classtimes(k text, [start time] integer);
insert into classtimes values ('C.1', 1080);
create table [member generation]([sequence next] integer, [last] real);
insert into [member generation] values (1, 0);
create table [Fee Groups](k text, name text);
insert into [Fee Groups] values ('G1', 'Kids'), ('G2', 'Adults');
create table [fee group link](k text, groupk text);
insert into [fee group link] values ('I1', 'G1');
create view [Fee Group Links - active] as select k, groupk as [Fee Group Link.groupk]
    from [fee group link];
create table reports_folders(k text, parent text, [type] integer);
insert into reports_folders values ('f2', null, 1), ('F1', null, 1);
create table reports_reports(k text, parent text, [type] integer);
insert into reports_reports values ('r1', null, 2), ('R0', 'x', 2);
create table [binary](id text, data blob);
insert into [binary] values ('structure 1.2/3', null), ('other', null);
create table scores(daysout integer, x integer);
insert into scores values (2, null), (null, 1);
commit;
)";

// The schema script creates its tables without "if not exists", so SetUp needs a database that
// doesn't hold them yet.
class JetRewriterExecTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the next line already uses the connection from db().
        TalvoraTest::SetUp();
        // The script is decoded as UTF-8 because the seed holds 'Émile', which the Unicode tests
        // compare against.
        db().execScript(QString::fromUtf8(kSchema));
    }

    // Rewrites with the default options; a test that needs RewriteOptions calls
    // JetRewriter::rewrite itself.
    static QString sqlite(const QString& jet) { return JetRewriter::rewrite(jet)->sql; }
    qint64 exec(const QString& jet) { return db().execNative(sqlite(jet)); }
    QVariant scalar(const QString& jet) { return db().scalarNative(sqlite(jet)); }

    // Every row of a native statement, its values joined by '|', NULL as "NULL".
    QStringList nativeRows(const QString& sql)
    {
        // The text is prepared exactly as passed, without the rewriter, so it must already be
        // valid SQLite.
        Db::Statement stmt = db().prepare(sql);
        QStringList rows;
        while (stmt.step()) {
            QStringList values;
            for (int i = 0; i < stmt.columnCount(); ++i) {
                const QVariant v = stmt.columnValue(i);
                // An invalid QVariant is how a NULL column shows up here. A stored text 'NULL'
                // would print the same, so seed data should avoid it.
                values << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
            }
            rows << values.join(QLatin1Char('|'));
        }
        // No matching rows give an empty list, which equals Rows{}; a row holding one NULL gives
        // {"NULL"} instead.
        return rows;
    }
    QStringList rows(const QString& jet) { return nativeRows(sqlite(jet)); }
};

using Rows = QStringList;

// --- The constructs SQLite runs without an error but with another meaning. -------------

TEST_F(JetRewriterExecTest, AmpersandConcatenatesInsteadOfAndingBits)
{
    // SQLite's own & is a bitwise AND that reads 'S1' as 0, so k would become 0 in both rows.
    // Concatenated, ids 1 and 2 give S1.1 and S1.2.
    EXPECT_EQ(exec(QStringLiteral("update rooms set k=db & '.' & id where k is null")), 2);
    EXPECT_EQ(nativeRows(QStringLiteral("select k from rooms order by id")),
              (Rows{"S1.1", "S1.2"}));
    // Arithmetic binds tighter than &; a Null operand counts as ''.
    EXPECT_EQ(rows(QStringLiteral("select 1 + 2 & 3, 'Bob' & ' ' & Null, Null & Null")),
              (Rows{"33|Bob |NULL"}));
}

TEST_F(JetRewriterExecTest, YesAndTrueAreTheStoredOne)
{
    // The counts below build on each other. Active starts as 1, 0, 0; setting S.2 to true makes
    // two active rows, and setting S.1 to No then leaves S.1 and S.3 as the two inactive ones.
    EXPECT_EQ(rows(QStringLiteral("select k from members where canlogin=Yes")), (Rows{"S.1"}));
    EXPECT_EQ(exec(QStringLiteral("update members set active=true where [k]='S.2'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from members where Active=Yes")).toInt(), 2);
    EXPECT_EQ(exec(QStringLiteral("update members set active=No where k='S.1'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from members where Active=False")).toInt(), 2);
}

TEST_F(JetRewriterExecTest, DoubleQuotedTextIsALiteralNotAColumn)
{
    const QString jet = QStringLiteral("select postcode from postcodes where suburb=\"suburb\"");
    // As written, SQLite reads "suburb" as the column and matches every row.
    EXPECT_EQ(nativeRows(jet).size(), 3);
    // Read as a literal, "suburb" matches nothing, since no seeded suburb has that name.
    EXPECT_EQ(rows(jet), Rows{});
    // The apostrophe is plain inside double quotes but has to be escaped in a single-quoted SQLite
    // literal, so O'Connor checks that the change of quotes keeps the text intact.
    EXPECT_EQ(rows(QStringLiteral("select postcode from postcodes where suburb=\"O'Connor\" and "
                                  "state=\"ACT\"")),
              (Rows{"2602"}));
    EXPECT_EQ(rows(QStringLiteral("select \"say \"\"hi\"\"\"")), (Rows{"say \"hi\""}));
    EXPECT_EQ(exec(QStringLiteral("insert into info values (\"type\", \"Reports\")")), 1);
    EXPECT_EQ(nativeRows(QStringLiteral("select name, value from info")), (Rows{"type|Reports"}));
}

TEST_F(JetRewriterExecTest, SortingAndGroupingIgnoreCase)
{
    // A concatenation doesn't inherit NOCASE from its columns. In byte order 'Bob ' would come
    // before 'ann Lee', because 'B' is 66 and 'a' is 97. The null surname of S.2 leaves "Bob "
    // with its trailing space.
    EXPECT_EQ(rows(QStringLiteral("select k, [Given Names] & ' ' & [Surname] from [members] "
                                  "order by [Given Names] & ' ' & [Surname]")),
              (Rows{"S.1|ann Lee", "S.2|Bob ", "S.3|Émile Roux"}));
    // studenttype has no NOCASE of its own: 'Adult' and 'adult' are one group.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from members group by studenttype order by 1")),
              (Rows{"1", "2"}));
    // Byte order descending would start with 'adult', as lower case letters sort after capitals.
    // Ignoring case, Junior leads and the two spellings of adult tie on the first key.
    EXPECT_EQ(rows(QStringLiteral("select studenttype from members order by studenttype desc, 1")),
              (Rows{"Junior", "Adult", "adult"}));
    // SQLite wants each sort term of a union to match an output column, so these terms must still
    // do so after rewriting. R0 is left out because its parent is 'x'.
    EXPECT_EQ(rows(QStringLiteral("select * from reports_folders where parent is null union "
                                  "select * from reports_reports where parent is null order by "
                                  "[type], k")),
              (Rows{"F1|NULL|1", "f2|NULL|1", "r1|NULL|2"}));
}

TEST_F(JetRewriterExecTest, TextComparedWithAnExpressionIgnoresCase)
{
    // The username column is NOCASE, but the result of trim() is not, so as written 'Ann' and
    // 'ANN' differ.
    const QString jet = QStringLiteral("select k from members where trim(username)='ANN'");
    EXPECT_EQ(nativeRows(jet), Rows{});
    EXPECT_EQ(rows(jet), (Rows{"S.1"}));
    // Binary order puts 's' after 'S.1'; Jet SQL's text order does not.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from members where 's' > trim(k)")),
              (Rows{"0"}));
}

TEST_F(JetRewriterExecTest, NocaseOnALiteralKeepsNumbersAndPatternsWorking)
{
    // A REAL column still converts the quoted serial and compares numbers.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from attendance where [when] >= '45600.5'")).toInt(),
        2);
    // Only the 45600 row may count, so Date() has to give a serial above 45600 and no higher than
    // 45611 when this runs.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from attendance where [when] < Date()")).toInt(), 1);
    // SQLite's built-in LIKE folds case for ASCII letters only, so matching 'Émile' with 'é%'
    // needs folding that covers accented letters too.
    EXPECT_EQ(rows(QStringLiteral("select k from members where [Given Names] like 'é%'")),
              (Rows{"S.3"}));
}

TEST_F(JetRewriterExecTest, DivisionIsAlwaysFloating)
{
    // Integer division would give 2, 1, 6 and 0. The third value shows that each step must be
    // floating: 7 / 2 is 3.5, times 2 is 7. The second shows left-to-right grouping: 3.5 / 2 is
    // 1.75.
    EXPECT_EQ(rows(QStringLiteral("select 5/2, 7/2/2, 7 / 2 * 2, -1/4")),
              (Rows{"2.5|1.75|7|-0.25"}));
}

// --- Constructs SQLite refuses as written. ------------------------------------------------

TEST_F(JetRewriterExecTest, IsNullBecomesAnIsNullTest)
{
    // The rows are (2, null) and (null, 1). The sum is 2 + 0; "not IsNull(x)" is 0 then 1, so its
    // maximum is 1, and the minimum of isnull(x) is 0. The not has to apply to the whole test.
    EXPECT_EQ(rows(QStringLiteral("SELECT Sum(IIf(IsNull([daysout]),0,[daysout])) AS s, "
                                  "max(not IsNull(x)) AS n, min(isnull(x)) from scores")),
              (Rows{"2|1|0"}));
    // The item without a supply date adds 3 and the supplied one subtracts 1, giving 2. The column
    // names count and order appear here without brackets, after the alias i.
    EXPECT_EQ(scalar(QStringLiteral("select sum(iif(isnull([supply date]), i.count, -i.count)) "
                                    "from [po - items] i, [purch order] p where [item type]='T' "
                                    "and i.cancelled is null and not closed and p.k=i.order"))
                  .toInt(),
              2);
}

TEST_F(JetRewriterExecTest, KeywordNamesAreRead)
{
    // Order is a table and order a column here, both outside any "order by". One of the two items
    // joined to S.1 has a supplied date, which leaves a count of 1.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from [order items] INNER JOIN [Order] ON "
                                    "[order items].order = Order.k where [order "
                                    "items].supplied is null and [order items].cancelled is null "
                                    "and [Membership Number]='S.1'"))
                  .toInt(),
              1);
    // Unbracketed when stands both in the select list and in a condition, where it must be read as
    // a column and not as part of a case expression.
    EXPECT_EQ(rows(QStringLiteral("select member, when from attendance where member in ('S.1') "
                                  "and [when]>=45292 and when<=45657 order by [when] asc")),
              (Rows{"S.1|45600", "S.1|45611"}));
    // Removes the S.1 and S.2 rows at 45611, so only the S.1 row at 45600 is left for the next
    // check.
    EXPECT_EQ(exec(QStringLiteral("delete from attendance where when=45611 and class='C.1'")), 2);
    EXPECT_EQ(nativeRows(QStringLiteral("select member from attendance")), (Rows{"S.1"}));
}

TEST_F(JetRewriterExecTest, DateLiteralsBecomeSerials)
{
    // Slashed dates are read month first: 7/3/2005 is 3 July, serial 38536, and 2 PM adds 14/24 of
    // a day.
    EXPECT_EQ(exec(QStringLiteral("update [member generation] set [sequence next]=12, "
                                  "[last]=#7/3/2005 2:00:00 PM#")),
              1);
    const QVariant last =
        db().scalarNative(QStringLiteral("select [last] from [member generation]"));
    EXPECT_DOUBLE_EQ(last.toDouble(), 38536.0 + 14.0 / 24.0);
    // 25 can't be a month, so 25/3/2005 falls back to day first, 25 March, serial 38436. The last
    // comparison holds only if 3/7/05 is read as 7 March 2005.
    EXPECT_EQ(rows(QStringLiteral("select typeof(#25/3/2005#), #25/3/2005# = 38436, #2005-03-07# "
                                  "= #3/7/05#")),
              (Rows{"real|1|1"}));
}

TEST_F(JetRewriterExecTest, TopBecomesLimit)
{
    // The star after "top 2" is the column list, not a multiplication sign.
    EXPECT_EQ(rows(QStringLiteral("select top 2 * from (select k from members order by k)")),
              (Rows{"S.1", "S.2"}));
    EXPECT_EQ(rows(QStringLiteral("select top 1 [when] from attendance order by [when]")),
              (Rows{"45600"}));
}

TEST_F(JetRewriterExecTest, DeleteFromAJoinDeletesTheMatchingRowsOnly)
{
    // SQLite's DELETE takes no join. The view holds only S.1 at 45611, so one of three rows goes;
    // S.2 on the same day and S.1 on day 45500 stay, which shows that both join conditions count.
    EXPECT_EQ(exec(QStringLiteral(
                  "DELETE [Days out of contract].* FROM [Days out of contract] INNER JOIN "
                  "[Contract Update - all covered days] ON ([Days out of contract].memberk = "
                  "[Contract Update - all covered days].Member) AND ([Days out of "
                  "contract].[Training Date] = [Contract Update - all covered days].When)")),
              1);
    EXPECT_EQ(nativeRows(QStringLiteral("select memberk, [Training Date] from [Days out of "
                                        "contract] order by 1, 2")),
              (Rows{"S.1|45500", "S.2|45611"}));

    // Works on the two rows left above. The second view has S.1 and S.2 at 45611, so S.1 at 45500
    // is the row without a partner and is deleted through the alias d.
    EXPECT_EQ(exec(QStringLiteral(
                  "DELETE d.* FROM [Days out of contract] AS d LEFT JOIN [Contract Update - All "
                  "Days in Requirement] ON (d.memberk = [Contract Update - All Days in "
                  "Requirement].Member) AND (d.[Training Date] = [Contract Update - All Days in "
                  "Requirement].When) WHERE (([Contract Update - All Days in "
                  "Requirement].When) Is Null)")),
              1);
    EXPECT_EQ(nativeRows(QStringLiteral("select memberk from [Days out of contract]")),
              (Rows{"S.2"}));
    // One row is left by now, hence the 1.
    EXPECT_EQ(exec(QStringLiteral("DELETE * FROM [Days out of contract]")), 1);
}

TEST_F(JetRewriterExecTest, ThreePartNamesReachTheDottedColumnOfAView)
{
    // SQLite would take a three-part name as schema, table and column, whereas the view has a
    // single column literally named "Fee Group Link.groupk". Group G2 has no link, so the left
    // join fills its last two values with NULL.
    EXPECT_EQ(rows(QStringLiteral("SELECT [Fee Groups].*, [Fee Group Links - active].* FROM [Fee "
                                  "Groups] LEFT JOIN [Fee Group Links - active] ON [Fee "
                                  "Groups].k = [Fee Group Links - active].[Fee Group "
                                  "Link].groupk order by [Fee Groups].k")),
              (Rows{"G1|Kids|I1|G1", "G2|Adults|NULL|NULL"}));
}

TEST_F(JetRewriterExecTest, AnAliasCanBeUsedLaterInTheSameList)
{
    // SQLite doesn't let one select item refer to another's alias, so startt needs its expression
    // in its place: 1080 - 15 = 1065, then 1065 + 30 = 1095.
    EXPECT_EQ(rows(QStringLiteral("select c.k, c.[start time] - i.minutesbeforestart as startt, "
                                  "startt + i.minutes as endt from inputsforclasses i, classtimes "
                                  "c where i.classk = c.k")),
              (Rows{"C.1|1065|1095"}));
}

TEST_F(JetRewriterExecTest, IdentityIsTheLastInsertedRowid)
{
    // The seed took ids 1 and 2, so this row gets 3. Another insert on the connection before the
    // SELECT would change the identity.
    db().execNative(QStringLiteral("insert into rooms(db) values ('S1')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@IDENTITY")).toLongLong(), 3);
}

TEST_F(JetRewriterExecTest, LeftAndRightAreCalledUnderOtherNames)
{
    // left and right are also join keywords. The length 10 covers the nine letters of "structure"
    // and the space after it.
    EXPECT_EQ(rows(QStringLiteral("select id from [binary] where left(id, 10)='structure '")),
              (Rows{"structure 1.2/3"}));
    EXPECT_EQ(rows(QStringLiteral("select right(id, 3) from [binary] where id = 'other'")),
              (Rows{"her"}));
}

TEST_F(JetRewriterExecTest, ParametersAreReadFromTheConnection)
{
    // The value has to be set before the statement runs. It is stored as TheDate and used as
    // thedate, so the name must match regardless of case; two attendance rows have serial 45611.
    db().setParameter(QStringLiteral("TheDate"), 45611.0);
    EXPECT_EQ(scalar(QStringLiteral("PARAMETERS thedate DateTime; select count(*) from attendance "
                                    "where [when] = thedate;"))
                  .toInt(),
              2);
}

TEST_F(JetRewriterExecTest, RowidsOfRequestedSourcesAreCarried)
{
    Db::RewriteOptions options;
    // The source is named by its alias in the statement, m, not by its table name; the alias also
    // ends up in the added column's name.
    options.rowidSources = {QStringLiteral("m")};
    const auto s = JetRewriter::rewrite(
        QStringLiteral("select m.k, o.k from members m, [order] o where m.k = o.[membership "
                       "number]"),
        options);
    Db::Statement stmt = db().prepare(s->sql);
    ASSERT_TRUE(stmt.step());
    // The rowid column comes after the two selected ones, so their indexes 0 and 1 don't move.
    ASSERT_EQ(stmt.columnCount(), 3);
    EXPECT_EQ(stmt.columnName(2), QStringLiteral("__rowid_m"));
    // id is an integer primary key and therefore the rowid itself, which is why the two can be
    // compared.
    EXPECT_EQ(
        stmt.columnValue(2).toLongLong(),
        db().scalarNative(QStringLiteral("select id from members where k = 'S.1'")).toLongLong());
}

} // namespace
