// Formulas and templates nested as deeply as the readers take, and one level more: the deepest
// one is read and worked out on a thread with a small stack, the next is refused with a message
// that says what is nested too deeply.
#include "platform/report/Expression.h"
#include "platform/report/ReportError.h"
#include "platform/report/TemplateReader.h"
#include "tests/support/SmallStack.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The least a formula needs to be evaluated: one row, one page, null for a field and no added
// functions. The formulas below use constants alone, so their results depend on nothing from here.
class NoFieldsScope : public Report::Scope
{
public:
    QVariant field(const Report::FieldRef&) const override { return {}; }
    void forEachRowInScope(const std::function<void()>& each) const override { each(); }
    int pageNumber() const override { return 1; }
    int pageCount() const override { return 1; }
    // No function is supplied, so IsNull in the calls case has to be known to the expression code
    // itself.
    const Report::Function* function(const QString&) const override { return nullptr; }
};

QString repeated(const char* piece, int times)
{
    return QString::fromLatin1(piece).repeated(times);
}

// One way of nesting. text(levels) builds a formula exactly that deep, with the innermost operand
// counting as a level, which is why the builders repeat their piece n - 1 times.
struct NestedFormula
{
    const char* name;
    std::function<QString(int levels)> text;
    const char* value; // at the limit
};

} // namespace

TEST(ReaderNesting, FormulasAtTheLimitAreWorkedOutAndOneLevelMoreIsRefused)
{
    const NestedFormula cases[] = {
        {"parentheses", [](int n) { return repeated("(", n - 1) + "1" + repeated(")", n - 1); },
         "1"},
        {"negations", [](int n) { return repeated("-", n - 1) + "1"; }, "-1"},
        {"a chain of additions", [](int n) { return "1" + repeated("+1", n - 1); }, "100"},
        {"calls", [](int n) { return repeated("IsNull(", n - 1) + "1" + repeated(")", n - 1); },
         "False"},
        {"Not", [](int n) { return repeated("Not ", n - 1) + "True"; }, "False"},
    };
    // The values depend on the limit: 99 minus signs or Nots leave -1 and False, and 1 plus 99
    // ones is 100. At 101 the signs would cancel out and the sum would be 101.
    ASSERT_EQ(Report::MaxFormulaNesting, 100) << "the values above are for this limit";
    const NoFieldsScope scope;
    for (const NestedFormula& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        // Both parsing and evaluation run on the small stack, since either could recurse once per
        // level. The result is read only after the call returns.
        testsupport::runOnSmallStack([&] {
            shown = Report::displayText(
                Report::Expression::parse(c.text(Report::MaxFormulaNesting)).evaluate(scope));
        });
        EXPECT_EQ(shown.toStdString(), c.value);
        try {
            // Parsing alone must refuse the formula. The catch below relies on runOnSmallStack
            // passing the error on to its caller.
            testsupport::runOnSmallStack(
                [&] { Report::Expression::parse(c.text(Report::MaxFormulaNesting + 1)); });
            ADD_FAILURE() << "one level more was read";
        } catch (const talvora::Error& e) {
            EXPECT_EQ(e.code(), Report::ExpressionSyntax);
            EXPECT_TRUE(e.message().contains("nested too deeply")) << e.message().toStdString();
            // At 101 levels the calls formula is 100 * 7 + 1 + 100 = 801 characters, so it cannot
            // be quoted whole within this bound.
            EXPECT_LT(e.message().size(), 400) << "a long formula is cut short in the message";
        }
    }
}

TEST(ReaderNesting, ThousandsOfParenthesesEndInTheMessageNotACrash)
{
    try {
        // Far beyond the limit, so the parser has to stop while it is still descending, before the
        // small stack runs out.
        testsupport::runOnSmallStack(
            [] { Report::Expression::parse(repeated("(", 4000) + "1" + repeated(")", 4000)); });
        ADD_FAILURE() << "the formula was read";
    } catch (const talvora::Error& e) {
        EXPECT_TRUE(e.message().contains("nested too deeply")) << e.message().toStdString();
    }
}

TEST(ReaderNesting, SubreportsAtTheLimitAreReadAndOneLevelMoreIsRefusedNamingTheFile)
{
    // Puts each sub-report in the detail band of the one around it. The outermost report is not
    // counted in levels.
    const auto nested = [](int levels) {
        return QByteArray("<report format=\"talvora-report\"><table name=\"t\"/>"
                          "<detail height=\"5\">") +
               QByteArray("<subreport><table name=\"t\"/><detail height=\"5\">").repeated(levels) +
               QByteArray("</detail></subreport>").repeated(levels) +
               QByteArray("</detail></report>");
    };
    const int limit = Report::TemplateReader::MaxSubreportNesting;
    int depth = 0;
    testsupport::runOnSmallStack([&] {
        const Report::Template read =
            Report::TemplateReader::readBytes(nested(limit), QStringLiteral("deep.rpt"));
        // Follows the single sub-report of each part downwards, adding one per step, so depth
        // leaves out the root and must equal the limit. The template is also destroyed inside the
        // lambda, on the same small stack.
        for (const Report::ReportPart* part = read.root.get(); part;) {
            const Report::ReportPart* below = nullptr;
            for (const auto& element :
                 part->detail ? part->detail->elements : std::vector<Report::Element>{})
                if (element.subreport)
                    below = element.subreport.get();
            part = below;
            if (part)
                ++depth;
        }
    });
    EXPECT_EQ(depth, limit);
    try {
        testsupport::runOnSmallStack([&] {
            // The bytes come from memory; the file name is passed along just so the message can
            // name it.
            Report::TemplateReader::readBytes(nested(limit + 1), QStringLiteral("deep.rpt"));
        });
        ADD_FAILURE() << "one level more was read";
    } catch (const talvora::Error& e) {
        EXPECT_EQ(e.code(), Report::TemplateFault);
        EXPECT_TRUE(e.message().contains("deep.rpt")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("subreports are nested too deeply"))
            << e.message().toStdString();
    }
}
