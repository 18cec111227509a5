// The recordsets' Filter/Find/Sort strings evaluated on values: the comparison rules and the
// grammar's errors, as a table.
#include "platform/db/FilterExpression.h"

#include "platform/db/DbError.h"

#include <gtest/gtest.h>

using Db::FilterExpression;

namespace {
// One row of the fields name, n, t, parentk, when.
const QStringList kFields = {QStringLiteral("name"), QStringLiteral("n"), QStringLiteral("t"),
                             QStringLiteral("parentk"), QStringLiteral("when")};

int ordinalOf(const QString& name)
{
    for (int i = 0; i < kFields.size(); ++i) {
        if (kFields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw Db::DbError(QStringLiteral("no field"), 0, name);
}

bool filterMatches(const QString& expression, const QVariantList& row)
{
    FilterExpression f = FilterExpression::parse(expression);
    f.resolve(ordinalOf);
    return f.matches(row);
}

struct FilterCase
{
    const char* expression;
    bool matches;
};
} // namespace

TEST(FilterExpressionTest, ComparisonRules)
{
    // name 'Ann', n 5, t '10' (text), parentk Null, when 2024-11-15 14:30.
    const QVariantList row = {QStringLiteral("Ann"), qlonglong(5), QStringLiteral("10"), QVariant(),
                              45611.6041666667};
    const FilterCase cases[] = {
        {"name='ann'", true}, // text without regard to case
        {"name<>'ANN'", false},
        {"name < 'bob'", true},
        {"n = 5", true},
        {"n = '5'", true}, // a number field against a numeric text: numeric
        {"n = '5.0'", true},
        {"n > 4.5", true},
        {"n >= 6", false},
        {"n = 'five'", false},
        {"t > 9", true},         // numeric text against a number: numeric, not '10' < '9'
        {"t > '9'", false},      // text against text stays text
        {"parentk = ''", false}, // Null matches only = NULL
        {"parentk <> 'x'", false},
        {"parentk = NULL", true},
        {"parentk <> NULL", false},
        {"name = NULL", false},
        {"name <> null", true},
        {"name LIKE 'a*'", true},
        {"name like '%NN'", true},
        {"name LIKE '*n*'", true},
        {"name LIKE 'an'", false},
        {"name LIKE 'ann'", true},
        {"  name='ann' and n=5  ", true}, // blanks around the text are ignored
        {"name='ann' AND n=6", false},
        {"n=6 or name='ann'", true},
        {"n=6 or n=7 and name='ann'", false},
        {"[when] >= #11/15/2024#", true},
        {"[when] < #11/15/2024 2:00 PM#", false},
        {"[when] > #2024-11-15 14:29#", true},
        {"name = 'O''Connor'", false},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(filterMatches(QString::fromUtf8(c.expression), row), c.matches);
    }
    const QVariantList quoted = {QStringLiteral("O'Connor"), 1, 1, 1, 1};
    EXPECT_TRUE(filterMatches(QStringLiteral("name = 'O''Connor'"), quoted));
}

TEST(FilterExpressionTest, MalformedExpressionsRaise)
{
    const char* bad[] = {
        "name LIKE 'a*b'", // wildcards only at the ends
        "name =",          "name 'x'",       "= 'x'",       "name = 'x' name = 'y'",
        "name = 'open",    "[name = 'x'",    "name > NULL", "when = #31/31/2024#",
        "name LIKE 5",     "name = 'x' and",
    };
    for (const char* expression : bad) {
        SCOPED_TRACE(expression);
        EXPECT_THROW(FilterExpression::parse(QString::fromUtf8(expression)), Db::DbError);
    }
    EXPECT_THROW(FilterExpression::parseCriterion(QStringLiteral("n = 1 and n = 2")), Db::DbError);
    FilterExpression unknown = FilterExpression::parse(QStringLiteral("nosuch = 1"));
    EXPECT_THROW(unknown.resolve(ordinalOf), Db::DbError);
}

TEST(FilterExpressionTest, SortKeys)
{
    const auto keys = Db::parseSortKeys(QStringLiteral(" [when] desc, name ASC , n"));
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[0].field, QStringLiteral("when"));
    EXPECT_TRUE(keys[0].descending);
    EXPECT_FALSE(keys[1].descending);
    EXPECT_EQ(keys[2].field, QStringLiteral("n"));
    EXPECT_TRUE(Db::parseSortKeys(QStringLiteral("  ")).isEmpty());
    EXPECT_THROW(Db::parseSortKeys(QStringLiteral("name desc n")), Db::DbError);

    // Null first, then numbers, then text without regard to case.
    EXPECT_LT(Db::compareSortValues(QVariant(), qlonglong(-5)), 0);
    EXPECT_LT(Db::compareSortValues(qlonglong(2), 10.5), 0);
    EXPECT_LT(Db::compareSortValues(99.0, QStringLiteral("a")), 0);
    EXPECT_EQ(Db::compareSortValues(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    EXPECT_LT(Db::compareSortValues(QStringLiteral("a"), QStringLiteral("B")), 0);
}
