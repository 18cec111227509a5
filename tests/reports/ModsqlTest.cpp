/*
 * These tests pin down how KVPARAM(name) placeholders in report SQL become conditions or values.
 * They start with the parts: sorting a name into a kind, the star matching, and finding the
 * closing parenthesis. Whole texts then go through sqlsubst with a caller that hands out prepared
 * answers and logs what it was asked, so both the resulting SQL and the questions are checked. The
 * last group needs a database, since the organisation's name and the tax location come from the
 * installation and not from the caller.
 */
#include "reports/modsql.h"

#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/Recordset.h"
#include "reports/cParamList.h"
#include "tests/reports/ReportCallers.h"
#include "tests/support/SchemaTest.h"

#include <QObject>

namespace {

// Takes the text by value because sqlsubst edits it in place, and returns the edited copy. The
// list stays with the test, so a later call with the same one can reuse its answers.
QString subst(QString sql, ReportParameterSource* caller, std::unique_ptr<cParamList>& params)
{
    modsql::sqlsubst(sql, *caller, params);
    return sql;
}

// Starts with no list and drops the one that may be made, so nothing answered in one call carries
// over to the next.
QString subst(const QString& sql, ReportParameterSource* caller)
{
    std::unique_ptr<cParamList> params;
    return subst(sql, caller, params);
}

} // namespace

TEST(ModsqlKinds, TheFirstRowOfTheTableThatHoldsDecides)
{
    struct Case
    {
        const char* name;
        // Empty when the name fits no row. QString treats null and empty as equal, so the check
        // does not tell which of them comes back.
        const char* kind;
    };
    const Case cases[] = {
        {"Members.[k]", "Student"},
        {"Dojangs.[k]", "Venue"},
        {"Dojangs_for_Class.[k]", "Venue"},
        {"PO_Main.[k]", "PURCHORDER"},
        {"Grading_Calendar.[k]", "Event"},
        {"Year(Attendance.[date])", "Selected_Year"},
        {"MonthOrdersAndPayments.[y]", "Selected_Year"},
        {"Month(Attendance.[date])", "Selected_Month"},
        {"MonthOrdersAndPayments.[m]", "Selected_Month"},
        {"Day(Attendance.[date])", "Selected_Day"},
        {"Members.[Family]", "Family"},
        {"Contract.[k]", "Contract"},
        {"Contract_Members.[contractk]", "Contract"},
        {"Attendance.[Class]", "Class"},
        {"Classes.[k]", "Class"},
        {"ClassTimes.[k]", "Classtime"},
        {"Ratings.[artk]", "Art"},
        {"attendmatrix.[artk]", "Art"},
        {"Art.[k]", "Art"},
        {"MonthOrdersAndPayments.[artk]", "Art"},
        {"Accounts.[k]", "Account"},
        {"External_Suppliers.[k]", "Vendor"},
        {"Param(Start date)", "RunTime"},
        {"var(Orgname)", "Variable"},
        {"TaxLocation.[k]", "Variable"},
        // Order: a year of a month is a year; a run-time name that reads like a variable is
        // asked for at run time.
        {"Year(Month(x))", "Selected_Year"},
        {"Month(Year(x))", "Selected_Month"},
        {"Param(var(x))", "RunTime"},
        // Exact and case-sensitive.
        {"members.[k]", ""},
        {"Members.[K]", ""},
        {"year(x)", ""},
        {" Members.[k]", ""},
        {"Year(", ""},
        {"Members.[Surname]", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modsql::paramkind(QString::fromUtf8(c.name)), QString::fromUtf8(c.kind))
            << c.name;
}

// The pattern must cover the whole text, so a character before or after it fails. A star may also
// stand for nothing: in "abcbd" against "a*b*d" the first can be empty and the second "cb". Square
// brackets are plain characters, not a set as in some SQL dialects, which is what lets a name such
// as Members.[k] serve as its own pattern.
TEST(ModsqlKinds, LikeMatchesAnyRunOfCharactersForAStar)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"Year()", "Year(*)", true},
        {"Year(a(b)c)", "Year(*)", true},
        {"Year(x", "Year(*)", false},
        {"Year(x) ", "Year(*)", false},
        {"xYear(x)", "Year(*)", false},
        {"abcbd", "a*b*d", true},
        {"abcbe", "a*b*d", false},
        {"anything", "*", true},
        {"", "*", true},
        {"", "a", false},
        {"a*b", "a*b", true},
        {"Members.[k]", "Members.[k]", true},
        {"Members.[k]x", "Members.[k]", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modsql::like(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.matches)
            << c.text << " like " << c.pattern;
}

TEST(ModsqlPlaceholders, TheClosingParenthesisFollowsNesting)
{
    struct Case
    {
        const char* text;
        // Index of the placeholder's first letter, not of its parenthesis.
        qsizetype start;
        // Index in the whole text, not counted from start; -1 when the placeholder never closes.
        // In "KVPARAM(a)" the parenthesis opens at 7 and closes at 9. In "KVPARAM(f(a)" the only
        // closing one belongs to f, so the result is -1.
        qsizetype close;
    };
    const Case cases[] = {
        {"KVPARAM(a)", 0, 9},        {"x KVPARAM(Year(Attendance.[date])) y", 2, 33},
        {"KVPARAM(f(g(h)))", 0, 15}, {"KVPARAM(a) and (b)", 0, 9},
        {"KVPARAM(f(a)", 0, -1},     {"KVPARAM(", 0, -1},
        {"KVPARAM(a", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modsql::closeparen(c.start, QString::fromUtf8(c.text)), c.close) << c.text;
}

TEST(ModsqlPlaceholders, NamesAreTrimmedAndAskedWithTheirKind)
{
    RecordingCaller caller;
    caller.answers[QStringLiteral("Members.[k]")] = {QStringLiteral("m")};
    caller.answers[QStringLiteral("Year(Attendance.[date])")] = {QStringLiteral("y")};
    // A value goes in as " (value) ", with its own spaces, so the spaces already in the text make
    // doubles: "where " and " (m) " give "where  (m) ". A name of no known kind is still asked,
    // with the kind left empty, and here, with no prepared answer, comes out as ((True)).
    EXPECT_EQ(
        subst(QStringLiteral("where KVPARAM( Members.[k] ) and "
                             "KVPARAM(Year(Attendance.[date])) and KVPARAM(Members.[Surname])"),
              &caller),
        QStringLiteral("where  (m)  and  (y)  and  ((True)) "));
    EXPECT_EQ(caller.calls,
              QStringList({"ask Student|Members.[k]", "ask Selected_Year|Year(Attendance.[date])",
                           "ask |Members.[Surname]"}));
}

TEST(ModsqlPlaceholders, AnUnclosedPlaceholderEndsTheSubstitution)
{
    RecordingCaller caller;
    caller.answers[QStringLiteral("Members.[k]")] = {QStringLiteral("m")};
    // Three parentheses open here and two close, so the first placeholder has no end. The complete
    // one inside it is left as text too, while the placeholder already replaced before it stays
    // replaced.
    const QString rest = QStringLiteral("KVPARAM(Year(x) and KVPARAM(Members.[k])");
    EXPECT_EQ(subst(QStringLiteral("a KVPARAM(Members.[k]) b ") + rest, &caller),
              QStringLiteral("a  (m)  b ") + rest);
    EXPECT_EQ(caller.calls, QStringList({"ask Student|Members.[k]"}))
        << "nothing after the unclosed placeholder is asked";
}

TEST(ModsqlParameters, ANameIsAskedOncePerListAndAnEmptyAnswerAgain)
{
    RecordingCaller caller;
    // The second answer must never be used; it would show up in the text if the name were asked
    // again.
    caller.answers[QStringLiteral("Members.[k]")] = {QStringLiteral("first"),
                                                     QStringLiteral("second")};
    // An empty answer is put in as " () " but does not count as known, so the second pass asks
    // again and gets "c".
    caller.answers[QStringLiteral("Classes.[k]")] = {QString(), QStringLiteral("c")};
    std::unique_ptr<cParamList> params;
    const QString one =
        subst(QStringLiteral("KVPARAM(Members.[k]) KVPARAM(Classes.[k])"), &caller, params);
    ASSERT_TRUE(params);
    const QString two =
        subst(QStringLiteral("KVPARAM(Members.[k]) KVPARAM(Classes.[k])"), &caller, params);
    EXPECT_EQ(one, QStringLiteral(" (first)   () "));
    EXPECT_EQ(two, QStringLiteral(" (first)   (c) "));
    EXPECT_EQ(caller.calls, QStringList({"ask Student|Members.[k]", "ask Class|Classes.[k]",
                                         "ask Class|Classes.[k]"}));
}

// Setting a name again changes its value and keeps its place: after b, a, B, b the count is 3 and
// b is still first, now holding 4. Positions start at 1, and a name not in the list gives an empty
// value.
TEST(ModsqlParameters, AListHoldsEachNameOnceInOrderComparedExactly)
{
    cParamList list;
    EXPECT_EQ(list.value(QStringLiteral("a")), QString());
    list.setValue(QStringLiteral("b"), QStringLiteral("1"));
    list.setValue(QStringLiteral("a"), QStringLiteral("2"));
    list.setValue(QStringLiteral("B"), QStringLiteral("3"));
    list.setValue(QStringLiteral("b"), QStringLiteral("4"));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.name(1), QStringLiteral("b"));
    EXPECT_EQ(list.name(2), QStringLiteral("a"));
    EXPECT_EQ(list.name(3), QStringLiteral("B"));
    EXPECT_EQ(list.value(QStringLiteral("b")), QStringLiteral("4"));
    EXPECT_EQ(list.value(QStringLiteral("B")), QStringLiteral("3"));
}

TEST(ModsqlParameters, RunTimeNamesHoldUnlessTheListAlreadyAnswersThem)
{
    RecordingCaller caller;
    EXPECT_EQ(subst(QStringLiteral("where KVPARAM(Param(From))"), &caller),
              QStringLiteral("where  ((True)) "));
    auto params = std::make_unique<cParamList>();
    // The key is the whole name as it stands inside the placeholder, "Param(From)", not just
    // "From".
    params->setValue(QStringLiteral("Param(From)"), QStringLiteral("x > 1"));
    EXPECT_EQ(subst(QStringLiteral("where KVPARAM(Param(From))"), &caller, params),
              QStringLiteral("where  (x > 1) "));
    EXPECT_TRUE(caller.calls.isEmpty()) << "run-time names are never asked of the window";
}

TEST(ModsqlParameters, TextWithoutPlaceholdersMakesNoListAndAsksNothing)
{
    RecordingCaller caller;
    std::unique_ptr<cParamList> params;
    // The placeholder word is matched in its exact case, so the lower-case one here is ordinary
    // text.
    EXPECT_EQ(subst(QStringLiteral("select * from members where kvparam(x)"), &caller, params),
              QStringLiteral("select * from members where kvparam(x)"));
    EXPECT_FALSE(params);
    EXPECT_TRUE(caller.calls.isEmpty());
}

TEST(ModsqlAttendanceMatrix, TheHookRunsOncePerTextAfterItsParameters)
{
    RecordingCaller caller;
    caller.answers[QStringLiteral("attendmatrix.[artk]")] = {QStringLiteral("a")};
    // The table's name stands in this text three times, yet one rebuild is logged, and it comes
    // after the question about the art.
    subst(QStringLiteral("select * from attendmatrix where KVPARAM(attendmatrix.[artk]) and "
                         "attendmatrix.x = 1"),
          &caller);
    EXPECT_EQ(caller.calls, QStringList({"ask Art|attendmatrix.[artk]", "rebuild"}));

    caller.calls.clear();
    std::unique_ptr<cParamList> params;
    // The rebuild depends on the table's name alone: with no placeholder it still runs, and no
    // list is made.
    subst(QStringLiteral("select * from attendmatrix"), &caller, params);
    EXPECT_EQ(caller.calls, QStringList({"rebuild"}));
    EXPECT_FALSE(params);

    caller.calls.clear();
    subst(QStringLiteral("select * from AttendMatrix"), &caller);
    EXPECT_TRUE(caller.calls.isEmpty()) << "the name is matched in its exact case";
}

TEST(ModsqlAttendanceMatrix, AWindowThatCannotMakeTheMatrixStopsTheRunSayingWhereToRunIt)
{
    ParametersOnlyCaller caller;
    std::unique_ptr<cParamList> params;
    QString sql = QStringLiteral("select * from attendmatrix where KVPARAM(Classes.[k])");
    const QString before = sql;
    try {
        // Called directly, not through subst, which works on a copy and would hide a change to the
        // text. The text also holds a placeholder, so a substitution made before the refusal would
        // show in the comparison below.
        modsql::sqlsubst(sql, caller, params);
        FAIL() << "a text reading the matrix needs a caller that rebuilds it";
    } catch (const talvora::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("This report reads the attendance matrix, which "
                                              "this window does not make. Run the report from "
                                              "the attendance month window."));
    }
    EXPECT_EQ(sql, before) << "the text is left as it was";
    EXPECT_EQ(subst(QStringLiteral("select 1"), &caller), QStringLiteral("select 1"))
        << "a text that needs nothing of the matrix runs from any window that answers";
}

// Adds nothing to its base, but gives these tests a suite of their own: googletest does not allow
// TEST and TEST_F to share a suite name.
class ModsqlVariables : public SchemaTest
{
};

TEST_F(ModsqlVariables, TheOrganisationIsAQuotedLiteralPutInOnce)
{
    RecordingCaller caller;
    DBCalls::setsysvar(QStringLiteral("Organisation"), QStringLiteral("Tiger's Den"));
    // The apostrophe is doubled to keep the SQL literal whole: Tiger's Den becomes 'Tiger''s Den'.
    EXPECT_EQ(subst(QStringLiteral("select KVPARAM(var(Orgname)) as org"), &caller),
              QStringLiteral("select  ('Tiger''s Den')  as org"));

    // A name that reads like a placeholder is text like any other: put in once, not searched.
    DBCalls::setsysvar(QStringLiteral("Organisation"), QStringLiteral("KVPARAM(var(Orgname))"));
    // The search goes on after the inserted value. Were it to look inside, this name would be
    // replaced by itself without end. The second placeholder shows that the text after the value
    // is still handled, and the log that only the member is asked for.
    EXPECT_EQ(subst(QStringLiteral("select KVPARAM(var(Orgname)), KVPARAM(Members.[k])"), &caller),
              QStringLiteral("select  ('KVPARAM(var(Orgname))') ,  ((True)) "));
    EXPECT_EQ(caller.calls, QStringList({"ask Student|Members.[k]"}));
}

TEST_F(ModsqlVariables, WithoutAnOrganisationTheNameIsEmptyAndOtherVariablesHaveNoValue)
{
    db().execNative("DELETE FROM [System Variables] WHERE variable = 'Organisation'");
    // An organisation without a row gives two quotes, an empty SQL literal that can stand in a
    // select list. That differs from the empty string below, which means there is no value at all;
    // the spelling of the name counts, as var(orgname) shows.
    EXPECT_EQ(modsql::variablevalue(QStringLiteral("var(Orgname)")), QStringLiteral("''"));
    EXPECT_EQ(modsql::variablevalue(QStringLiteral("var(orgname)")), QString());
    EXPECT_EQ(modsql::variablevalue(QStringLiteral("var(Instructor)")), QString());
}

TEST_F(ModsqlVariables, TheTaxLocationIsTheInstallationsOrNone)
{
    RecordingCaller caller;
    DBCalls::settings().gLocation = QStringLiteral("HQ.o'west");
    // The key is quoted like the organisation's name, so the apostrophe in HQ.o'west is doubled.
    EXPECT_EQ(subst(QStringLiteral("where KVPARAM(TaxLocation.[k])"), &caller),
              QStringLiteral("where  ((TaxLocation.[k]) = 'HQ.o''west') "));
    DBCalls::settings().gLocation.clear();
    // With no location set the condition is false and selects no rows, unlike an unanswered
    // run-time name, which becomes true and limits nothing.
    EXPECT_EQ(subst(QStringLiteral("where KVPARAM(TaxLocation.[k])"), &caller),
              QStringLiteral("where  ((FALSE)) "));
    EXPECT_TRUE(caller.calls.isEmpty());
}

TEST_F(ModsqlVariables, SubstitutedConditionsRunOnTheDatabase)
{
    // What the substitution makes of the placeholders is SQL the database layer accepts.
    DBCalls::setsysvar(QStringLiteral("Organisation"), QStringLiteral("Tiger's Den"));
    DBCalls::settings().gLocation = QStringLiteral("HQ.t1");
    // Two locations, so that a condition that let everything through would return two rows instead
    // of one.
    db().execNative("INSERT INTO taxlocation (db, k, name) VALUES ('HQ', 'HQ.t1', 'Here'), "
                    "('HQ', 'HQ.t2', 'There')");
    RecordingCaller caller;
    // Covers three kinds of replacement in one statement: a quoted value in the select list, a
    // comparison with HQ.t1, and the ((True)) of a run-time name without an answer.
    const QString sql = subst(QStringLiteral("select KVPARAM(var(Orgname)) as org, name from "
                                             "TaxLocation where KVPARAM(TaxLocation.[k]) and "
                                             "KVPARAM(Param(x))"),
                              &caller);
    auto rs = db().openRecordset(sql);
    ASSERT_EQ(rs->recordCount(), 1);
    // Read back from the database, the doubled apostrophe is a single one again.
    EXPECT_EQ(rs->text(QStringLiteral("org")), QStringLiteral("Tiger's Den"));
    EXPECT_EQ(rs->text(QStringLiteral("name")), QStringLiteral("Here"));
}
