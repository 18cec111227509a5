// Commands over saved parameter queries: typed values reach jetparam() while the statement
// runs and are gone afterwards, whatever happened; named queries check their parameters.
#include "platform/db/Command.h"

#include "platform/db/DbError.h"
#include "platform/db/NamedQueries.h"
#include "platform/db/Recordset.h"
#include "tests/support/TalvoraTest.h"

#include <QDate>

namespace {

// The echo view made in SetUp hands parameters back through jetparam(), with typeof() beside two
// of them, so a test sees both the value and the storage type that reached SQL. Tests pair this
// with mapIsEmpty() to show that nothing stays on the connection once a statement is over.
class CommandTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        // 45611 is 15 November 2024 as a day serial, so GR.1 and GR.2 share a date and only art
        // tells them apart.
        db().execScript(QStringLiteral(
            "CREATE TABLE gradings (k TEXT COLLATE NOCASE, [when] REAL, art TEXT COLLATE NOCASE);"
            "INSERT INTO gradings VALUES ('GR.1', 45611, 'A.1'), ('GR.2', 45611, 'A.2'), "
            "('GR.3', 45000, 'A.1');"
            "CREATE VIEW echo AS SELECT jetparam('thedate') AS d, typeof(jetparam('thedate')) AS "
            "td, jetparam('count') AS n, typeof(jetparam('count')) AS tn, jetparam('name') AS t, "
            "jetparam('flag') AS b;"));
    }

    void TearDown() override
    {
        // Queries are registered through static calls, not on a connection, so an entry could
        // outlive its test. This also runs after tests that never added the name.
        Db::NamedQueries::remove(QStringLiteral("Grading details"));
        TalvoraTest::TearDown();
    }

    bool mapIsEmpty()
    {
        // Holds each parameter name the tests use; a new one has to be added here, or its leftover
        // value goes unnoticed.
        for (const char* name : {"thedate", "count", "name", "flag", "theart"}) {
            if (db().parameter(QString::fromLatin1(name)).has_value())
                return false;
        }
        return true;
    }
};

TEST_F(CommandTest, ValuesKeepTheirTypesAndNamesIgnoreCase)
{
    Db::Command command(db(), QStringLiteral("select * from echo"));
    command.addParameter(QStringLiteral("TheDate"), QDate(2024, 11, 15))
        .addParameter(QStringLiteral("count"), 3)
        .addParameter(QStringLiteral("NAME"), QStringLiteral("O'Hara"))
        .addParameter(QStringLiteral("flag"), true)
        .addParameter(QStringLiteral("count"), 4); // the last value counts
    auto rs = command.open();
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(QStringLiteral("d")).toDouble(), 45611.0);
    EXPECT_EQ(rs->value(QStringLiteral("td")).toString(), QStringLiteral("real"));
    EXPECT_EQ(rs->value(QStringLiteral("n")).toLongLong(), 4);
    EXPECT_EQ(rs->value(QStringLiteral("tn")).toString(), QStringLiteral("integer"));
    EXPECT_EQ(rs->value(QStringLiteral("t")).toString(), QStringLiteral("O'Hara"));
    EXPECT_EQ(rs->value(QStringLiteral("b")).toLongLong(), 1);
    // The recordset is still open here, so the parameters have to be gone once open() returns, not
    // when the rows are released.
    EXPECT_TRUE(mapIsEmpty());
}

TEST_F(CommandTest, ParametersAreClearedWhenTheStatementFails)
{
    Db::Command broken(db(), QStringLiteral("select * from nosuchtable"));
    broken.addParameter(QStringLiteral("thedate"), QDate(2024, 11, 15));
    // The same command fails through open() and then execute(), so each has to clear the
    // parameters on its own way out.
    EXPECT_THROW(broken.open(), Db::DbError);
    EXPECT_TRUE(mapIsEmpty());
    EXPECT_THROW(broken.execute(), Db::DbError);
    EXPECT_TRUE(mapIsEmpty());
}

TEST_F(CommandTest, ExecuteRunsWithTheParameters)
{
    Db::Command command(db(), QStringLiteral("update gradings set art = jetparam('theart') where "
                                             "[when] = jetparam('thedate')"));
    command.addParameter(QStringLiteral("theart"), QStringLiteral("A.9"))
        .addParameter(QStringLiteral("thedate"), QDate(2024, 11, 15));
    // GR.1 and GR.2 carry the date; GR.3, at 45000, is left alone.
    EXPECT_EQ(command.execute(), 2);
    EXPECT_TRUE(mapIsEmpty());
    EXPECT_EQ(
        db().scalarNative(QStringLiteral("select count(*) from gradings where art='A.9'")).toInt(),
        2);
}

TEST_F(CommandTest, NamedQueryNeedsEveryDeclaredParameter)
{
    Db::NamedQueries::add(QStringLiteral("Grading details"),
                          QStringLiteral("SELECT k FROM gradings WHERE [when] = "
                                         "jetparam('thedate') AND art = jetparam('theart') "
                                         "ORDER BY k"),
                          {QStringLiteral("thedate"), QStringLiteral("theart")});

    Db::Command command = Db::Command::named(db(), QStringLiteral("grading DETAILS"));
    command.addParameter(QStringLiteral("thedate"), QDate(2024, 11, 15))
        .addParameter(QStringLiteral("theart"), QStringLiteral("a.1"));
    // GR.2 has the date but art A.2, and GR.3 has the art but another date, so one row is left.
    // The column's NOCASE lets 'a.1' match 'A.1'.
    auto rs = command.open();
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(0).toString(), QStringLiteral("GR.1"));

    // No row would ever call jetparam('theart') here, so only the declaration can catch it.
    db().execNative(QStringLiteral("DELETE FROM gradings"));
    Db::Command incomplete = Db::Command::named(db(), QStringLiteral("Grading details"));
    incomplete.addParameter(QStringLiteral("thedate"), QDate(2024, 11, 15));
    try {
        incomplete.open();
        ADD_FAILURE() << "ran without theart";
    } catch (const Db::DbError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("The query needs a value for its parameter theart; none was given."));
    }
    // The date was given before the call was refused, so it must not be left behind either.
    EXPECT_TRUE(mapIsEmpty());
    // An unknown name is refused when the command is made, before any open().
    EXPECT_THROW(Db::Command::named(db(), QStringLiteral("No such query")), Db::DbError);
}

} // namespace
