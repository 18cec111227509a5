// Jet SQL's functions as SQLite sees them, called by name in native SQL on a real connection
// with the clock fixed at 2024-11-15 14:30 (Now = 45611.6041667, Date = 45611).
#include "platform/base/Clock.h"
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"
#include "tests/support/TalvoraTest.h"

using namespace Db;

namespace {

// One row of a table: an SQL expression and the value, type included, that it must yield.
struct SqlCase
{
    // Placed straight after "select ", so it may bring its own from clause, as the first() and
    // last() cases do.
    const char* expr;
    QVariant expected; // invalid = Null; double compared to 1e-7
};

// Expressions run through select(), and expectValue() judges the result by type and then by value.
// Failures go through errorOf(), which turns an exception into text that can be compared.
class JetFunctionsTest : public TalvoraTest
{
protected:
    // Params are bound in order to the ? or ?1 marks in the expression, which lets a test pass a
    // typed value or a Null without writing it as an SQL literal.
    QVariant select(const QString& expr, const QVariantList& params = {})
    {
        return db().scalarNative(QStringLiteral("select ") + expr, params);
    }

    // Comparing the result with EXPECT_EQ pins the exact message, while EXPECT_NE against "(no
    // error)" only asks that something was raised. Exceptions other than DbError are not caught
    // here and fail the test.
    QString errorOf(const QString& expr)
    {
        try {
            select(expr);
        } catch (const DbError& e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }

    // The trace names the expression, since the expectations inside expectValue are shared by
    // every row.
    void runCases(const std::vector<SqlCase>& cases)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.expr);
            const QVariant actual = select(QString::fromUtf8(c.expr));
            expectValue(actual, c.expected);
        }
    }

    static void expectValue(const QVariant& actual, const QVariant& expected)
    {
        // An invalid expected value means SQL Null. Empty text is a valid variant and does not
        // pass for it.
        if (!expected.isValid()) {
            EXPECT_FALSE(actual.isValid()) << actual.toString().toStdString();
            return;
        }
        // The type is compared before the value, so an integer 37 does not satisfy an expected
        // real 37.0. ASSERT_EQ leaves only this function, so the remaining rows of a table still
        // run.
        ASSERT_EQ(actual.metaType(), expected.metaType())
            << actual.toString().toStdString() << " expected " << expected.toString().toStdString();
        // 1e-7 of a day is under a hundredth of a second, so rounding noise passes but an error of
        // one second, about 1.16e-5, does not.
        if (expected.metaType().id() == QMetaType::Double)
            EXPECT_NEAR(actual.toDouble(), expected.toDouble(), 1e-7);
        else
            EXPECT_EQ(actual.toString().toStdString(), expected.toString().toStdString());
    }
};

// Makes a 64-bit integer, the type expected of SQLite integers; a plain int would fail the type
// check in expectValue.
QVariant n(qlonglong v)
{
    return v;
}

// Makes a real, the form in which date serials and times come back.
QVariant r(double v)
{
    return v;
}

// Makes text from UTF-8, so accented letters in the source survive.
QVariant t(const char* v)
{
    return QString::fromUtf8(v);
}

// An invalid variant, which expectValue reads as "must be Null".
const QVariant null;

// Parts out of range roll over: month 13 of 2024 is January 2025, month 0 is December 2023, and
// day 0 of March is 29 February. Years of one or two digits get a century, 5 becoming 2005 and 45
// becoming 1945. Halves round to the even number, so 2024.5 is 2024 and month 2.5 is February. One
// Null argument makes the whole result Null.
TEST_F(JetFunctionsTest, DateSerialRollsMonthsDaysAndTwoDigitYears)
{
    runCases({
        {"dateserial(2024,13,1)", r(45658)},
        {"dateserial(2024,0,20)", r(45280)},
        {"dateserial(2024,3,0)", r(45351)},
        {"dateserial(2024,1,32)", r(45323)},
        {"dateserial(5,3,7)", r(38418)},
        {"dateserial(45,1,1)", r(16438)},
        {"dateserial(2005,03,07)", r(38418)},
        {"dateserial(1899,12,30)", r(0)},
        {"dateserial(1900,3,1)", r(61)},
        {"dateserial(2024,-1,1)", r(45231)}, // November of the year before
        {"dateserial(2024,12+1,10)", r(45667)},
        {"dateserial(2024,12-1,20)", r(45616)},
        {"dateserial(2024.5,1,1)", r(45292)}, // arguments round half to even
        {"dateserial(2025,2.5,1)", r(45689)},
        {"dateserial('2024','3','1')", r(45352)},
        {"dateserial(null,1,1)", null},
        {"dateserial(2024,1,null)", null},
    });
    // Text is accepted when it reads as a number, as '2024' does above; other text raises this
    // message.
    EXPECT_EQ(errorOf(QStringLiteral("dateserial('abc',1,1)")),
              QStringLiteral("A value in the query is not a number or date where one is needed."));
    // Years past either end of the range must raise an error; the wording is left open.
    EXPECT_NE(errorOf(QStringLiteral("dateserial(10000,1,1)")), QStringLiteral("(no error)"));
    EXPECT_NE(errorOf(QStringLiteral("dateserial(-5,1,1)")), QStringLiteral("(no error)"));
}

// The fraction is not rounded up to the next minute: 0.5833 of a day is 50397 seconds, which is
// 13:59:57. In -1.25 the whole part gives 29 December 1899 and the fraction, taken without its
// sign, 06:00. Text may hold a date or a serial.
TEST_F(JetFunctionsTest, DatePartsReadTheCalendarDay)
{
    runCases({
        {"year(38418.5833)", n(2005)},
        {"month(38418.5833)", n(3)},
        {"day(38418.5833)", n(7)},
        {"hour(38418.5833)", n(13)},
        {"minute(38418.5833)", n(59)},
        {"second(38418.5833)", n(57)},
        {"year(Null)", null},
        {"day(-1.25)", n(29)},
        {"hour(-1.25)", n(6)},
        {"weekday(45611)", n(6)}, // Friday
        {"weekday(45612)", n(7)},
        {"weekday(45613)", n(1)}, // Sunday
        {"year('2005-03-07')", n(2005)},
        {"month('3/7/2005')", n(3)},
        {"day('38418')", n(7)},
    });
    EXPECT_EQ(errorOf(QStringLiteral("year('hello')")),
              QStringLiteral("A value in the query is not a number or date where one is needed."));
    EXPECT_NE(errorOf(QStringLiteral("year(1e9)")), QStringLiteral("(no error)"));
}

// Without arguments date() and time() give Jet serials as reals. With arguments the same names
// must still reach SQLite's versions, which return text, so the two are told apart by argument
// count.
TEST_F(JetFunctionsTest, NowDateAndTimeReadTheClock)
{
    runCases({
        {"now()", r(45611 + 14.5 / 24)},
        {"date()", r(45611)},
        {"time()", r(14.5 / 24)},
        {"typeof(date())", t("real")},
    });
    // The built-in forms with arguments stay SQLite's own.
    EXPECT_EQ(select(QStringLiteral("date('2024-01-02')")), QVariant(QStringLiteral("2024-01-02")));
    EXPECT_EQ(select(QStringLiteral("typeof(date('now'))")), QVariant(QStringLiteral("text")));
    EXPECT_EQ(select(QStringLiteral("time('12:34:56')")), QVariant(QStringLiteral("12:34:56")));

    // Moves the clock on by 90 seconds to 14:31:30, showing that now() reads it on each call and
    // not once per connection.
    Clock::advance(90);
    expectValue(select(QStringLiteral("now()")), r(45611 + (14.5 * 3600 + 90) / 86400));
}

// Overflow carries upward: 25 hours is one day and one hour, and 90 minutes 30 seconds is 5430
// seconds. Minus 30 minutes has to mean 23:30 on 29 December 1899. A plain -0.0208 would not do,
// because its whole part is 0 and it would read as 00:30 on the 30th.
TEST_F(JetFunctionsTest, TimeSerialRollsOverAndMayBeNegative)
{
    runCases({
        {"timeserial(14,30,0)", r(14.5 / 24)},
        {"timeserial(25,0,0)", r(1 + 1.0 / 24)},
        {"timeserial(0,90,30)", r((90 * 60 + 30) / 86400.0)},
        {"day(timeserial(0,-30,0))", n(29)}, // 1899-12-29 23:30
        {"hour(timeserial(0,-30,0))", n(23)},
        {"timeserial(1,null,0)", null},
    });
}

// Month steps keep the day where they can and otherwise fall back to the month's last day: 31
// January plus one month is 29 February 2024, and 30 November plus a quarter is 28 February 2025.
// Fractional counts round half to even, so 1.5 and 2.5 both add two days. Below day zero plain
// addition fails: 0.25 less two days is 28 December at 06:00, written -2.25 and not -1.75.
TEST_F(JetFunctionsTest, DateAddKeepsTimeAndClampsMonthEnds)
{
    runCases({
        {"dateadd('d',-30,date())", r(45581)},
        {"dateadd('D',1,45611.25)", r(45612.25)},
        {"dateadd('y',1,45611)", r(45612)},
        {"dateadd('ww',1,45611)", r(45618)},
        {"dateadd('m',1,dateserial(2024,1,31))", r(45351)}, // 29 February 2024
        {"dateadd('m',-1,dateserial(2024,3,31))", r(45351)},
        {"dateadd('yyyy',1,dateserial(2024,2,29))", r(45716)},
        {"dateadd('q',1,dateserial(2024,11,30))", r(45716)},
        {"dateadd('h',12,45611.5)", r(45612)},
        {"dateadd('n',90,45611)", r(45611.0625)},
        {"dateadd('s',-1,45611)", r(45610 + 86399 / 86400.0)},
        {"dateadd('d',1.5,45611)", r(45613)},
        {"dateadd('d',2.5,45611)", r(45613)},
        // Across the base date the moment moves, not the digits: 12-29 06:00 + 1 day.
        {"hour(dateadd('d',1,-1.25))", n(6)},
        {"day(dateadd('d',1,-1.25))", n(30)},
        {"dateadd('d',-2,0.25)", r(-2.25)},
        {"dateadd('d',null,45611)", null},
        {"dateadd('d',1,null)", null},
    });
    // An unknown interval is an error even though the other arguments are good, whereas a Null
    // count or date gives Null.
    EXPECT_EQ(
        errorOf(QStringLiteral("dateadd('x',1,45611)")),
        QStringLiteral("A value given to a function of the query is outside what it accepts."));
    // Nine thousand years after 2024 lies beyond the last date that can be represented.
    EXPECT_NE(errorOf(QStringLiteral("dateadd('yyyy',9000,45611)")), QStringLiteral("(no error)"));
}

// What counts is the boundaries crossed, not the time elapsed: 31 December to 1 January is one
// year, and 23:45 to 00:14 is one hour. Swapped dates give a negative count. 'w' counts whole
// weeks from the first date, so 13 days make 1, while 'ww' counts the Sundays passed.
TEST_F(JetFunctionsTest, DateDiffCountsCalendarBoundaries)
{
    runCases({
        {"datediff('yyyy',32000,date())", n(37)},
        {"datediff('yyyy',dateserial(2024,12,31),dateserial(2025,1,1))", n(1)},
        {"datediff('q',dateserial(2024,3,31),dateserial(2024,4,1))", n(1)},
        {"datediff('m',dateserial(2024,1,31),dateserial(2024,2,1))", n(1)},
        {"datediff('m',dateserial(2024,3,1),dateserial(2023,12,31))", n(-3)},
        {"datediff('d',45600,45611.9)", n(11)},
        {"datediff('d',-1.25,0.5)", n(1)}, // date parts by trunc: 12-29 to 12-30
        {"datediff('w',45611,45624)", n(1)},
        {"datediff('ww',45611,45613)", n(1)}, // Friday to Sunday crosses one Sunday
        {"datediff('ww',45613,45619)", n(0)}, // Sunday to Saturday crosses none
        {"datediff('h',45611.99,45612.01)", n(1)},
        {"datediff('n',45611,45611.5)", n(720)},
        {"datediff('s',45611,45611.001)", n(86)},
        {"datediff('yyyy',null,date())", null},
    });
    EXPECT_EQ(
        errorOf(QStringLiteral("datediff('x',1,2)")),
        QStringLiteral("A value given to a function of the query is outside what it accepts."));
}

// The Member Age expression: whole years, less one while the birthday is still to come.
TEST_F(JetFunctionsTest, MemberAgeExpression)
{
    // Both mmdd texts have four digits, so comparing them as text orders them by calendar day. For
    // a birth on 2000-11-16 the year difference is 24, and '1115' < '1116' takes one off, giving
    // 23. A Null birth date makes datediff Null, and with it the whole result. The single
    // parameter ?1 is used in both places.
    const QString age = QStringLiteral(
        "datediff('yyyy',?1,date())-iif(format(date(),'mmdd')<format(?1,'mmdd'),1,0)");
    const struct
    {
        QVariant dob;
        QVariant age;
    } cases[] = {
        {32000.0, n(37)}, // 1987-08-11
        {36846.0, n(23)}, // 2000-11-16: birthday tomorrow
        {36845.0, n(24)}, // 2000-11-15: birthday today
        {QVariant(), null},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dob.toString().toStdString());
        expectValue(select(age, {c.dob}), c.age);
    }
}

// SQLite's own format() is printf, which takes the pattern first; here the value comes first. A
// missing or Null pattern gives the plain number text, but a Null value gives Null.
TEST_F(JetFunctionsTest, FormatOverridesPrintf)
{
    runCases({
        {"format(45000,'mmdd')", t("0315")},
        {"format(Null,'mmdd')", null},
        {"format(38418.5833,'mmm dd - ')", t("Mar 07 - ")},
        {"format(date(),\"mmdd\")", t("1115")},
        {"format(45611.5)", t("45611.5")},
        {"format(1234.5,'Standard')", t("1,234.50")},
        {"format('2005-03-07','yyyymmdd')", t("20050307")},
        {"format(12,null)", t("12")},
    });
}

TEST_F(JetFunctionsTest, FormatGivesNamedFormatsTextPatternsAndNegativesThatRoundToZero)
{
    // The SQL function takes no locale argument, so the one these expected texts rely on is set
    // beforehand.
    useLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct UserFormatCase
    {
        QVariant value;
        const char* pattern;
        const char* expected;
    };
    const char* money = "$#,##0.00;($#,##0.00)";
    const UserFormatCase cases[] = {
        {1234.5, "General Number", "1234.5"},
        {-0.25, "general number", "-0.25"},
        {1234.5, "Scientific", "1.23E+03"},
        {-0.000123, "Scientific", "-1.23E-04"},
        {9.999, "Scientific", "1.00E+01"},
        {0, "Scientific", "0.00E+00"},
        {0.75, "Medium Time", "06:00 PM"},
        {45611.25, "medium time", "06:00 AM"},
        {0, "Yes/No", "No"},
        {-1, "Yes/No", "Yes"},
        {0, "True/False", "False"},
        {-1, "True/False", "True"},
        {0, "On/Off", "Off"},
        {-1, "On/Off", "On"},
        {QStringLiteral("abc"), "@@@@@", "  abc"},
        {QStringLiteral("abc"), "!@@@@@", "abc  "},
        {QStringLiteral("abc"), "&&&&&", "abc"},
        {QStringLiteral("abc"), ">", "ABC"},
        {QStringLiteral("AbC"), "<", "abc"},
        {QStringLiteral("abcdef"), "@@@", "abcdef"},
        {QStringLiteral("5551234"), "@@@-@@@@", "555-1234"},
        {42, "(@@@)", "( 42)"},
        {-0.001, "Currency", "$0.00"},
        {-0.001, money, "$0.00"},
        {-0.004, "0.00;(0.00);\"nil\"", "nil"},
        {-0.005, money, "($0.01)"},
    };
    for (const UserFormatCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 in '%2'")
                         .arg(c.value.toString(), QString::fromUtf8(c.pattern))
                         .toStdString());
        // Value and pattern are bound as parameters, so quotes inside a pattern such as "nil" need
        // no SQL escaping and the value keeps its type.
        EXPECT_EQ(select(QStringLiteral("format(?, ?)"), {c.value, QString::fromUtf8(c.pattern)})
                      .toString()
                      .toStdString(),
                  c.expected);
    }
}

// Numbers join in their CStr form, so 45000.0 adds "45000" where SQLite's own conversion would
// give "45000.0". Null counts as empty text beside a value that is not Null, so 'Bob',' ',Null
// leaves "Bob " with its space. With no arguments the result is Null.
TEST_F(JetFunctionsTest, JetCatJoinsTextFormsAndNullOnlyWhenAllNull)
{
    runCases({
        {"jetcat(Null,Null)", null},
        {"jetcat('x',Null)", t("x")},
        {"jetcat(1.5,'x')", t("1.5x")},
        {"jetcat(45000.0,'')", t("45000")},
        {"jetcat(1+2,3)", t("33")},
        {"jetcat('S1','.',1)", t("S1.1")},
        {"jetcat(0.1+0.2)", t("0.3")},
        {"jetcat(1e-5)", t("1E-05")},
        {"jetcat(1e20)", t("1E+20")},
        {"jetcat(-0.0)", t("0")},
        {"jetcat(x'41', 'b')", t("Ab")},
        {"jetcat('Bob',' ',Null)", t("Bob ")},
        {"jetcat()", null},
    });
}

// Operator 24 of the query panel: a date-time field compared with today by its date part.
TEST_F(JetFunctionsTest, DatePartComparedWithToday)
{
    // Rebuilding the date from year, month and day drops the time, so 45611.42 equals date().
    // 45610.9 stays on the day before, because the fraction is cut and not rounded. The Null test
    // comes first so that an empty field answers 0 and not Null.
    const QString op =
        QStringLiteral("iif(?1 is null, 0, dateserial(year(?1), month(?1), day(?1)) = date())");
    expectValue(select(op, {QVariant()}), n(0));
    expectValue(select(op, {45611.42}), n(1));
    expectValue(select(op, {45610.9}), n(0));
}

// Case changes cover accented letters, which SQLite's built-in lower() and upper() leave alone,
// and len counts characters, not UTF-8 bytes. Positions in mid start at 1: starting past the end
// gives empty text, starting at 0 is an error. A Null text gives Null, but a Null count raises an
// error.
TEST_F(JetFunctionsTest, TextFunctions)
{
    runCases({
        {"lcase('ÉMILE Roux')", t("émile roux")},
        {"ucase('émile')", t("ÉMILE")},
        {"lcase(Null)", null},
        {"lcase(45000.0)", t("45000")},
        {"jetleft('structure 1.2/3',10)", t("structure ")},
        {"jetleft('ab',5)", t("ab")},
        {"jetleft(Null,2)", null},
        {"jetright('abcdef',2)", t("ef")},
        {"jetright(12345,2)", t("45")},
        {"mid('abcdef',2,3)", t("bcd")},
        {"mid('abcdef',3)", t("cdef")},
        {"mid('abc',10)", t("")},
        {"mid(Null,1)", null},
        {"len('Émile')", n(5)},
        {"len(Null)", null},
        {"len(45000.0)", n(5)},
    });
    EXPECT_EQ(
        errorOf(QStringLiteral("jetleft('ab',-1)")),
        QStringLiteral("A value given to a function of the query is outside what it accepts."));
    EXPECT_EQ(
        errorOf(QStringLiteral("mid('abc',0)")),
        QStringLiteral("A value given to a function of the query is outside what it accepts."));
    EXPECT_EQ(errorOf(QStringLiteral("jetleft('ab',Null)")),
              QStringLiteral("A function of the query was given no value where it needs one."));
}

// SQLite's built-in LIKE ignores case only for ASCII letters, so 'Émile' like 'é%' needs the
// replacement. The pattern must cover the whole text, which is why '%b' does not match 'abc'. The
// backslashes are doubled for C++; SQL sees a single one.
TEST_F(JetFunctionsTest, LikeFoldsCaseAcrossUnicode)
{
    runCases({
        {"'Émile' like 'é%'", n(1)},
        {"'Lee' like 'le%'", n(1)},
        {"'Lee' like 'le*'", n(0)}, // * is a literal character
        {"'abc' like 'a_c'", n(1)},
        {"'abbbc' like 'a%c'", n(1)},
        {"'abc' like '%b'", n(0)},
        {"'a_c' like 'a\\_c' escape '\\'", n(1)},
        {"'abc' like 'a\\_c' escape '\\'", n(0)},
        {"'abc' not like '%B%'", n(0)},
        {"Null like 'a'", null},
        {"'' like '%'", n(1)},
    });
    // The escape must be a single character; two raise an error.
    EXPECT_NE(errorOf(QStringLiteral("'x' like 'x' escape 'ab'")), QStringLiteral("(no error)"));
}

// In group 2 the last row holds Null, so last(v) is Null while count(v) skips it and gives 2;
// jetcat then yields "c||2". Group 1 starts with Null, which first() keeps, and group_concat
// leaves it out, so only "c" remains.
TEST_F(JetFunctionsTest, FirstAndLastKeepTheRowsFedToTheGroup)
{
    db().execNative(QStringLiteral("create table t (g integer, v text)"));
    db().execNative(
        QStringLiteral("insert into t values (1,null),(1,'b'),(2,'c'),(2,'d'),(2,null)"));
    runCases({
        {"first(v) from t where g=1", null}, // the first row's Null is kept
        {"last(v) from t where g=1", t("b")},
        {"jetcat(first(v),'|',last(v),'|',count(v)) from t where g=2", t("c||2")},
        {"first(v) from t where 0", null},
        {"group_concat(f, ',') from (select first(v) as f from t group by g order by g)", t("c")},
    });
}

// A parameter set to Null differs from one never set: the first reads as Null, the second raises
// an error naming it.
TEST_F(JetFunctionsTest, JetParamReadsTheConnectionsParameters)
{
    const QString missing =
        QStringLiteral("The query needs a value for its parameter thedate; none was given.");
    // Checked before anything is set, so the error comes from a connection without parameters.
    EXPECT_EQ(errorOf(QStringLiteral("jetparam('thedate')")), missing);

    // Stored as TheDate but asked for as thedate, so names match whatever their case. The QDate
    // arrives in SQL as its serial 45611, and the Currency below as the real 12.5.
    db().setParameter(QStringLiteral("TheDate"), QDate(2024, 11, 15));
    db().setParameter(QStringLiteral("amount"), QVariant::fromValue(Currency::fromRaw(125000)));
    db().setParameter(QStringLiteral("member"), QStringLiteral("S.1"));
    db().setParameter(QStringLiteral("nothing"), QVariant());
    // The view stores the call and not a value: it sees the parameters present when it is queried.
    db().execNative(QStringLiteral("create view v as select jetparam('thedate') as d"));
    runCases({
        {"jetparam('thedate')", r(45611)},
        {"jetparam('amount')", r(12.5)},
        {"jetparam('member')", t("S.1")},
        {"jetparam('nothing')", null},
        {"d from v", r(45611)},
    });
    EXPECT_EQ(errorOf(QStringLiteral("jetparam('other')")),
              "The query needs a value for its parameter other; none was given.");
    // After clearing, the existing view fails with the same message as a direct call, which shows
    // that nothing was kept from its earlier run.
    db().clearParameters();
    EXPECT_EQ(errorOf(QStringLiteral("d from v")), missing);
}

// SQLite accepts only deterministic functions in an index expression. The two ok indexes show that
// year and lcase are registered as such, while a value taken from the clock or the parameters
// would leave stale entries in an index.
TEST_F(JetFunctionsTest, ClockAndParameterFunctionsAreNotDeterministic)
{
    db().execNative(QStringLiteral("create table t (a real, b text)"));
    db().execNative(QStringLiteral("create index ok1 on t (year(a))"));
    db().execNative(QStringLiteral("create index ok2 on t (lcase(b))"));
    for (const char* expr : {"now()", "date()", "jetparam('x')"}) {
        SCOPED_TRACE(expr);
        // The table is empty, so no row is evaluated and the refusal comes from the index
        // definition itself, not from the missing parameter x. As each attempt fails, the name bad
        // can be used again.
        EXPECT_THROW(
            db().execNative(
                QStringLiteral("create index bad on t (a + %1)").arg(QString::fromUtf8(expr))),
            DbError);
    }
}

} // namespace
