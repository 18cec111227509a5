// Recordsets opened on Jet text: the rewriter's shape names the fields (Expr1000, SumOfx,
// qualifiers as written) and carries the hidden rowids of an updatable join.
#include "platform/db/Connection.h"
#include "tests/platform/db/RecordsetFixture.h"

using Db::CursorMode;

// Checks recordsets opened from Jet SQL, where field names, lookups and writes must still fit the
// query as it was written. A test sends its query through jet(), which goes by way of the
// connection, and then reads the rows by name or position, sometimes after a filter. SetUp fills
// the tables for each test, so a test may write to them without disturbing another. Writes are
// confirmed with scalar(), which asks the database itself and not the rows the recordset holds.
class RecordsetJetTest : public RecordsetFixture
{
protected:
    void SetUp() override
    {
        RecordsetFixture::SetUp();
        // The dates are day serials placed around the limits in the queries. In [grading calendar]
        // two rows fall in 2005 and one in 2004, so grouping by year gives two rows. In [contract
        // schedule] two charges are open, one day apart, and one is already charged.
        script(R"(
            CREATE TABLE [grading calendar] (k TEXT COLLATE NOCASE, [date and time] REAL,
                Description TEXT COLLATE NOCASE);
            INSERT INTO [grading calendar] VALUES ('G.1', 38418.5833, 'Spring'),
                ('G.2', 38500, 'Winter'), ('G.3', 38000, 'Summer');

            CREATE TABLE tagdays (k TEXT COLLATE NOCASE, [when] REAL, name TEXT COLLATE NOCASE,
                type TEXT COLLATE NOCASE, deleted REAL);
            CREATE TABLE tagtypes (k TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,
                color INTEGER);
            INSERT INTO tagdays VALUES ('D.1', 45651, 'Xmas', 'T.1', NULL),
                                       ('D.2', 45500, 'Early', 'T.1', NULL);
            INSERT INTO tagtypes VALUES ('T.1', 'Holiday', 255);

            CREATE TABLE contract (k TEXT COLLATE NOCASE, billtok TEXT COLLATE NOCASE);
            CREATE TABLE [contract schedule] (contractk TEXT COLLATE NOCASE, ChargeOn REAL,
                Charged REAL, amount REAL);
            INSERT INTO contract VALUES ('C.1', 'S.1'), ('C.2', 'S.2');
            INSERT INTO [contract schedule] VALUES ('C.1', 45611, NULL, 10),
                ('C.2', 45612, NULL, 20), ('C.2', 45500, 45500, 40);
        )");
    }

    // The fixture's open() builds a Recordset on native SQL; this goes through openRecordset()
    // instead, so that Jet functions such as dateserial() and Now() can be used in the text.
    std::unique_ptr<Db::Recordset> jet(const QString& sql, CursorMode mode = CursorMode::ReadOnly)
    {
        return db().openRecordset(sql, {}, mode);
    }
};

TEST_F(RecordsetJetTest, UnnamedExpressionIsExpr1000AndTheFilterCanUseIt)
{
    auto rs = jet(QStringLiteral(
        "select year([date and time]), year([date and time]) from [grading calendar] "
        "where year([date and time]) > 1810 GROUP BY Year([date and time]) "
        "order by year([date and time]) desc"));
    ASSERT_EQ(rs->fieldCount(), 2);
    EXPECT_EQ(rs->field(0).name, QStringLiteral("Expr1000"));
    EXPECT_EQ(rs->field(1).name, QStringLiteral("Expr1001"));
    EXPECT_EQ(rs->recordCount(), 2);
    // The filter is built from the generated name, so that name has to work in an expression as
    // well as in a lookup. Of the years 2005 and 2004 only 2005 passes.
    rs->setFilter(rs->field(0).name + QStringLiteral(" > 2004"));
    rs->moveLast();
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->text(QStringLiteral("expr1000")), QStringLiteral("2005"));
    rs->setFilter(QString());
    EXPECT_EQ(rs->recordCount(), 2);
}

TEST_F(RecordsetJetTest, AggregatesAndAliasesKeepJetSqlNames)
{
    auto rs = jet(QStringLiteral("select Sum([amount]), count(amount) as oldorderspaid "
                                 "from [contract schedule]"));
    // The sum covers charged and open rows alike: 10 + 20 + 40 = 70.
    EXPECT_EQ(rs->field(0).name, QStringLiteral("SumOfamount"));
    EXPECT_EQ(rs->text(QStringLiteral("Sumofamount")), QStringLiteral("70"));
    EXPECT_EQ(rs->text(QStringLiteral("OldOrdersPaid")), QStringLiteral("3"));
}

TEST_F(RecordsetJetTest, StarAndRepeatedColumnsThroughTheRewriter)
{
    // dateserial carries months over, so month 12+1 of 2024 is January 2025. The window runs from
    // 20 November 2024 up to 10 January 2025, serials 45616 to 45667: D.1 at 45651 is inside it
    // and D.2 at 45500 is not.
    auto rs = jet(
        QStringLiteral("select *,t.name,color from tagdays d, tagtypes t where d.[type] = t.k and "
                       "d.[when]<dateserial(2024,12+1,10) and d.deleted is null and "
                       "d.[when]>=dateserial(2024,12-1,20)"));
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->text(QStringLiteral("d.k")), QStringLiteral("D.1"));
    EXPECT_EQ(rs->text(QStringLiteral("when")), QStringLiteral("45651"));
    EXPECT_EQ(rs->text(QStringLiteral("d.name")), QStringLiteral("Xmas"));
    EXPECT_EQ(rs->text(QStringLiteral("type")), QStringLiteral("T.1"));
    EXPECT_EQ(rs->text(QStringLiteral("t.name")), QStringLiteral("Holiday"));
    EXPECT_EQ(rs->text(QStringLiteral("color")), QStringLiteral("255"));
    // Both tables have a name, so the bare word is refused. The color column is in the result
    // twice too, but both come from tagtypes, so it is found.
    EXPECT_EQ(raised([&] { rs->value(QStringLiteral("name")); }), itemNotFound());
}

TEST_F(RecordsetJetTest, UpdatableJoinMarksChargedThroughTheScheduleRowid)
{
    auto rs = jet(
        QStringLiteral("SELECT cs.*, c.billtok FROM [contract schedule] AS cs INNER JOIN contract "
                       "AS c ON cs.contractk = c.k WHERE (((cs.ChargeOn)<Now()) AND "
                       "((cs.Charged) Is Null))"),
        CursorMode::Immediate);
    ASSERT_EQ(rs->recordCount(), 1); // the charge dated today is due
    // Four fields come from cs.* and one from c; the rowids carried for writing are not counted.
    EXPECT_EQ(rs->fieldCount(), 5);
    EXPECT_EQ(rs->field(4).qualifier, QStringLiteral("c"));
    EXPECT_EQ(raised([&] { rs->setValue(QStringLiteral("billtok"), QStringLiteral("S.9")); }),
              QStringLiteral("Field 'billtok' cannot be updated."));
    rs->setValue(QStringLiteral("cs.Charged"), 45611.6);
    rs->update();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from [contract schedule] "
                                    "where Charged = 45611.6 and amount = 10")),
              QVariant(qlonglong(1)));
    // The charge at 45612 is still open, so the write reached one row only.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from [contract schedule] "
                                    "where Charged is null")),
              QVariant(qlonglong(1)));
}

TEST_F(RecordsetJetTest, GroupedSetIsNotWritable)
{
    // contractk is a plain column, yet a grouped row can stand for several stored ones: the 60 of
    // C.2 is 20 + 40. No single row could take the write.
    auto rs = jet(QStringLiteral("select contractk, sum(amount) as total from [contract schedule] "
                                 "group by contractk"),
                  CursorMode::Immediate);
    EXPECT_EQ(raised([&] { rs->setValue(QStringLiteral("contractk"), QStringLiteral("x")); }),
              QStringLiteral("Field 'contractk' cannot be updated."));
}
