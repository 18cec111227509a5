// Formulas of report templates: the Null rules of "&" and arithmetic, IIf, Format of date
// serials and money, comparisons, page numbers, today, registered functions, and the faults
// that a formula's reader and its evaluation report.
#include "platform/report/Expression.h"

#include "platform/base/Clock.h"
#include "platform/db/Currency.h"
#include "platform/report/Extensions.h"
#include "platform/report/ReportError.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

namespace {

// One row of fields; totals run over the rows in `scopeRows`.
class RowScope : public Report::Scope
{
public:
    QHash<QString, QVariant> fields; // "table.column", lower case
    QList<QHash<QString, QVariant>> scopeRows;
    Report::Extensions extensions;
    int page = 3, pages = 7;

    QVariant field(const Report::FieldRef& ref) const override
    {
        // The lookup lowers the name, so a key inserted with capitals would never be found. An
        // unknown field gives an invalid QVariant, which formulas treat as Null.
        return fields.value((ref.table + u'.' + ref.column).toLower());
    }
    void forEachRowInScope(const std::function<void()>& each) const override
    {
        // The interface is const, but a total has to see each row as the current one, so the
        // fields are swapped in place. This is allowed as long as the scope object itself is not
        // declared const, as in the fixture below.
        auto* self = const_cast<RowScope*>(this);
        const auto current = fields;
        for (const auto& row : scopeRows) {
            self->fields = row;
            each();
        }
        // Puts the row back, so that a formula mixing a total with a plain field still reads the
        // current row for the latter.
        self->fields = current;
    }
    int pageNumber() const override { return page; }
    int pageCount() const override { return pages; }
    const Report::Function* function(const QString& name) const override
    {
        return extensions.function(name);
    }
};

struct Case
{
    const char* formula;
    const char* shows; // the value's display text
    bool null = false; // the value is Null
};

// The array is taken by reference so that N is deduced and the table can grow without a count
// beside it.
template <std::size_t N> void expectValues(const RowScope& scope, const Case (&cases)[N])
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const QVariant value =
            Report::Expression::parse(QString::fromUtf8(c.formula)).evaluate(scope);
        // Null arrives in two forms, an invalid QVariant and a typed one without a value, and both
        // have to count. The display text alone would not tell Null from an empty text.
        EXPECT_EQ(!value.isValid() || value.isNull(), c.null);
        EXPECT_EQ(Report::displayText(value).toStdString(), c.shows);
    }
}

class ExpressionValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes today at 15 December 2026, which the cases with Today expect both as text and as
        // the serial 46371. The clock is shared by the whole process, so TearDown has to release
        // it.
        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
        scope.fields.insert(QStringLiteral("m.name"), QStringLiteral("Lee"));
        scope.fields.insert(QStringLiteral("m.empty"), QVariant());
        scope.fields.insert(QStringLiteral("m.joined"), 45611.0); // 2024-11-15 as a date serial
        scope.fields.insert(QStringLiteral("m.fee"), 1234.5);
        scope.fields.insert(QStringLiteral("m.given names"), QStringLiteral("Ana"));
        scope.fields.insert(QStringLiteral("m.owed"),
                            QVariant::fromValue(Db::Currency::fromDouble(12.34)));
        // Registered with a capital and called as twice(...) in the table, which shows that the
        // lookup ignores case.
        scope.extensions.addFunction(QStringLiteral("Twice"), [](const QVariantList& args) {
            return QVariant(args.value(0).toString().repeated(2));
        });
    }
    void TearDown() override { Clock::clearFixed(); }

    RowScope scope;
};

TEST_F(ExpressionValues, ATableOfFormulasShowsTheirValues)
{
    // Some values are worth tracing: m.fee * 2 - 9 / 3 is 2469 - 3 = 2466; "10" > "9" is false as
    // text because "1" sorts before "9"; and the fraction in 45611.5 is half a day, so its time is
    // 12:00.
    const Case cases[] = {
        // "&" skips Null; only Null & Null is Null.
        {"\"Mr \" & m.name", "Mr Lee"},
        {"m.empty & \"a\"", "a"},
        {"\"a\" & m.empty & \"b\"", "ab"},
        {"m.empty & m.empty", "", true},
        {"IsNull(m.empty & Null)", "True"},
        {"1 & 2", "12"},
        {"1 + 2 & 3", "33"}, // arithmetic binds tighter than "&"
        // Arithmetic and comparisons with Null give Null.
        {"m.empty + 1", "", true},
        {"m.empty = 1", "", true},
        {"-m.fee", "-1234.5"},
        {"m.fee * 2 - 9 / 3", "2466"},
        {"\"ab\" + \"cd\"", "abcd"},
        // IIf: Null counts as false.
        {"IIf(1 > 2, \"yes\", \"no\")", "no"},
        {"IIf(m.empty, \"yes\", \"no\")", "no"},
        {"IIf(m.name = \"LEE\", \"same\", \"other\")", "same"}, // text without regard to case
        {"IIf(10 > 9, \"n\", \"t\")", "n"},                     // numbers by value
        {"IIf(\"10\" > \"9\", \"n\", \"t\")", "t"},             // text as text
        {"IIf(Not (1 = 1) Or (2 <> 2), 1, 0)", "0"},
        {"IIf(1 <= 1 And 2 >= 3, 1, 0)", "0"},
        // Format: a date serial, money, the built-in names, pictures.
        {"Format(m.joined, \"yyyy-mm-dd\")", "2024-11-15"},
        {"Format(m.joined, \"Short Date\")", "11/15/2024"},
        {"Format(45611.5, \"hh:nn\")", "12:00"},
        {"Format(m.fee, \"Currency\")", "$1,234.50"},
        {"Format(m.owed, \"Currency\")", "$12.34"},
        {"Format(m.fee, \"0.000\")", "1234.500"},
        {"Format(m.empty, \"Currency\")", "", true},
        {"Format(m.fee)", "1234.5"},
        // The page, the clock, bracketed names, registered functions (any case).
        {"\"Page \" & PageNumber & \" of \" & PageCount()", "Page 3 of 7"},
        {"Format(Today, \"yyyy-mm-dd\")", "2026-12-15"},
        {"Today = 46371", "True"},
        {"[m].[given names]", "Ana"},
        {"twice(\"ab\")", "abab"},
    };
    expectValues(scope, cases);
}

TEST_F(ExpressionValues, TotalsRunOverTheRowsInScopeAndSkipNull)
{
    // The four rows hold the fees 10, Null, 32.5 and -2.5. They have no m.empty field, so a total
    // over that field finds nothing but Null.
    for (const QVariant& fee : {QVariant(10.0), QVariant(), QVariant(32.5), QVariant(-2.5)})
        scope.scopeRows.push_back(
            {{QStringLiteral("m.fee"), fee}, {QStringLiteral("m.name"), QStringLiteral("b")}});
    // The names are now b, b, A and B: two classes without regard to case, three if case counted.
    scope.scopeRows[2].insert(QStringLiteral("m.name"), QStringLiteral("A"));
    scope.scopeRows[3].insert(QStringLiteral("m.name"), QStringLiteral("B"));
    // Sum is 10 + 32.5 - 2.5 = 40, and the average divides by the 3 values present, not by the 4
    // rows. In the IIf total the Null fee compares to Null and adds 0, leaving 2. Multiplying by 0
    // turns -2.5 into negative zero, which must not count as a second value.
    const Case cases[] = {
        {"Sum(m.fee)", "40"},
        {"Count()", "4"},
        {"Count(m.fee)", "3"},
        {"Avg(m.fee)", "13.3333333333333"},
        {"Min(m.fee) & \"/\" & Max(m.fee)", "-2.5/32.5"},
        {"Min(m.name)", "A"},
        {"Sum(IIf(m.fee > 0, 1, 0))", "2"},
        {"Sum(m.empty)", "", true},
        {"DistinctCount(m.fee)", "3"},
        {"DistinctCount(m.name)", "2"}, // as = compares text: b and B are one
        {"DistinctCount(m.fee * 0)", "1"},
        {"DistinctCount(m.empty)", "0"},
        {"m.name", "Lee"}, // the current row is back after a total
    };
    expectValues(scope, cases);
}

// DistinctCount over values of every kind, in every order of the rows: one answer, the number
// of classes that = makes of them (values it joins directly or through others count once).
TEST_F(ExpressionValues, DistinctCountCountsAsEqualsComparesInEveryOrderOfTheRows)
{
    // The same day as the serial 45572 used in the cases; its display text is asked for here so
    // that the case follows the format in use.
    const QDate day(2024, 10, 7);
    const QString dayShown = Report::displayText(day);
    const struct
    {
        const char* what;
        QVariantList values;
        // Equality does not carry over by itself: "9" and "09" differ as texts, yet each equals
        // the number 9. With the number present all three are one class, without it they are two,
        // so a count that compares each value with just one earlier value could depend on the
        // order of the rows.
        int distinct;
    } cases[] = {
        {"a number and its text", {9.0, QStringLiteral("9")}, 1},
        {"two texts of one number", {QStringLiteral("9"), QStringLiteral("09")}, 2},
        {"texts of one number joined by the number",
         {QStringLiteral("9"), QStringLiteral("09"), 9.0, QStringLiteral("a"), QStringLiteral("A")},
         2},
        {"numbers of other kinds", {9, 9.0, qint64(9), QStringLiteral("9.0"), 10}, 2},
        {"text without regard to case",
         {QStringLiteral("Lee"), QStringLiteral("LEE"), QVariant()},
         1},
        {"a date, its serial, and the texts of both",
         {QVariant(day), 45572.0, QStringLiteral("45572"), dayShown, QStringLiteral("x")},
         2},
        {"a number and a text that shows it, another text of its value",
         {QStringLiteral("1e1"), 10.0, QStringLiteral("10"), QStringLiteral("ten")},
         2},
        {"names that read as no finite number",
         {QStringLiteral("Nan"), QStringLiteral("Inf"), 5.0},
         3},
        {"Null alone", {QVariant(), QVariant()}, 0},
    };
    // Replaces the rows of the shared scope on each call, so one order leaves nothing behind for
    // the next.
    const auto distinct = [this](const QVariantList& values) {
        scope.scopeRows.clear();
        for (const QVariant& v : values)
            scope.scopeRows.push_back({{QStringLiteral("m.v"), v}});
        return Report::Expression::parse(QStringLiteral("DistinctCount(m.v)")).evaluate(scope);
    };
    // Asks the formula language itself, so the expected classes follow its own = and not a second
    // version written here. A comparison with Null gives Null, which toBool() turns into false, so
    // Null joins no class.
    const auto equal = [this](const QVariant& a, const QVariant& b) {
        scope.fields.insert(QStringLiteral("m.a"), a);
        scope.fields.insert(QStringLiteral("m.b"), b);
        return Report::Expression::parse(QStringLiteral("m.a = m.b")).evaluate(scope).toBool();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The classes = makes, found pair by pair.
        const qsizetype n = c.values.size();
        // At first each value is a class of its own, labelled by its index.
        QList<qsizetype> classOf(n);
        for (qsizetype i = 0; i < n; ++i)
            classOf[i] = i;
        // When two values are equal, the whole class of j takes the label of i, which also merges
        // values joined through others. For "9", "09" and 9.0 the labels go from 0, 1, 2 to 0, 1,
        // 0 and then to 1, 1, 1. The labels are copied first, since std::replace takes them by
        // reference and would otherwise change them while it runs.
        for (qsizetype i = 0; i < n; ++i)
            for (qsizetype j = 0; j < n; ++j)
                if (const qsizetype from = classOf[j], to = classOf[i];
                    from != to && equal(c.values[i], c.values[j]))
                    std::replace(classOf.begin(), classOf.end(), from, to);
        // Null values keep labels of their own but are left out, as DistinctCount skips them.
        QSet<qsizetype> classes;
        for (qsizetype i = 0; i < n; ++i)
            if (!c.values[i].isNull())
                classes.insert(classOf[i]);
        // Checks the number written in the table against =, so a wrong expectation is not mistaken
        // for a fault of DistinctCount.
        EXPECT_EQ(int(classes.size()), c.distinct) << "the case's count is what = says";

        // Indexes are permuted, not values, because QVariant has no usable order. Starting from
        // the sorted sequence makes next_permutation visit every order; the largest cases have
        // five values, so 120 orders.
        std::vector<qsizetype> order(std::size_t(n), 0);
        std::iota(order.begin(), order.end(), 0);
        QSet<int> answers;
        do {
            QVariantList rows;
            for (const qsizetype i : order)
                rows << c.values[i];
            const QVariant counted = distinct(rows);
            answers.insert(counted.toInt());
            EXPECT_EQ(counted.toInt(), c.distinct)
                << Report::displayText(rows.value(0)).toStdString();
        } while (std::next_permutation(order.begin(), order.end()));
        EXPECT_EQ(answers.size(), 1);
    }
}

TEST_F(ExpressionValues, FaultsSayWhereAndCarryTheirNumbers)
{
    const struct
    {
        const char* formula;
        const char* says;
    } syntax[] = {
        {"1 +", "ends too early"},
        {"\"open", "no closing quote"},
        {"IIf(1, 2)", "IIf takes 3 values"},
        {"Format()", "Format takes a value and a pattern"},
        {"Surname", "neither a known name nor a table.column"},
        {"m.name m.name", "is not expected here"},
        {"(1 + 2", "\")\" is missing"},
        {"m.name # 2", "is not allowed"},
        {"Sum()", "Sum takes one value"},
    };
    for (const auto& c : syntax) {
        SCOPED_TRACE(c.formula);
        try {
            // The result is dropped: these faults must show up while reading the formula, before
            // any row exists.
            Report::Expression::parse(QString::fromUtf8(c.formula));
            ADD_FAILURE() << "read without complaint";
        } catch (const talvora::Error& e) {
            EXPECT_EQ(e.code(), Report::ExpressionSyntax);
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says)))
                << e.message().toStdString();
            // The whole formula is part of the message, since a report holds many and the fault
            // alone would not say which one is meant.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.formula)));
        }
    }
    // These formulas are well formed and fail only when worked out. An unknown function belongs
    // here because functions are looked up in the scope, which parsing does not have.
    const struct
    {
        const char* formula;
        int code;
    } running[] = {{"Nobody(1)", Report::UnknownFunction},
                   {"m.name * 2", Report::ExpressionFault},
                   {"1 / 0", Report::ExpressionFault}};
    for (const auto& c : running) {
        SCOPED_TRACE(c.formula);
        // Outside the try, so a formula refused already at this point fails the test and does not
        // pass as a fault of evaluation.
        const auto e = Report::Expression::parse(QString::fromUtf8(c.formula));
        try {
            e.evaluate(scope);
            ADD_FAILURE() << "worked out without complaint";
        } catch (const talvora::Error& error) {
            EXPECT_EQ(error.code(), c.code);
        }
    }
}

TEST(Expression, NamesTheFieldsItReadsAndWhetherItNeedsThePageCount)
{
    const auto e =
        Report::Expression::parse(QStringLiteral("IIf(a.x > 1, [b].[y z], PageNumber) & Sum(a.x)"));
    const auto fields = e.fields();
    // The fields come in the order of the formula and repeats are kept: a.x, b.y z, and a.x again
    // from inside Sum.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[1].table, QStringLiteral("b"));
    EXPECT_EQ(fields[1].column, QStringLiteral("y z"));
    // The formula uses PageNumber, which is known while a page is being filled; only the total
    // number of pages makes this true.
    EXPECT_FALSE(e.usesPageCount());
    EXPECT_TRUE(Report::Expression::parse(QStringLiteral("1 & PageCount")).usesPageCount());
}

} // namespace
