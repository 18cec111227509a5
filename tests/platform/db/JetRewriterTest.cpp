// The Jet SQL rewriter on its own: the SQLite text it writes, the statement kinds it
// recognises, the select-list shape it describes, and the constructs it refuses.
#include "platform/db/JetRewriter.h"

#include "platform/db/DbError.h"

#include <gtest/gtest.h>

using Db::JetRewriter;
using Db::RewriteOptions;
using Db::RewrittenStatement;
using Db::SelectItem;

namespace {

QString rewritten(const QString& jet, const RewriteOptions& options = {})
{
    return JetRewriter::rewrite(jet, options)->sql;
}

struct RewriteCase
{
    const char* jet;
    const char* sqlite;
};

// Input as the program's modules and stored reports write it -> what SQLite gets.
const RewriteCase kTextCases[] = {
    // & with Jet SQL's precedence: arithmetic inside an operand, comparisons outside.
    {"update rooms set k=db & '.' & id where k is null",
     "update rooms set k=jetcat(db, '.', id) where k is null"},
    {"update [cancelled classes] set k=[db]&'.'&[id] where k is null",
     "update [cancelled classes] set k=jetcat([db], '.', [id]) where k is null"},
    {"select 1 + 2 & 3", "select jetcat(1 + 2, 3)"},
    {"select a & -b, (a & b) & c", "select jetcat(a, -b), jetcat((jetcat(a, b)), c)"},
    {"select * from t where a & b = c & d and e like f & 'x%' or g between h & i and j",
     "select * from t where jetcat(a, b) = jetcat(c, d) and e like jetcat(f, 'x%') or g between "
     "jetcat(h, i) and j"},
    {"select 'a & b', [R&D] from t", "select 'a & b', [R&D] from t"},
    {"select k, [Given Names] & ' ' & [Surname] from [members] order by [Given Names] & ' ' & "
     "[Surname]",
     "select k, jetcat([Given Names], ' ', [Surname]) from [members] order by (jetcat([Given "
     "Names], ' ', [Surname])) COLLATE NOCASE"},
    {"SELECT Dojangs.k, [dojang] & \", \" & [State] AS name FROM Dojangs ORDER BY [dojang] & "
     "[State];",
     "SELECT [Dojangs].[k], jetcat([dojang], ', ', [State]) AS name FROM Dojangs ORDER BY "
     "(jetcat([dojang], [State])) COLLATE NOCASE"},
    {"select k,  Format([date and time],'mmm dd - ') & [Description] & ' @ ' & [Venue] as title "
     "from [grading calendar] where year([date and time])=2005 and isnull(cancelled) order by "
     "[date and time]",
     "select k, jetcat(Format([date and time],'mmm dd - '), [Description], ' @ ', [Venue]) as "
     "title from [grading calendar] where year([date and time])=2005 and ((cancelled) IS NULL) "
     "order by ([date and time]) COLLATE NOCASE"},
    {"select Format(Date(),\"mmdd\") from todo where due < Date() and Year(due) = 2024",
     "select Format(Date(),'mmdd') from todo where due < Date() and Year(due) = 2024"},
    {"select * from t where a = ? and b = :name and c = \"x\" & ?",
     "select * from t where a = ? and b = :name and c = jetcat('x', ?)"},

    // Booleans in expression position only.
    {"select k from members where canlogin=Yes", "select k from members where canlogin=1"},
    {"select * from members where ((Members.Active)=Yes)",
     "select * from members where (([Members].[Active])=1)"},
    {"update members set active=true where x=FALSE or y=No",
     "update members set active=1 where x=0 or y=0"},
    {"select 'True', [True], t.yes, x as yes, x as no from t",
     "select 'True', [True], [t].[yes], x as yes, x as [no] from t"},

    // Double-quoted literals are strings; text comparisons ignore case.
    {"select * from postcodes where suburb=\"suburb\"",
     "select * from postcodes where suburb='suburb' COLLATE NOCASE"},
    {"select * from postcodes where suburb=\"O'Connor\" and state=\"ACT\"",
     "select * from postcodes where suburb='O''Connor' COLLATE NOCASE and state='ACT' COLLATE "
     "NOCASE"},
    {"select \"say \"\"hi\"\"\"", "select 'say \"hi\"'"},
    {"insert into info values (\"type\", \"Reports\")",
     "insert into info values ('type', 'Reports')"},
    {"select * from t where lcase(k)='a.1' and 'x' < y and k like 'le%' and k in ('a','b')",
     "select * from t where lcase(k)='a.1' COLLATE NOCASE and 'x' COLLATE NOCASE < y and k like "
     "'le%' COLLATE NOCASE and k in ('a','b')"},
    {"update t set a = 'x', b = 'y' where c = 'z'",
     "update t set a = 'x', b = 'y' where c = 'z' COLLATE NOCASE"},

    // #dates# read in US order, as REAL serials.
    {"update [member generation] set [sequence next]=12, [last]=#7/3/2005 2:00:00 PM#",
     "update [member generation] set [sequence next]=12, [last]=38536.583333333336"},
    {"select #25/3/2005#, #2005-03-07#, #14:30#, #3/7/05#, #7-Mar-2005#, #March 7, 2005#",
     "select 38436.0, 38418.0, 0.6041666666666666, 38418.0, 38418.0, 38418.0"},
    {"select #1/1/30#, #12/30/1899 6:00 AM#, #12:00 AM#, #2005/3/7 12:30 PM#",
     "select 10959.0, 0.25, 0.0, 38418.520833333336"},

    // TOP, DISTINCTROW, trailing ';'.
    {"select top 2 * from (select k from members order by k)",
     "select * from (select k from members order by (k) COLLATE NOCASE) LIMIT 2"},
    {"select distinct top 3 limit from t", "select distinct [limit] from t LIMIT 3"},
    {"select distinctrow k from members where x=1;", "select k from members where x=1"},
    {"insert into t (a) select top 1 a from u", "insert into t (a) select a from u LIMIT 1"},

    // IsNull().
    {"select Sum(IIf(IsNull([daysout]),0,[daysout])) AS s, not IsNull(x) AS n from t",
     "select Sum(IIf((([daysout]) IS NULL),0,[daysout])) AS s, not ((x) IS NULL) AS n from t"},
    {"select IsNull(a & b)", "select ((jetcat(a, b)) IS NULL)"},

    // Names that are SQLite keywords, and every name touching a '.'.
    {"delete from attendance where when=45611 and class='C.1'",
     "delete from attendance where [when]=45611 and class='C.1' COLLATE NOCASE"},
    {"select count(*) from [order items] INNER JOIN [Order] ON [order items].order = Order.k",
     "select count(*) from [order items] INNER JOIN [Order] ON [order items].[order] = "
     "[Order].[k]"},
    {"select sum(iif(isnull([supply date]), i.count, -i.count)) from [po - items] i, [purch "
     "order] p where [item type]='T' and i.cancelled is null and not closed and p.k=i.order",
     "select sum(iif((([supply date]) IS NULL), [i].[count], -[i].[count])) from [po - items] i, "
     "[purch order] p where [item type]='T' COLLATE NOCASE and [i].[cancelled] is null and not "
     "closed and [p].[k]=[i].[order]"},
    {"select order, group, case, when, then, else, end, key from t",
     "select [order], [group], [case], [when], [then], [else], [end], [key] from t"},
    {"select first([fName]), last, replace(a, 'x', 'y'), count, desc from t",
     "select first([fName]), [last], replace(a, 'x', 'y'), count, desc from t"},

    // Three-part names through a saved query's dotted column.
    {"SELECT [Fee Groups].*, [Fee Group Links - active].* FROM [Fee Groups] LEFT JOIN [Fee "
     "Group Links - active] ON [Fee Groups].k = [Fee Group Links - active].[Fee Group "
     "Link].groupk",
     "SELECT [Fee Groups].*, [Fee Group Links - active].* FROM [Fee Groups] LEFT JOIN [Fee Group "
     "Links - active] ON [Fee Groups].[k] = [Fee Group Links - active].[Fee Group Link.groupk]"},

    // @@IDENTITY, division, left( / right(.
    {"SELECT @@IDENTITY", "SELECT last_insert_rowid()"},
    {"select 5/2, a / b / c, 5--3", "select 5 * 1.0 / 2, a * 1.0 / b * 1.0 / c, 5- -3"},
    {"select * from [binary] where left(id, 10)='structure '",
     "select * from [binary] where jetleft(id, 10)='structure ' COLLATE NOCASE"},
    {"select * from a left join b on a.k = right(b.k, 3)",
     "select * from a left join b on [a].[k] = jetright([b].[k], 3)"},

    // ORDER BY / GROUP BY collation; column numbers stay numbers.
    {"select studenttype, count(*) from members group by studenttype, 1 order by 2 desc, "
     "studenttype desc",
     "select studenttype, count(*) from members group by (studenttype) COLLATE NOCASE, 1 order "
     "by 2 desc, (studenttype) COLLATE NOCASE desc"},
    {"select a as [desc] from t order by desc",
     "select a as [desc] from t order by ([desc]) COLLATE NOCASE"},
    {"select * from reports_folders where parent is null union select * from reports_reports "
     "where parent is null order by [type], k",
     "select * from reports_folders where parent is null union select * from reports_reports "
     "where parent is null order by ([type]) COLLATE NOCASE, (k) COLLATE NOCASE"},
    {"SELECT Payments.[Membership Number], Sum([payment link].amount) AS SumOfamount FROM "
     "[payment link] INNER JOIN Payments ON [payment link].paymentk = Payments.k GROUP BY "
     "Payments.[Membership Number], Month([stamp]) HAVING Month([stamp])=3",
     "SELECT [Payments].[Membership Number], Sum([payment link].[amount]) AS SumOfamount FROM "
     "[payment link] INNER JOIN Payments ON [payment link].[paymentk] = [Payments].[k] GROUP BY "
     "([Payments].[Membership Number]) COLLATE NOCASE, (Month([stamp])) COLLATE NOCASE HAVING "
     "Month([stamp])=3"},

    // PARAMETERS: stripped, its names read through jetparam().
    {"PARAMETERS themonth Short, [the year] Text (4); select themonth as themonth from t where "
     "m = themonth and y = [the year] and t.themonth = 1",
     "select jetparam('themonth') as themonth from t where m = jetparam('themonth') and y = "
     "jetparam('the year') and [t].[themonth] = 1"},

    // DELETE forms.
    {"DELETE * FROM t WHERE a=1", "DELETE FROM t WHERE a=1"},
    {"DELETE [Days out of contract].* FROM [Days out of contract] INNER JOIN [Contract Update - "
     "all covered days] ON ([Days out of contract].memberk = [Contract Update - all covered "
     "days].Member) AND ([Days out of contract].[Training Date] = [Contract Update - all covered "
     "days].When)",
     "DELETE FROM [Days out of contract] WHERE rowid IN (SELECT [Days out of contract].rowid FROM "
     "[Days out of contract] INNER JOIN [Contract Update - all covered days] ON ([Days out of "
     "contract].[memberk] = [Contract Update - all covered days].[Member]) AND ([Days out of "
     "contract].[Training Date] = [Contract Update - all covered days].[When]))"},
    {"delete d.* from [x] as d left join y on d.k = y.k where y.k is null",
     "delete FROM [x] WHERE rowid IN (SELECT [d].rowid from [x] as d left join y on [d].[k] = "
     "[y].[k] where [y].[k] is null)"},

    // A select-list alias used later in the same list.
    {"select *, c.[start time] - i.minutesbeforestart as startt, startt + i.minutes as endt from "
     "inputsforclasses i, classtimes c where i.classk = c.k",
     "select *, [c].[start time] - [i].[minutesbeforestart] as startt, ([c].[start time] - "
     "[i].[minutesbeforestart]) + [i].[minutes] as endt from inputsforclasses i, classtimes c "
     "where [i].[classk] = [c].[k]"},
    {"select a * 2 as x, x + 1 as y, round(y, 2) as z, t.x, x(1) from t",
     "select a * 2 as x, (a * 2) + 1 as y, round(((a * 2) + 1), 2) as z, [t].[x], x(1) from t"},
};

TEST(JetRewriterTest, WritesTheSqliteText)
{
    for (const RewriteCase& c : kTextCases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(rewritten(QString::fromUtf8(c.jet)).toStdString(), std::string(c.sqlite));
    }
}

struct RefusedCase
{
    const char* jet;
    const char* message;
};

const RefusedCase kRefused[] = {
    {"TRANSFORM Sum(x) SELECT a FROM t GROUP BY a PIVOT b",
     "Jet construct not supported: TRANSFORM"},
    {"select a from t pivot b", "Jet construct not supported: PIVOT"},
    {"select 7 mod 3", "Jet construct not supported: Mod"},
    {"select 7 \\ 2", "Jet construct not supported: \\"},
    {"select 2 ^ 3", "Jet construct not supported: ^"},
    {"select a from t where b xor c", "Jet construct not supported: Xor"},
    {"select top 10 percent * from t", "Jet construct not supported: TOP ... PERCENT"},
    {"select distinctrow a.k from a inner join b on a.k = b.k",
     "Jet construct not supported: DISTINCTROW over a join"},
    {"update a inner join b on a.k = b.k set a.x = 1",
     "Jet construct not supported: UPDATE with a join"},
    {"update a, b set a.x = b.x", "Jet construct not supported: UPDATE with a join"},
    {"select 1; select 2", "Jet construct not supported: several statements"},
    {"create table x (a int)", "Jet construct not supported: create"},
    {"select * from (select * into t from u)",
     "Jet construct not supported: SELECT ... INTO inside another statement"},
    {"select top 2 a from t union select b from u", "Jet construct not supported: TOP in a UNION"},
    {"delete from a inner join b on a.k = b.k",
     "Jet construct not supported: DELETE from a join without naming the table"},
    {"select * into x in '' [Excel 8.0;DATABASE=c:\\a.xls] from t",
     "Jet construct not supported: IN with a [connect] string"},
    {"select * from [a.kvd].[t] inner join [b.kvd].[u] on t.k = u.k",
     "Jet construct not supported: sources in several database files"},
    {"select @@rowcount", "Jet construct not supported: @@rowcount"},
    {"select 'abc", "Syntax error: a quoted text is not closed"},
    {"select [abc", "Syntax error: a [name] is not closed"},
    {"select (a", "Syntax error: a '(' is not closed"},
    {"select a)", "Syntax error: a ')' has no '('"},
    {"select #13/13/2005#", "Syntax error: #13/13/2005# in the query is not a date."},
    {"select #2/30/2005#", "Syntax error: #2/30/2005# in the query is not a date."},
    {"select #7/3/2005 25:00#", "Syntax error: #7/3/2005 25:00# in the query is not a date."},
    {"select a & from t", "Syntax error: a '&' in the query has nothing to join on one side."},
    {"delete z.* from a inner join b on a.k = b.k",
     "The query deletes rows of 'z', which its FROM clause does not name."},
    {"", "The SQL statement is empty."},
};

TEST(JetRewriterTest, RefusesWhatItCannotRewrite)
{
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.jet);
        try {
            JetRewriter::rewrite(QString::fromUtf8(c.jet));
            ADD_FAILURE() << "no error";
        } catch (const Db::DbError& e) {
            EXPECT_EQ(e.message().toStdString(), std::string(c.message));
            EXPECT_EQ(e.sql().toStdString(), std::string(c.jet));
        }
    }
}

TEST(JetRewriterTest, DescribesSelectIntoAFile)
{
    const auto s = JetRewriter::rewrite(QStringLiteral(
        "SELECT TOP 2 * INTO [ext] IN 'x.db' from (select k, [Given Names] from members)"));
    EXPECT_EQ(s->kind, RewrittenStatement::Kind::SelectIntoFile);
    EXPECT_EQ(s->sql,
              QStringLiteral("SELECT * from (select k, [Given Names] from members) LIMIT 2"));
    EXPECT_EQ(s->intoTable, QStringLiteral("ext"));
    EXPECT_EQ(s->intoFile, QStringLiteral("x.db"));
    EXPECT_TRUE(s->intoFormat.isEmpty());
    EXPECT_TRUE(s->sourceFile.isEmpty());
}

TEST(JetRewriterTest, DescribesSelectIntoAFormat)
{
    const auto s = JetRewriter::rewrite(QStringLiteral(
        "SELECT * INTO [art] in \"/tmp/o'k.xls\" 'Excel 8.0;' from (select * from art where "
        "deleted is null and display)"));
    EXPECT_EQ(s->kind, RewrittenStatement::Kind::SelectIntoFormat);
    EXPECT_EQ(s->sql, QStringLiteral(
                          "SELECT * from (select * from art where deleted is null and display)"));
    EXPECT_EQ(s->intoTable, QStringLiteral("art"));
    EXPECT_EQ(s->intoFile, QStringLiteral("/tmp/o'k.xls"));
    EXPECT_EQ(s->intoFormat, QStringLiteral("Excel 8.0;"));
}

TEST(JetRewriterTest, DescribesSelectIntoMainFromAnotherFile)
{
    const auto s = JetRewriter::rewrite(QStringLiteral(
        "select * INTO reports from [/home/s/data.kvd].[reports] where k in (\"r1\",\"r2\") and "
        "deleted is null"));
    EXPECT_EQ(s->kind, RewrittenStatement::Kind::SelectIntoMain);
    EXPECT_EQ(s->sql, QStringLiteral("select * from jet_src.[reports] where k in ('r1','r2') and "
                                     "deleted is null"));
    EXPECT_EQ(s->intoTable, QStringLiteral("reports"));
    EXPECT_TRUE(s->intoFile.isEmpty());
    EXPECT_EQ(s->sourceFile, QStringLiteral("/home/s/data.kvd"));
    ASSERT_EQ(s->shape.sources.size(), 1);
    EXPECT_EQ(s->shape.sources[0].name, QStringLiteral("reports"));
    EXPECT_EQ(s->shape.fromClause, QStringLiteral("jet_src.[reports]"));
}

TEST(JetRewriterTest, OtherStatementsArePlain)
{
    for (const char* jet : {"select k from t", "delete from t where a=1", "update t set a=1",
                            "insert into t values (1)"}) {
        SCOPED_TRACE(jet);
        const auto s = JetRewriter::rewrite(QString::fromUtf8(jet));
        EXPECT_EQ(s->kind, RewrittenStatement::Kind::Plain);
        EXPECT_TRUE(s->intoTable.isEmpty());
        EXPECT_EQ(s->shape.isSelect, QByteArray(jet).startsWith("select"));
    }
}

struct ItemExpectation
{
    SelectItem::Kind kind;
    const char* qualifier;
    const char* column;
    const char* alias;
    const char* jetName;
};

void expectItems(const QString& jet, const std::vector<ItemExpectation>& expected)
{
    SCOPED_TRACE(jet.toStdString());
    const auto s = JetRewriter::rewrite(jet);
    ASSERT_TRUE(s->shape.isSelect);
    ASSERT_EQ(size_t(s->shape.items.size()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const SelectItem& item = s->shape.items[qsizetype(i)];
        EXPECT_EQ(item.kind, expected[i].kind);
        EXPECT_EQ(item.qualifier, QString::fromUtf8(expected[i].qualifier));
        EXPECT_EQ(item.column, QString::fromUtf8(expected[i].column));
        EXPECT_EQ(item.alias, QString::fromUtf8(expected[i].alias));
        EXPECT_EQ(item.jetName, QString::fromUtf8(expected[i].jetName));
    }
}

using K = SelectItem::Kind;

TEST(JetRewriterTest, NamesQualifiedColumnsByTheirSource)
{
    expectItems(QStringLiteral("select s.[listorder], sg.k, [Description], i.k, s.[size], s.k, "
                               "i.[default sell] from [sizegroups] sg, [sizes] s, [item types] i "
                               "where sg.k = s.groupk"),
                {{K::Column, "s", "listorder", "", "listorder"},
                 {K::Column, "sg", "k", "", "k"},
                 {K::Column, "", "Description", "", "Description"},
                 {K::Column, "i", "k", "", "k"},
                 {K::Column, "s", "size", "", "size"},
                 {K::Column, "s", "k", "", "k"},
                 {K::Column, "i", "default sell", "", "default sell"}});
    expectItems(QStringLiteral("select *,t.name,color from tagdays d, tagtypes t where d.[type] = "
                               "t.k"),
                {{K::Star, "", "", "", ""},
                 {K::Column, "t", "name", "", "name"},
                 {K::Column, "", "color", "", "color"}});
    expectItems(QStringLiteral("SELECT [Fee Groups].*, Sizes.[Size] AS sz, [Item Types].* FROM "
                               "[Fee Groups], Sizes, [Item Types]"),
                {{K::QualifiedStar, "Fee Groups", "", "", ""},
                 {K::Column, "Sizes", "Size", "sz", "sz"},
                 {K::QualifiedStar, "Item Types", "", "", ""}});
}

TEST(JetRewriterTest, NamesUnaliasedExpressionsByAggregateOrNumber)
{
    expectItems(QStringLiteral("select year([date and time]), year([date and time]) from "
                               "[grading calendar] where year([date and time]) > 1810 GROUP BY "
                               "Year([date and time])"),
                {{K::Expression, "", "", "", "Expr1000"}, {K::Expression, "", "", "", "Expr1001"}});
    expectItems(QStringLiteral("select Sum([amount]), Count(*), sum(t.amount) as total, "
                               "Count([payment link].amount), max(x) + 1, first([fName]), 'x', "
                               "yes from t"),
                {{K::Expression, "", "", "", "SumOfamount"},
                 {K::Expression, "", "", "", "Expr1000"},
                 {K::Expression, "", "", "total", "total"},
                 {K::Expression, "", "", "", "CountOfamount"},
                 {K::Expression, "", "", "", "Expr1001"},
                 {K::Expression, "", "", "", "FirstOffName"},
                 {K::Expression, "", "", "", "Expr1002"},
                 {K::Expression, "", "", "", "Expr1003"}});
}

TEST(JetRewriterTest, FlattensTheJoinsOfTheFromClause)
{
    const auto s = JetRewriter::rewrite(QStringLiteral(
        "SELECT oi.k FROM [Order Items] AS oi INNER JOIN ([Order] AS o INNER JOIN (Members AS m "
        "INNER JOIN Members AS m1 ON m.k = m1.k) ON o.m = m.k) ON oi.o = o.k LEFT JOIN (select "
        "memberk from [meta-data] where x=1) as b ON b.memberk = m.k, sizes z WHERE oi.k = 'x' "
        "ORDER BY oi.k"));
    const QList<std::pair<QString, QString>> expected = {
        {"Order Items", "oi"}, {"Order", "o"}, {"Members", "m"},
        {"Members", "m1"},     {"", "b"},      {"sizes", "z"}};
    ASSERT_EQ(s->shape.sources.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s->shape.sources[i].name, expected[i].first);
        EXPECT_EQ(s->shape.sources[i].alias, expected[i].second);
        EXPECT_EQ(s->shape.sources[i].qualifier(),
                  expected[i].second.isEmpty() ? expected[i].first : expected[i].second);
    }
    EXPECT_EQ(s->shape.fromClause,
              QStringLiteral("[Order Items] AS oi INNER JOIN ([Order] AS o INNER JOIN (Members AS "
                             "m INNER JOIN Members AS m1 ON [m].[k] = [m1].[k]) ON [o].[m] = "
                             "[m].[k]) ON [oi].[o] = [o].[k] LEFT JOIN (select memberk from "
                             "[meta-data] where x=1) as b ON [b].[memberk] = [m].[k], sizes z"));

    const auto single =
        JetRewriter::rewrite(QStringLiteral("select top 3 * from members order by k"));
    ASSERT_EQ(single->shape.sources.size(), 1);
    EXPECT_EQ(single->shape.sources[0].qualifier(), QStringLiteral("members"));
    EXPECT_EQ(single->shape.fromClause, QStringLiteral("members"));
}

TEST(JetRewriterTest, AppendsRowidsOfTheRequestedSources)
{
    const QString jet = QStringLiteral("SELECT cs.*, c.billtok FROM [contract schedule] AS cs "
                                       "INNER JOIN contract AS c ON cs.contractk = c.k");
    RewriteOptions options;
    options.rowidSources = {QStringLiteral("cs"), QStringLiteral("contract \"c\"")};
    EXPECT_EQ(rewritten(jet, options),
              QStringLiteral("SELECT [cs].*, [c].[billtok], [cs].rowid AS \"__rowid_cs\", "
                             "[contract \"c\"].rowid AS \"__rowid_contract \"\"c\"\"\" FROM "
                             "[contract schedule] AS cs INNER JOIN contract AS c ON "
                             "[cs].[contractk] = [c].[k]"));
    // The options are part of the cache key.
    EXPECT_EQ(rewritten(jet), QStringLiteral("SELECT [cs].*, [c].[billtok] FROM [contract "
                                             "schedule] AS cs INNER JOIN contract AS c ON "
                                             "[cs].[contractk] = [c].[k]"));
    // The shape lists only the items as written.
    EXPECT_EQ(JetRewriter::rewrite(jet, options)->shape.items.size(), 2);

    EXPECT_THROW(JetRewriter::rewrite(QStringLiteral("delete from t"), options), Db::DbError);
    EXPECT_THROW(
        JetRewriter::rewrite(QStringLiteral("select a from t union select b from u"), options),
        Db::DbError);
}

TEST(JetRewriterTest, CachesPerTextAndOptions)
{
    JetRewriter::clearCache();
    const QString jet = QStringLiteral("select k from members where active=yes");
    const auto first = JetRewriter::rewrite(jet);
    EXPECT_EQ(JetRewriter::rewrite(jet).get(), first.get());
    RewriteOptions options;
    options.rowidSources = {QStringLiteral("members")};
    EXPECT_NE(JetRewriter::rewrite(jet, options).get(), first.get());
    JetRewriter::clearCache();
    const auto again = JetRewriter::rewrite(jet);
    EXPECT_NE(again.get(), first.get());
    EXPECT_EQ(again->sql, first->sql);
}

} // namespace
