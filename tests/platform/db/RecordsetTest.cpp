// Recordsets read into memory: navigation, the names of result fields, and typed reads of
// values.
#include "platform/db/Currency.h"
#include "tests/platform/db/RecordsetFixture.h"

using Db::CursorMode;
using Db::Recordset;

// Checks how a recordset behaves once its rows are in memory: moving through them, finding a field
// by name or number, and turning stored values into text, numbers, dates and money. The tests here
// use native SQL through open(), and column() or the typed readers show the result. Lookups that
// fit no field, or more than one, raise the text held in itemNotFound(). The second fixture class
// brings tables with clashing column names, on which the lookup rules are tried.
class RecordsetTest : public RecordsetFixture
{
protected:
    void SetUp() override
    {
        RecordsetFixture::SetUp();
        // The values are picked for the conversions: a balance a hair under 60, one small enough
        // for exponent form, a date with a time of day, and Nulls in Surname, DOB and photo. The
        // number 'a102' is in lower case on purpose, for a lookup that ignores case.
        script(R"(
            CREATE TABLE members (id INTEGER PRIMARY KEY AUTOINCREMENT, k TEXT COLLATE NOCASE,
                [Given Names] TEXT COLLATE NOCASE, Surname TEXT COLLATE NOCASE,
                [Membership Number] TEXT COLLATE NOCASE, DOB REAL, balance REAL, photo BLOB);
            INSERT INTO members (k, [Given Names], Surname, [Membership Number], DOB, balance)
                VALUES ('S.1', 'ann', 'Lee', 'A100', 32000, 59.99999999997),
                       ('S.2', 'Bob', NULL, 'A101', 36846.75, 0.00001),
                       ('S.3', 'Émile', 'Roux', 'a102', NULL, 45000.0);
        )");
    }
};

TEST_F(RecordsetTest, EmptySetIsAtBothEndsAndAllowsMoveFirst)
{
    auto rs = open(QStringLiteral("select * from members where k = 'none'"));
    EXPECT_TRUE(rs->eof());
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(rs->recordCount(), 0);
    // On an empty set moveFirst() and moveLast() do nothing and raise nothing, while moveNext()
    // and reading a value raise an error. A loop that starts with moveFirst() therefore needs no
    // check for an empty set.
    rs->moveFirst();
    rs->moveLast();
    EXPECT_TRUE(rs->eof() && rs->bof());
    EXPECT_FALSE(raised([&] { rs->moveNext(); }).isEmpty());
    EXPECT_FALSE(raised([&] { rs->value(0); }).isEmpty());
    EXPECT_EQ(rs->fieldCount(), 8); // the fields are known without a row
}

TEST_F(RecordsetTest, NavigatesBothWaysAndReportsPositions)
{
    auto rs = open(QStringLiteral("select k from members order by k"));
    ASSERT_EQ(rs->recordCount(), 3);
    EXPECT_FALSE(rs->bof());
    // Positions count from 1. Past the last row the position is 0, so it cannot be used there as a
    // row number.
    EXPECT_EQ(rs->absolutePosition(), 1);
    rs->moveLast();
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("S.3"));
    EXPECT_EQ(rs->absolutePosition(), 3);
    // One step past the last row is allowed and sets eof(); a second step raises an error.
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(rs->absolutePosition(), 0);
    EXPECT_FALSE(raised([&] { rs->moveNext(); }).isEmpty());
    // From the end, movePrevious() returns to the last row; in the same way moveNext() leads from
    // before the first row to S.1. Neither end loses its place next to the rows.
    rs->movePrevious();
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("S.3"));
    rs->moveFirst();
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
    rs->moveNext();
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("S.1"));
}

TEST_F(RecordsetTest, NoStatementStaysOpenSoTheTableCanChangeWhileReading)
{
    auto rs = open(QStringLiteral("select k from members order by k"));
    // The set is open but none of its rows has been read by the test yet. S.2 still shows up below
    // although it is deleted here, because the rows were taken into memory when the set was
    // opened.
    EXPECT_EQ(db().execNative(QStringLiteral("UPDATE members SET Surname = 'X'")), 3);
    EXPECT_EQ(db().execNative(QStringLiteral("DELETE FROM members WHERE k = 'S.2'")), 1);
    EXPECT_EQ(column(*rs, QStringLiteral("k")),
              QStringList({QStringLiteral("S.1"), QStringLiteral("S.2"), QStringLiteral("S.3")}));
}

TEST_F(RecordsetTest, FieldsKnowTheirOrigin)
{
    // The alias m is the qualifier, while originTable gives the real table behind it. An
    // expression such as balance * 2 has a name but no origin, which is how the two kinds can be
    // told apart.
    auto rs = open(QStringLiteral("select m.k, m.balance * 2 as twice from members m"));
    ASSERT_EQ(rs->fieldCount(), 2);
    EXPECT_EQ(rs->field(0).name, QStringLiteral("k"));
    EXPECT_EQ(rs->field(0).qualifier, QStringLiteral("m"));
    EXPECT_EQ(rs->field(0).originTable, QStringLiteral("members"));
    EXPECT_EQ(rs->field(0).originColumn, QStringLiteral("k"));
    EXPECT_EQ(rs->field(0).declType, QStringLiteral("TEXT"));
    EXPECT_EQ(rs->field(1).name, QStringLiteral("twice"));
    EXPECT_TRUE(rs->field(1).originTable.isEmpty());
    // With two fields the valid numbers are 0 and 1; one past the end and a negative number give
    // the same error as an unknown name.
    EXPECT_EQ(raised([&] { rs->field(2); }), itemNotFound());
    EXPECT_EQ(raised([&] { rs->value(-1); }), itemNotFound());
}

TEST_F(RecordsetTest, ReadsValuesThroughTheConversionRules)
{
    auto rs = open(QStringLiteral("select * from members order by k"));
    // S.1: a whole-number REAL reads as "32000", a money residue rounds half-even to 60.
    EXPECT_EQ(rs->text(QStringLiteral("DOB")), QStringLiteral("32000"));
    // A raw Currency counts ten-thousandths: 59.99999999997 * 10000 is 599999.9999997, which
    // rounds to 600000, or 60.
    EXPECT_EQ(rs->currencyValue(QStringLiteral("balance")), Db::Currency::fromRaw(600000));
    EXPECT_EQ(rs->dateValue(QStringLiteral("dob")), QDateTime(QDate(1987, 8, 11), QTime(0, 0)));
    EXPECT_EQ(rs->longValue(QStringLiteral("dob")), 32000);
    // The id is 1, and a number other than zero reads as true.
    EXPECT_TRUE(rs->boolValue(QStringLiteral("id")));
    EXPECT_EQ(rs->value(QStringLiteral("GIVEN NAMES")).toString(), QStringLiteral("ann"));
    rs->moveNext();
    // S.2: Null surname; a tiny Double in exponent form; a time of day in the serial.
    EXPECT_TRUE(rs->isNull(QStringLiteral("surname")));
    // text() insists on a value and raises on Null. textOr() takes the fallback it is given, while
    // boolValue() and doubleValue() read Null as false and 0.
    EXPECT_EQ(raised([&] { rs->text(QStringLiteral("Surname")); }),
              QStringLiteral("The field Surname is empty here, where a text is needed."));
    EXPECT_EQ(rs->textOr(QStringLiteral("Surname"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_FALSE(rs->boolValue(QStringLiteral("surname")));
    EXPECT_EQ(rs->doubleValue(QStringLiteral("surname")), 0.0);
    EXPECT_EQ(rs->text(QStringLiteral("balance")), QStringLiteral("1E-05"));
    EXPECT_EQ(rs->text(QStringLiteral("dob")), QStringLiteral("36846.75"));
    // The fraction is the part of the day: 0.75 * 24 hours is 18:00.
    EXPECT_EQ(rs->dateValue(QStringLiteral("dob")), QDateTime(QDate(2000, 11, 16), QTime(18, 0)));
    // The serial is rounded, not cut off: 36846.75 gives 36847, which is the day after the one
    // dateValue() reports.
    EXPECT_EQ(rs->longValue(QStringLiteral("dob")), 36847);
    // A Null gives an invalid date and no error, so a caller has to test isValid().
    EXPECT_FALSE(rs->dateValue(QStringLiteral("photo")).isValid());
    rs->moveNext();
    // S.3: 45000.0 is "45000" (CStr), text that is not a number cannot be read as one.
    EXPECT_EQ(rs->text(QStringLiteral("balance")), QStringLiteral("45000"));
    // Null reads as 0 in doubleValue(), but the text "Roux" raises an error and is not taken as 0.
    EXPECT_EQ(raised([&] { rs->doubleValue(QStringLiteral("Surname")); }),
              QStringLiteral("The field Surname does not hold a number here."));
    EXPECT_EQ(raised([&] { rs->value(QStringLiteral("nosuch")); }), itemNotFound());
}

TEST_F(RecordsetTest, LongValueRoundsHalfToEven)
{
    // A half goes to the even neighbour: 2.5 to 2, 3.5 to 4 and -2.5 to -2. Text that holds a
    // number, like '7', is converted first.
    auto rs = open(QStringLiteral("select 2.5 as a, 3.5 as b, -2.5 as c, '7' as d, 'x' as e"));
    EXPECT_EQ(rs->longValue(QStringLiteral("a")), 2);
    EXPECT_EQ(rs->longValue(QStringLiteral("b")), 4);
    EXPECT_EQ(rs->longValue(QStringLiteral("c")), -2);
    EXPECT_EQ(rs->longValue(QStringLiteral("d")), 7);
    EXPECT_EQ(raised([&] { rs->longValue(QStringLiteral("e")); }),
              QStringLiteral("The field e does not hold a number here."));
    EXPECT_EQ(rs->text(QStringLiteral("c")), QStringLiteral("-2.5"));
}

TEST_F(RecordsetTest, EmptyTextIsNotNull)
{
    // The Surname of S.2 is Null in the starting data, so isNull() turning false below comes from
    // this write.
    db().execNative(QStringLiteral("UPDATE members SET Surname = ? WHERE k = 'S.2'"),
                    {QStringLiteral("")});
    auto rs = open(QStringLiteral("select Surname from members where k = 'S.2'"));
    EXPECT_FALSE(rs->isNull(QStringLiteral("Surname")));
    // Qt treats a null QString and an empty one as equal, so this line cannot tell them apart; the
    // isNull() check above does that.
    EXPECT_EQ(rs->text(QStringLiteral("Surname")), QString());
}

TEST_F(RecordsetTest, ParametersAreBound)
{
    // The stored number is 'a102'. It matches the bound "A102" because the column is declared
    // COLLATE NOCASE, which holds for bound values too.
    auto rs = open(QStringLiteral("select k from members where [Membership Number] = ?"),
                   CursorMode::ReadOnly, {QStringLiteral("A102")});
    EXPECT_EQ(column(*rs, QStringLiteral("k")), QStringList{QStringLiteral("S.3")});
}

TEST_F(RecordsetTest, FailureHookCountsTheQuery)
{
    // The 1 means the next statement fails, and opening a recordset counts as one. The failure is
    // used up by it, so the same query works afterwards.
    db().failStatement(1);
    EXPECT_EQ(raised([&] { open(QStringLiteral("select k from members")); }),
              QStringLiteral("Injected failure"));
    EXPECT_EQ(open(QStringLiteral("select k from members"))->recordCount(), 3);
}

// --- The names of result columns ----------------------------------------------------------------

class RecordsetNamingTest : public RecordsetFixture
{
protected:
    void SetUp() override
    {
        RecordsetFixture::SetUp();
        // k occurs in all the base tables and name in several, so joins of them give the clashes
        // the tests need. D.2 is stamped deleted to be filtered out, and the view has a column
        // whose own name contains a dot.
        script(R"(
            CREATE TABLE sizegroups (k TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE);
            CREATE TABLE sizes (k TEXT COLLATE NOCASE, groupk TEXT COLLATE NOCASE,
                size TEXT COLLATE NOCASE, listorder INTEGER);
            CREATE TABLE [item types] (k TEXT COLLATE NOCASE, Description TEXT COLLATE NOCASE,
                [default sell] REAL, sizegroup TEXT COLLATE NOCASE);
            INSERT INTO sizegroups VALUES ('SG.1', 'Uniforms');
            INSERT INTO sizes VALUES ('SZ.1', 'SG.1', 'Small', 1);
            INSERT INTO [item types] VALUES ('T.1', 'Gi', 45.5, 'SG.1');

            CREATE TABLE tagdays (k TEXT COLLATE NOCASE, [when] REAL, name TEXT COLLATE NOCASE,
                type TEXT COLLATE NOCASE, deleted REAL);
            CREATE TABLE tagtypes (k TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,
                color INTEGER);
            INSERT INTO tagdays VALUES ('D.1', 45651, 'Xmas', 'T.1', NULL),
                                       ('D.2', 45652, 'Gone', 'T.1', 45600);
            INSERT INTO tagtypes VALUES ('T.1', 'Holiday', 255);

            CREATE TABLE orderitems (k TEXT COLLATE NOCASE, studentk TEXT COLLATE NOCASE,
                amount REAL);
            INSERT INTO orderitems VALUES ('OI.1', 'S.1', 20), ('OI.2', 'S.2', 30);
            CREATE VIEW ordersowingmoney AS
                SELECT k AS "Order Items.k", studentk, amount * 1 AS owing FROM orderitems;
        )");
    }
};

struct NamingCase
{
    // Passed to the recordset as it stands, with or without a qualifier.
    const char* lookup;
    const char* expected; // nullptr: the lookup finds no single field
};

TEST_F(RecordsetNamingTest, QualifiedDuplicatesOfThreeTables)
{
    // Three of the seven fields are called k. Each is reached through its alias in either case,
    // the bare k is refused as unclear, and a qualifier that is not in the query finds nothing.
    auto rs = open(QStringLiteral(
        "select s.[listorder], sg.k, [Description], i.k, s.[size], s.k, i.[default sell] "
        "from [sizegroups] sg, [sizes] s, [item types] i "
        "where s.groupk = sg.k and i.sizegroup = sg.k"));
    const NamingCase cases[] = {
        {"sg.k", "SG.1"},        {"i.k", "T.1"},     {"s.k", "SZ.1"},
        {"S.K", "SZ.1"},         {"k", nullptr},     {"description", "Gi"},
        {"i.description", "Gi"}, {"listorder", "1"}, {"default sell", "45.5"},
        {"x.k", nullptr},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.lookup);
        const QString name = QString::fromUtf8(c.lookup);
        if (c.expected) {
            EXPECT_EQ(rs->text(name), QString::fromUtf8(c.expected));
        } else {
            EXPECT_EQ(raised([&] { rs->value(name); }), itemNotFound());
            // fieldIndex() reports the same failure as -1 instead of raising, so a caller can ask
            // whether a field is there.
            EXPECT_EQ(rs->fieldIndex(name), -1);
        }
    }
}

TEST_F(RecordsetNamingTest, StarExpandsOverEverySourceAndRepeatsOfOneSourceTakeTheFirst)
{
    auto rs = open(QStringLiteral("select *, t.name, color from tagdays d, tagtypes t "
                                  "where d.[type] = t.k and d.deleted is null"));
    ASSERT_EQ(rs->recordCount(), 1);
    ASSERT_EQ(rs->fieldCount(), 10); // 5 + 3 from the star, then two more
    const NamingCase cases[] = {
        {"d.k", "D.1"},  {"when", "45651"},     {"d.name", "Xmas"},
        {"type", "T.1"}, {"t.name", "Holiday"}, {"color", "255"},
        {"t.k", "T.1"},  {"name", nullptr},     {"k", nullptr},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.lookup);
        const QString name = QString::fromUtf8(c.lookup);
        if (c.expected)
            EXPECT_EQ(rs->text(name), QString::fromUtf8(c.expected));
        else
            EXPECT_EQ(raised([&] { rs->value(name); }), itemNotFound());
    }
    EXPECT_EQ(rs->field(5).qualifier, QStringLiteral("t"));
    // The star gives five fields of d (0 to 4) and then k, name and color of t (5 to 7). The color
    // named again after it is field 9, and the lookup takes the earlier one.
    EXPECT_EQ(rs->fieldIndex(QStringLiteral("color")), 7);
}

TEST_F(RecordsetNamingTest, DottedViewColumnIsFoundWithAndWithoutTheViewName)
{
    // The first column is called "Order Items.k" as a whole. The part before its dot is not a
    // table, so the lookup has to try the full name as well as a qualifier followed by a name.
    auto rs = open(QStringLiteral("select * from ordersowingmoney where [studentk] = 'S.1'"));
    EXPECT_EQ(rs->text(QStringLiteral("ordersowingmoney.Order Items.k")), QStringLiteral("OI.1"));
    EXPECT_EQ(rs->text(QStringLiteral("Order Items.k")), QStringLiteral("OI.1"));
    EXPECT_EQ(rs->text(QStringLiteral("ORDERSOWINGMONEY.owing")), QStringLiteral("20"));
    EXPECT_EQ(rs->field(0).qualifier, QStringLiteral("ordersowingmoney"));
}

TEST_F(RecordsetNamingTest, SubqueryAndCompoundSelectsStillNameTheirColumns)
{
    // Here q names a subquery and not a table, and it still serves as the qualifier.
    auto sub = open(QStringLiteral("select q.k, q.n from (select k, 1 as n from sizes) q"));
    EXPECT_EQ(sub->text(QStringLiteral("q.k")), QStringLiteral("SZ.1"));
    EXPECT_EQ(sub->text(QStringLiteral("n")), QStringLiteral("1"));
    // A compound select has no single table behind its column; the name comes from the first
    // select.
    auto both = open(QStringLiteral("select k from sizes union all select k from sizegroups"));
    EXPECT_EQ(column(*both, QStringLiteral("k")),
              QStringList({QStringLiteral("SZ.1"), QStringLiteral("SG.1")}));
}
