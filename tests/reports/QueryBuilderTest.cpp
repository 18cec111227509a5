/*
 * Checks the query builder in both directions. Result fields and conditions go into a Query over
 * the delivered model, BuildQuery writes the statement, and a test compares its text, or runs it
 * on the school's database and compares the rows. ParseSQL and LoadQueryFromString go the other
 * way, and the definition they yield must equal the one that was written. SQL() shows the state at
 * the last BuildQuery, so each change to a row needs another build before it is read.
 */
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/querypanel/Query.h"
#include "platform/querypanel/QueryModelFile.h"
#include "platform/querypanel/ValueList.h"
#include "reports/QueryModelInstall.h"
#include "reports/modsql.h"
#include "tests/reports/ReportCallers.h"
#include "tests/support/ContractSchoolTest.h"
#include "tests/support/SmallStack.h"

#include <optional>
#include <tuple>

using QueryPanel::GroupLink;
using QueryPanel::Query;
using QueryPanel::QueryError;

namespace {

// Parsed at the first call; later calls return the same object, so pointers to its fields stay
// valid for the whole run.
const QueryPanel::QueryModel& builderModel()
{
    static const QueryPanel::QueryModel model =
        QueryPanel::QueryModelFile::parse(QueryModelInstall::deliveredModel());
    return model;
}

int fieldId(const QString& displayName, const QString& alias = {})
{
    // The first match wins, so a display name used by several tables needs the alias. An unknown
    // name records a failure but does not stop the test, which goes on with id 0.
    for (const QueryPanel::QueryField& field : builderModel().fields) {
        if (field.displayName == displayName && (alias.isEmpty() || field.tableAlias == alias))
            return field.id;
    }
    ADD_FAILURE() << "no field " << displayName.toStdString();
    return 0;
}

// The text after " WHERE ".
QString whereOf(const QString& sql)
{
    // The first match is the outer clause even when a subquery holds a WHERE of its own; the 7
    // skips the length of " WHERE ". A statement without the clause gives an empty string.
    const qsizetype at = sql.indexOf(QLatin1String(" WHERE "));
    return at < 0 ? QString() : sql.mid(at + 7);
}

} // namespace

class QueryBuilderTest : public ContractSchoolTest
{
protected:
    void TearDown() override
    {
        // The fixed time is not held by the fixture, so without this it would carry over into the
        // next test.
        Clock::clearFixed();
        ContractSchoolTest::TearDown();
    }

    // The first column of the rows of a Jet statement, in order.
    QStringList keys(const QString& sql)
    {
        QStringList out;
        auto rs = db().openRecordset(sql);
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).toString();
        return out;
    }

    // The statement with the calling window's answers put in for its placeholders.
    static QString substituted(QString sql, const QMap<QString, QStringList>& answers)
    {
        // The answers are keyed by the expression inside KVPARAM, such as Members.[k]. sqlsubst
        // rewrites the string it is given, so sql is taken by value and the query's own statement
        // keeps its placeholders.
        RecordingCaller caller;
        caller.answers = answers;
        std::unique_ptr<cParamList> params;
        modsql::sqlsubst(sql, caller, params);
        return sql;
    }
};

TEST_F(QueryBuilderTest, EachKindOfOperatorWritesItsConditionAndSelectsTheRightMembers)
{
    const auto& s = school();
    // The isToday condition compares with Date(), and its expected member holds for this day.
    Clock::setFixed(QDateTime(QDate(2024, 9, 9), QTime(19, 0)));
    // The doubled quote is SQL's way to write one, so the stored surname is O'Brien; the
    // StartsWith case must double it again in its pattern.
    db().execNative("UPDATE Members SET Surname = 'O''Brien' WHERE k = ?", {s.ben});
    db().execNative("INSERT INTO [purch order] (db, k, [ordered from]) VALUES ('HQ', 'HQ.adj', "
                    "'Adjustment'), ('HQ', 'HQ.po', 'HQ.sup')");
    struct Case
    {
        const char* field;
        const char* op;
        QStringList values;
        // Compared as the start of the WHERE text, because one case gets a second condition behind
        // the one under test.
        const char* where;
        const char* result; // field whose key column the statement selects
        QStringList expected;
        QMap<QString, QStringList> answers = {};
    };
    const QString anna = s.anna, ben = s.ben, chloe = s.chloe, dev = s.dev;
    const QList<Case> cases = {
        {"Member Surname",
         "StartsWith",
         {"O'B"},
         "Members.[Surname] like 'O''B%'",
         "Member",
         {ben}},
        {"Member Surname",
         "InList",
         {"Lee", "Park", "O'Hara"},
         "Members.[Surname] in ('Lee','Park','O''Hara')",
         "Member",
         {anna, chloe}},
        {"Attendance Date",
         "Between",
         {"2024-09-03", "2024-09-30"},
         "Attendance.[When] between dateserial(2024,09,03) and dateserial(2024,09,30)",
         "Member",
         {ben, chloe}},
        {"Class Day", "Equal", {"3"}, "ClassTimes.[Day] = 3", "ClassTime", {s.wednesday}},
        {"Attendance Date",
         "isToday",
         {},
         "iif(isnull(Attendance.[When]), false, dateserial(year(Attendance.[When]), "
         "month(Attendance.[When]), day(Attendance.[When])) = Date())",
         "Member",
         {chloe}},
        {"Stock Adjustment Check",
         "isAdjustment",
         {},
         "PO_Order.[Ordered From] = \"Adjustment\"",
         "Purchase Order Number",
         {},
         {}},
        {"Member",
         "IsSelected",
         {},
         "KVPARAM(Members.[k])",
         "Member",
         {dev},
         {{"Members.[k]", {"(Members.[k] = '" + dev + "')"}}}},
        {"Attendance Date",
         "IsSelectedYear",
         {},
         "KVPARAM(Year(Attendance.[When]))",
         "Member",
         {anna},
         {{"Year(Attendance.[When])", {"(Year(Attendance.[When]) = 2024)"}}, {"Members.[k]", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.op);
        Query query(builderModel());
        query.addResultField(fieldId(c.result));
        const int row = query.addCondition(fieldId(c.field), c.op, c.values);
        // The Between case shows that ben and chloe attended in 2024 as well, so the year alone
        // would select more than anna. The second condition narrows the rows to given names
        // beginning with A.
        if (QLatin1String(c.op) == QLatin1String("IsSelectedYear"))
            query.addCondition(fieldId("Member Given Name"), "StartsWith", {"A"});
        query.BuildQuery();
        EXPECT_TRUE(whereOf(query.SQL()).startsWith(QLatin1String(c.where)))
            << query.SQL().toStdString();
        EXPECT_EQ(query.ConditionByID(row)->op, QLatin1String(c.op));
        if (QLatin1String(c.op) == QLatin1String("isAdjustment")) {
            // The purchase order's number is its PO column: the adjustment has none.
            EXPECT_EQ(keys(query.SQL()).size(), 1);
            continue;
        }
        // A join repeats a member for each matching attendance and the statement sets no order, so
        // the keys are made unique and both lists are sorted before they are compared.
        QStringList found = keys(substituted(query.SQL(), c.answers));
        found.removeDuplicates();
        found.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(found, expected);
    }
}

TEST_F(QueryBuilderTest, WildcardsTypedIntoAValueAreMatchedAsTyped)
{
    const auto& s = school();
    // The surnames come in pairs, one holding the wildcard and one that an unescaped pattern would
    // match too: 50% would also find "500 Off", a_b would find "axb x", and [x], read as a set of
    // characters, would find any surname with an x.
    db().execNative("UPDATE Members SET Surname = '50% Off' WHERE k = ?", {s.anna});
    db().execNative("UPDATE Members SET Surname = '500 Off' WHERE k = ?", {s.ben});
    db().execNative("UPDATE Members SET Surname = 'a_b [x]' WHERE k = ?", {s.chloe});
    db().execNative("UPDATE Members SET Surname = 'axb x' WHERE k = ?", {s.dev});
    // NotContains turns the check round: an unescaped % matches every surname and would leave no
    // one, where the other three members are expected.
    const struct
    {
        const char* op;
        const char* value;
        QStringList expected;
    } cases[] = {
        {"Contains", "%", {s.anna}},      {"StartsWith", "50%", {s.anna}},
        {"StartsWith", "a_b", {s.chloe}}, {"Contains", "[x]", {s.chloe}},
        {"Contains", "[", {s.chloe}},     {"NotContains", "%", {s.ben, s.chloe, s.dev}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.value);
        Query query(builderModel());
        query.addResultField(fieldId("Member"));
        query.addCondition(fieldId("Member Surname"), c.op, {QString::fromUtf8(c.value)});
        query.BuildQuery();
        QStringList found = keys(query.SQL());
        found.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(found, expected) << query.SQL().toStdString();
        // Read back from its SQL, the condition holds the value as typed.
        Query parsed(builderModel());
        parsed.ParseSQL(query.SQL());
        EXPECT_EQ(parsed.definition(), query.definition()) << query.SQL().toStdString();
    }
}

TEST_F(QueryBuilderTest, MembersWhoAttendedInAMonthByNameAndEmail)
{
    const auto& s = school();
    db().execNative("UPDATE Members SET Surname = 'O''Brien', email = 'ob@example.org' WHERE k = ?",
                    {s.ben});
    db().execNative("UPDATE Members SET email = 'anna@example.org' WHERE k = ?", {s.anna});
    // She passes the surname condition, so the date condition alone must keep her out of the rows.
    const QString obrien = member("Orla", "O'Brien");
    attend(obrien, s.monday, QDate(2024, 10, 7)); // another month
    Query query(builderModel());
    query.addResultField(fieldId("Member Given Name"));
    query.addResultField(fieldId("Member Email"));
    query.addCondition(fieldId("Member Surname"), "StartsWith", {"O'B"});
    query.addCondition(fieldId("Attendance Date"), "Between", {"2024-09-01", "2024-09-30"});
    query.BuildQuery();
    // Attendance is joined although no result field comes from it: a table used just by a
    // condition needs its link too.
    EXPECT_EQ(query.SQL(),
              "SELECT Members.[Given Names] AS [Member Given Name], Members.[email] AS [Member "
              "Email] FROM [Members] AS Members LEFT JOIN [Attendance] AS Attendance ON "
              "Members.[k] = Attendance.[Member] WHERE Members.[Surname] like 'O''B%' AND "
              "Attendance.[When] between dateserial(2024,09,01) and dateserial(2024,09,30)");
    auto rs = db().openRecordset(query.SQL());
    QStringList rows;
    for (; !rs->eof(); rs->moveNext())
        rows << rs->text("Member Given Name") + '|' + rs->text("Member Email");
    // Ben stands twice because the join gives a row for each of his attendances in the month and
    // the statement has no DISTINCT.
    EXPECT_EQ(rows, QStringList({"Ben|ob@example.org", "Ben|ob@example.org"}));
    EXPECT_TRUE(query.SQLSelectClause().contains(QLatin1String("Members.[email]")));
}

TEST_F(QueryBuilderTest, TablesAreJoinedAlongTheShortestPathOfLinks)
{
    struct Case
    {
        QStringList fields; // result fields, "Alias:Name" where the name is not unique
        const char* from;
    };
    // The first result field's table opens the FROM clause. Members and ClassTimes are linked
    // through Attendance, which is therefore joined in the second case though no field of it was
    // asked for; each further join puts the earlier ones in brackets, as Jet requires. The third
    // and fourth cases swap the same two fields: RIGHT JOIN becomes LEFT JOIN, so ClassTimes keeps
    // all its rows either way, while the ON text stays the same.
    const Case cases[] = {
        {{"Member Surname", "Attendance Date"},
         "[Members] AS Members LEFT JOIN [Attendance] AS Attendance ON Members.[k] = "
         "Attendance.[Member]"},
        {{"Member Surname", "Class Start Time", "Venue Name"},
         "(([Members] AS Members LEFT JOIN [Attendance] AS Attendance ON Members.[k] = "
         "Attendance.[Member]) RIGHT JOIN [ClassTimes] AS ClassTimes ON Attendance.[Class] = "
         "ClassTimes.[k]) INNER JOIN [Dojangs] AS Dojangs ON Members.[Dojang] = Dojangs.[k]"},
        {{"Attendance Date", "Class Start Time"},
         "[Attendance] AS Attendance RIGHT JOIN [ClassTimes] AS ClassTimes ON Attendance.[Class] "
         "= ClassTimes.[k]"},
        {{"Class Start Time", "Attendance Date"},
         "[ClassTimes] AS ClassTimes LEFT JOIN [Attendance] AS Attendance ON Attendance.[Class] "
         "= ClassTimes.[k]"},
        {{"Member Surname", "Intro 1 Attended"},
         "[Members] AS Members RIGHT JOIN [report_attendance] AS intro1attend ON "
         "Members.[IntroDate1] = intro1attend.[When] AND Members.[k] = intro1attend.[Member]"},
    };
    for (const Case& c : cases) {
        Query query(builderModel());
        for (const QString& name : c.fields)
            query.addResultField(fieldId(name));
        // A query without conditions gives no statement, so one is needed to get a FROM clause; on
        // the first result field it brings in no further table.
        query.addCondition(fieldId(c.fields.first()), "IsNotNull");
        query.BuildQuery();
        const qsizetype from = query.SQL().indexOf(" FROM ") + 6;
        const qsizetype where = query.SQL().indexOf(" WHERE ");
        EXPECT_EQ(query.SQL().mid(from, where - from), QLatin1String(c.from))
            << c.fields.join(", ").toStdString();
        db().openRecordset(query.SQL()); // the joins run
    }
}

TEST_F(QueryBuilderTest, TheIntroductoryAttendanceIsTheOneOnTheMembersIntroDay)
{
    const auto& s = school();
    // The link compares the member and the day, not the class. Of Ben's two September attendances,
    // the one on 2 September is the one that meets both.
    db().execNative("UPDATE Members SET IntroDate1 = ?, IntroClass1 = ? WHERE k = ?",
                    {QDate(2024, 9, 2), s.monday, s.ben});
    Query query(builderModel());
    query.addResultField(fieldId("Member"));
    query.addResultField(fieldId("Intro 1 Attended"));
    query.addCondition(fieldId("Intro 1 Attended"), "IsNotNull");
    query.BuildQuery();
    // The link keeps every attendance; those of a member are the one on the intro day only.
    auto rs = db().openRecordset(query.SQL());
    QStringList rows;
    for (; !rs->eof(); rs->moveNext()) {
        // The link is a right join from Members, so an attendance that is on no member's intro day
        // comes back with a null member and is passed over.
        if (!rs->isNull("Member"))
            rows << rs->text("Member") + '|' +
                        rs->dateValue("Intro 1 Attended").date().toString(Qt::ISODate);
    }
    EXPECT_EQ(rows, QStringList({s.ben + "|2024-09-02"}));
}

TEST_F(QueryBuilderTest, NoCriteriaGiveNoStatementAndAllFieldsReadAsStar)
{
    Query query(builderModel());
    query.addResultField(fieldId("Member Email"));
    query.BuildQuery();
    // With no condition SQL() stays empty rather than selecting the whole table, while the select
    // clause is still written from the result fields.
    EXPECT_TRUE(query.SQL().isEmpty());
    EXPECT_EQ(query.SQLSelectClause(), "Members.[email] AS [Member Email]");
    EXPECT_EQ(query.ResultFields().Count(), 1);
    EXPECT_EQ(query.ResultFields().Caption(), QString());

    const int row = query.addCondition(fieldId("Member Active"), "isTrue");
    // The row is changed in place through the returned pointer; the statement follows at the next
    // BuildQuery.
    query.ConditionByID(row)->checked = false;
    query.BuildQuery();
    EXPECT_TRUE(query.SQL().isEmpty()) << "an unticked row gives no criteria";

    query.setAllFields(true);
    query.ConditionByID(row)->checked = true;
    query.BuildQuery();
    EXPECT_EQ(query.ResultFields().Caption(), "*");
    // The email field was added earlier, yet the star takes the place of the named fields.
    EXPECT_TRUE(query.SQL().startsWith("SELECT * FROM [Members] AS Members WHERE "));

    query.ClearAll();
    query.BuildQuery();
    EXPECT_TRUE(query.SQL().isEmpty());
    EXPECT_EQ(query.ResultFields().Count(), 0);
}

TEST_F(QueryBuilderTest, ValuesOfTheWrongTypeAreRefusedNotSpliced)
{
    struct Case
    {
        const char* field;
        const char* op;
        QStringList values;
        const char* message;
    };
    // Spliced in as typed, the first value would give ClassTimes.[Day] = 3 OR 1=1, which is true
    // for every row. The messages are matched as parts of the whole text, so some are fragments.
    const Case cases[] = {
        {"Class Day",
         "Equal",
         {"3 OR 1=1"},
         "Class Day is equal to: \"3 OR 1=1\" is not a number."},
        {"Attendance Date", "Equal", {"yesterday"}, "\"yesterday\" is not a date"},
        {"Member Surname", "StartsWith", {}, "Member Surname starts with: the value is missing."},
        {"Member Surname", "Near", {"x"}, "uses the operator Near"},
    };
    for (const Case& c : cases) {
        Query query(builderModel());
        query.addResultField(fieldId("Member"));
        // Stands outside the try block: adding the row must accept the bad value, and the refusal
        // must come from BuildQuery.
        query.addCondition(fieldId(c.field), c.op, c.values);
        try {
            query.BuildQuery();
            ADD_FAILURE() << c.field << " " << c.op << ": built " << query.SQL().toStdString();
        } catch (const QueryError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message)))
                << e.message().toStdString();
        }
    }
}

TEST_F(QueryBuilderTest, GroupsAndSubqueriesAreWrittenInBrackets)
{
    const auto& s = school();
    Query query(builderModel());
    query.addResultField(fieldId("Member"));
    query.addCondition(fieldId("Member Active"), "isTrue");
    // The id returned here, passed as the last argument of addCondition, puts a row into the group
    // instead of the top level.
    const int any = query.addGroup(GroupLink::Any);
    query.addCondition(fieldId("Member Surname"), "Equal", {"Lee"}, {}, any);
    query.addCondition(fieldId("Member Surname"), "Equal", {"Singh"}, {}, any);
    const int none = query.addGroup(GroupLink::None);
    const int sub = query.addCondition(fieldId("Member"), "SubQuery", {}, {}, none);
    query.addCondition(fieldId("Member Given Name"), "Equal", {"Ben"}, {}, none);
    auto nested = std::make_shared<QueryPanel::QueryDefinition>();
    nested->results.push_back({fieldId("Contract Member Member"), {}});
    QueryPanel::QueryNode nestedRow;
    // This definition is put together by hand and not through addCondition, which would have
    // returned a row id, so the id is set here.
    nestedRow.rowId = 1;
    nestedRow.fieldId = fieldId("Contract Member Deleted");
    nestedRow.op = "IsNull";
    nested->root.items.push_back(nestedRow);
    query.ConditionByID(sub)->subQuery = nested;
    query.BuildQuery();
    // Top-level rows are joined by AND. A None group becomes NOT (a OR b), so a member passes when
    // neither the subquery nor the given name holds.
    EXPECT_EQ(whereOf(query.SQL()),
              "Members.[Active] AND (Members.[Surname] = 'Lee' OR Members.[Surname] = 'Singh') "
              "AND NOT (Members.[k] in (SELECT Contract_Members.[memberk] FROM [Contract Members] "
              "AS Contract_Members WHERE Contract_Members.[deleted] is null) OR "
              "Members.[Given Names] = 'Ben')");
    EXPECT_EQ(keys(query.SQL()), QStringList({}));
    Query parsed(builderModel());
    parsed.ParseSQL(query.SQL());
    EXPECT_EQ(parsed.definition(), query.definition());

    // ConditionByID finds groups as well as rows, and unticking a group takes out everything in
    // it. Anna now appears, so it was the NOT group that kept her out above.
    query.ConditionByID(none)->checked = false;
    query.BuildQuery();
    EXPECT_EQ(keys(query.SQL()), QStringList({s.anna}));
}

TEST_F(QueryBuilderTest, SavedLoadedAndParsedQueriesAreTheSameQuery)
{
    Query query(builderModel());
    query.addResultField(fieldId("Member Given Name"));
    query.addResultField(fieldId("Member Email"), "Email");
    query.addCondition(fieldId("Member Surname"), "StartsWith", {"O'B"});
    const int any = query.addGroup(GroupLink::Any);
    query.addCondition(fieldId("Attendance Date"), "Between", {"2024-09-01", "2024-09-30"}, {},
                       any);
    query.addCondition(fieldId("Member Surname"), "InList", {"Lee", "Park"}, {}, any);
    query.addCondition(fieldId("Member Gender"), "isMale");
    // Written as the placeholder KVPARAM(Members.[k]), which is not substituted here, so ParseSQL
    // must read a placeholder back as a condition.
    query.addCondition(fieldId("Member"), "IsSelected");
    query.BuildQuery();

    Query loaded(builderModel());
    loaded.LoadQueryFromString(query.SaveQueryToString());
    EXPECT_EQ(loaded.definition(), query.definition());
    EXPECT_TRUE(query.SaveQueryToString().startsWith("{\"allFields\":false,"));
    // The mark carries a number; the next test expects a text with 2 to be refused.
    EXPECT_TRUE(query.SaveQueryToString().contains("\"talvora-query\":1"));

    Query parsed(builderModel());
    parsed.ParseSQL(query.SQL());
    EXPECT_EQ(parsed.definition(), query.definition());
    parsed.BuildQuery();
    EXPECT_EQ(parsed.SQL(), query.SQL());
}

TEST_F(QueryBuilderTest, OtherTextAndHandWrittenSqlAreRefusedAndTheQueryKept)
{
    Query query(builderModel());
    query.addResultField(fieldId("Member"));
    query.addCondition(fieldId("Member Active"), "isTrue");
    // A copy, so that a reader which changed the query before it threw would show in the
    // comparisons below.
    const QueryPanel::QueryDefinition before = query.definition();
    const QString texts[] = {"SELECT * FROM Members", "not json at all", "{\"conditions\":{}}",
                             "{\"talvora-query\":2}"};
    for (const QString& text : texts) {
        EXPECT_THROW(query.LoadQueryFromString(text), QueryError) << text.toStdString();
        EXPECT_EQ(query.definition(), before);
    }
    // Three of these come close to what BuildQuery writes, and each departs in one place: "= 1"
    // after a yes/no column, a table without brackets and alias, a result column without its AS
    // name. The DELETE is no query at all.
    const QString sqls[] = {
        "SELECT Members.[k] AS [Member] FROM [Members] AS Members WHERE Members.[Active] = 1",
        "SELECT Members.[k] AS [Member] FROM Members WHERE Members.[Active]",
        "DELETE FROM Members",
        "SELECT Members.[k] FROM [Members] AS Members WHERE Members.[Active]",
    };
    for (const QString& sql : sqls) {
        EXPECT_THROW(query.ParseSQL(sql), QueryError) << sql.toStdString();
        EXPECT_EQ(query.definition(), before);
    }
}

TEST_F(QueryBuilderTest, GroupsNestedAsDeeplyAsTheReadersTakeAndOneLevelMore)
{
    // Each group holds a condition and the next group, so that each stands in brackets.
    const auto nested = [](int levels) {
        Query query(builderModel());
        query.addResultField(fieldId("Member"));
        // Parent 0 is the top level. With two levels the result is (Lee OR (Lee AND Park)): the
        // links alternate from Any, and each new group goes into the one before.
        int parent = 0;
        for (int i = 0; i < levels; ++i) {
            parent = query.addGroup(i % 2 ? GroupLink::All : GroupLink::Any, parent);
            query.addCondition(fieldId("Member Surname"), "Equal", {"Lee"}, {}, parent);
        }
        // Gives the innermost group a second item, as the others have.
        query.addCondition(fieldId("Member Surname"), "Equal", {"Park"}, {}, parent);
        query.BuildQuery();
        return std::tuple(query.SaveQueryToString(), query.SQL(), query.definition());
    };
    const int limit = QueryPanel::MaxConditionNesting;
    const auto [text, sql, built] = nested(limit);
    // Neither the conditions nor a FROM clause with one table write brackets, so each one counted
    // belongs to a group.
    EXPECT_EQ(sql.count(QLatin1Char('(')), limit) << sql.toStdString();
    std::optional<QueryPanel::QueryDefinition> loaded, parsed;
    // Both readers must manage the deepest permitted nesting within the stack they get here. The
    // structured bindings are copied by name because C++17 does not let a lambda capture them
    // through [&].
    testsupport::runOnSmallStack([&, text = text, sql = sql] {
        Query fromText(builderModel());
        fromText.LoadQueryFromString(text);
        loaded = fromText.definition();
        Query fromSql(builderModel());
        fromSql.ParseSQL(sql);
        parsed = fromSql.definition();
    });
    EXPECT_EQ(loaded, built);
    EXPECT_EQ(parsed, built);
    const auto [deeperText, deeperSql, deeper] = nested(limit + 1);
    // The second text opens 20000 objects and closes none. It must be refused for its depth, with
    // the same message, before recursion uses up the stack.
    for (const QString& refused : {deeperText, QStringLiteral("{\"items\":").repeated(20000)}) {
        Query query(builderModel());
        try {
            testsupport::runOnSmallStack([&] { query.LoadQueryFromString(refused); });
            ADD_FAILURE() << "the text was read";
        } catch (const QueryError& e) {
            EXPECT_TRUE(e.message().contains("nests its conditions too deeply"))
                << e.message().toStdString();
        }
    }
    Query query(builderModel());
    try {
        // The error is caught outside runOnSmallStack, so the test relies on it passing exceptions
        // on to its caller.
        testsupport::runOnSmallStack([&, deeperSql = deeperSql] { query.ParseSQL(deeperSql); });
        ADD_FAILURE() << "the SQL was read";
    } catch (const QueryError& e) {
        EXPECT_TRUE(e.message().contains("nested more than")) << e.message().toStdString();
    }
}

TEST_F(QueryBuilderTest, ValueListsRunOnlyWhenTheyOnlyRead)
{
    const auto& s = school();
    db().execNative(
        "INSERT INTO dojangs (db, k, Dojang, State) VALUES ('HQ', 'HQ.loc', 'Main hall', "
        "'VIC')");
    const QueryPanel::QueryField* venue = builderModel().findField(fieldId("Venue"));
    const auto choices = QueryPanel::valueListOf(&db(), *venue);
    // The first part is the key that goes into the condition; the text shown joins the hall's name
    // and its state with a comma.
    EXPECT_EQ(choices, (QList<QueryPanel::ValueChoice>{{"HQ.loc", "Main hall, VIC"}}));

    // Changed as a copy, since the model is shared by all tests here.
    QueryPanel::QueryField harmful = *venue;
    // The second list begins with a harmless select and hides the delete behind a semicolon, so a
    // look at the first word would not be enough.
    for (const QStringList& sql : {QStringList{"delete from members"},
                                   QStringList{"select k, k from members; delete from members"},
                                   QStringList{"update members set surname = 'x'"}}) {
        harmful.sql = sql;
        EXPECT_THROW(QueryPanel::valueListOf(&db(), harmful), talvora::Error)
            << sql.join(' ').toStdString();
    }
    // The exception alone would not show that nothing ran before it, so the rows are checked as
    // well.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM Members WHERE k IN (?, ?)", {s.anna, s.ben})
                  .toInt(),
              2);
    EXPECT_EQ(db().scalarNative("SELECT Surname FROM Members WHERE k = ?", {s.anna}).toString(),
              "Lee");

    const QueryPanel::QueryField* type = builderModel().findField(fieldId("Transaction Type"));
    EXPECT_EQ(QueryPanel::valueListOf(&db(), *type),
              (QList<QueryPanel::ValueChoice>{{"1", "Order"}, {"2", "Payment"}}));
}
