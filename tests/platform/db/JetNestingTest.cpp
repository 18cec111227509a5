// Statements nested as deeply as the rewriter takes, and one level more: the deepest is
// rewritten on a thread with a small stack, the next is refused with a message. (The database
// itself refuses subqueries and calls nested less deeply, with its own message.)
#include "platform/db/DbError.h"
#include "platform/db/JetRewriter.h"
#include "platform/db/JetSyntaxTree.h"
#include "tests/support/SmallStack.h"

#include <functional>
#include <gtest/gtest.h>

TEST(JetNesting, StatementsAtTheLimitAreRewrittenAndOneLevelMoreIsRefused)
{
    const struct
    {
        const char* name;
        std::function<QString(int levels)> sql;
    } cases[] = {
        {"parentheses around a value",
         [](int n) {
             return QStringLiteral("select ") + QStringLiteral("(").repeated(n) + "7" +
                    QStringLiteral(")").repeated(n) + " as v";
         }},
        {"nested function calls",
         [](int n) {
             return QStringLiteral("select ") + QStringLiteral("abs(").repeated(n) + "-7" +
                    QStringLiteral(")").repeated(n) + " as v";
         }},
        {"subqueries",
         [](int n) {
             return QStringLiteral("select ") + QStringLiteral("(select ").repeated(n) + "7" +
                    QStringLiteral(")").repeated(n) + " as v";
         }},
    };
    const int limit = Db::Jet::MaxParenthesesNesting;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Db::JetRewriter::clearCache();
        QString rewritten;
        testsupport::runOnSmallStack(
            [&] { rewritten = Db::JetRewriter::rewrite(c.sql(limit))->sql; });
        EXPECT_EQ(rewritten.count(QLatin1Char('(')), limit) << rewritten.left(80).toStdString();
        try {
            testsupport::runOnSmallStack([&] { Db::JetRewriter::rewrite(c.sql(limit + 1)); });
            ADD_FAILURE() << "one level more was rewritten";
        } catch (const Db::DbError& e) {
            EXPECT_TRUE(e.message().contains("nested too deeply")) << e.message().toStdString();
        }
    }
    // Twenty thousand levels end in the same message.
    EXPECT_THROW(
        testsupport::runOnSmallStack([&] { Db::JetRewriter::rewrite(cases[0].sql(20000)); }),
        Db::DbError);
}
