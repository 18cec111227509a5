// Filter, Find, Sort, bookmarks, clones and requery on a recordset's cached rows.
#include "tests/platform/db/RecordsetFixture.h"

using Db::CursorMode;

// Opens small tables and checks how a set narrows, orders and searches the rows it has read,
// without asking the database again until requery(). Filter, sort and position belong to each set,
// while a clone shares the rows themselves. Expected rows are mostly compared by their k values,
// read in the set's current order with column().
class RecordsetFilterTest : public RecordsetFixture
{
protected:
    void SetUp() override
    {
        RecordsetFixture::SetUp();
        // The rows carry the edge cases: an empty parentk beside a NULL one, two gradings with the
        // same [when], and one with none.
        script(R"(
            CREATE TABLE points (k TEXT COLLATE NOCASE, SumOfpoints INTEGER);
            INSERT INTO points VALUES ('P.5', 5), ('P.10', 10), ('P.19', 19), ('P.20', 20);

            CREATE TABLE menu (k TEXT COLLATE NOCASE, parentk TEXT COLLATE NOCASE,
                name TEXT COLLATE NOCASE);
            INSERT INTO menu VALUES ('F.1', '', 'Members'), ('R.1', 'F.1', 'List'),
                                    ('F.2', '', 'Money'), ('R.2', NULL, 'Orphan');

            CREATE TABLE members (k TEXT COLLATE NOCASE, [Membership Number] TEXT COLLATE NOCASE);
            INSERT INTO members VALUES ('S.1', 'S.1'), ('S.2', 'S.2'), ('S.3', 'S.1');

            CREATE TABLE gradings (id INTEGER PRIMARY KEY, k TEXT COLLATE NOCASE, [when] REAL,
                grade TEXT COLLATE NOCASE);
            INSERT INTO gradings (k, [when], grade) VALUES ('G.1', 45000, 'white'),
                ('G.2', 45100, 'yellow'), ('G.3', 45000, 'orange'), ('G.4', NULL, 'none'),
                ('G.5', 45200, 'green');
        )");
    }
};

TEST_F(RecordsetFilterTest, FilterLeavesTheMatchingRowsAndCountsThem)
{
    auto rs = open(QStringLiteral("select * from points"));
    rs->moveLast();
    // 10 is included and 20 is not, which leaves P.10 and P.19 of the four rows.
    rs->setFilter(QStringLiteral("SumOfpoints>=10 and SumOfpoints <20"));
    EXPECT_EQ(rs->recordCount(), 2);
    // Setting a filter moves to the first visible row.
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("P.10"));
    EXPECT_EQ(column(*rs, QStringLiteral("k")),
              QStringList({QStringLiteral("P.10"), QStringLiteral("P.19")}));
    // Field names match in any case. With no row left the set is at both ends at once, and the
    // filter text is kept as given.
    rs->setFilter(QStringLiteral("sumofpoints > 100"));
    EXPECT_TRUE(rs->eof() && rs->bof());
    EXPECT_EQ(rs->filter(), QStringLiteral("sumofpoints > 100"));
    rs->setFilter(QString());
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_TRUE(rs->filter().isEmpty());
    rs->setFilter(QStringLiteral("k = 'P.5'"));
    // The text 0 removes a filter as an empty one does. The filter set just before leaves one row,
    // so a count of 4 shows that it went.
    rs->setFilter(QStringLiteral("0"));
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(raised([&] { rs->setFilter(QStringLiteral("nosuch = 1")); }), itemNotFound());
}

TEST_F(RecordsetFilterTest, CloneSharesRowsButHasItsOwnFilterAndPosition)
{
    auto menu = open(QStringLiteral("select * from menu"));
    menu->moveNext();
    auto top = menu->clone();
    top->setFilter(QStringLiteral("parentk=''"));
    // Only the '' rows: the Null parent does not match ''.
    EXPECT_EQ(column(*top, QStringLiteral("k")),
              QStringList({QStringLiteral("F.1"), QStringLiteral("F.2")}));
    // The clone's filter and moves leave the set it came from unfiltered and still on its second
    // row.
    EXPECT_EQ(menu->recordCount(), 4);
    EXPECT_TRUE(menu->filter().isEmpty());
    EXPECT_EQ(menu->text(QStringLiteral("k")), QStringLiteral("R.1"));
    // A clone of a clone starts unfiltered at the first row.
    auto again = top->clone();
    EXPECT_EQ(again->recordCount(), 4);
    EXPECT_EQ(again->text(QStringLiteral("k")), QStringLiteral("F.1"));
}

TEST_F(RecordsetFilterTest, FindSearchesForwardFromTheCurrentRow)
{
    auto rs = open(QStringLiteral("select * from members"));
    rs->moveFirst();
    EXPECT_FALSE(rs->find(QStringLiteral("[Membership Number] = 'S.9'")));
    // A search that finds nothing leaves the set at its end, so the next one has to start with
    // moveFirst().
    EXPECT_TRUE(rs->eof());
    rs->moveFirst();
    EXPECT_TRUE(rs->find(QStringLiteral("[Membership Number] = 'S.1'")));
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("S.1"));
    // The current row counts (skip 0): finding again stays put.
    EXPECT_TRUE(rs->find(QStringLiteral("[Membership Number] = 's.1'")));
    // The lower-case 's.1' matches 'S.1' as well.
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("S.1"));
    // Without this step the search would find S.1 again; from S.2 it goes on to S.3, whose
    // membership number is also S.1.
    rs->moveNext();
    EXPECT_TRUE(rs->find(QStringLiteral(" [membership number]='S.1' ")));
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("S.3"));
    rs->moveNext();
    EXPECT_FALSE(rs->find(QStringLiteral("k = 'S.1'"))); // at EOF: nothing ahead
    // Unlike a filter, a search takes a single comparison: joining two with "and" raises an error.
    EXPECT_FALSE(raised([&] { rs->find(QStringLiteral("k = 'S.1' and k = 'S.2'")); }).isEmpty());
}

TEST_F(RecordsetFilterTest, FindSeesOnlyTheFilteredRows)
{
    auto rs = open(QStringLiteral("select * from points"));
    rs->setFilter(QStringLiteral("SumOfpoints > 5"));
    EXPECT_FALSE(rs->find(QStringLiteral("k = 'P.5'")));
    rs->moveFirst();
    // The quoted '19' matches the integer 19. The position counts visible rows only: P.10 is 1 and
    // P.19 is 2.
    EXPECT_TRUE(rs->find(QStringLiteral("SumOfpoints = '19'")));
    EXPECT_EQ(rs->absolutePosition(), 2);
}

TEST_F(RecordsetFilterTest, SortIsStableAndEmptySortRestoresQueryOrder)
{
    auto rs = open(QStringLiteral("select k, [when] from gradings order by id"));
    // G.1 and G.3 share 45000 and keep their query order in both directions. The Null of G.4
    // counts as lowest: last here, first when ascending.
    rs->setSort(QStringLiteral("[when] desc"));
    EXPECT_EQ(column(*rs, QStringLiteral("k")),
              QStringList({QStringLiteral("G.5"), QStringLiteral("G.2"), QStringLiteral("G.1"),
                           QStringLiteral("G.3"), QStringLiteral("G.4")}));
    rs->setSort(QStringLiteral("when"));
    EXPECT_EQ(column(*rs, QStringLiteral("k")),
              QStringList({QStringLiteral("G.4"), QStringLiteral("G.1"), QStringLiteral("G.3"),
                           QStringLiteral("G.2"), QStringLiteral("G.5")}));
    EXPECT_EQ(rs->sort(), QStringLiteral("when"));
    // Here <> NULL keeps the rows that have a value, where the same comparison in SQL would match
    // none. The sort stays in force under the filter.
    rs->setFilter(QStringLiteral("[when] <> NULL"));
    EXPECT_EQ(column(*rs, QStringLiteral("k")),
              QStringList({QStringLiteral("G.1"), QStringLiteral("G.3"), QStringLiteral("G.2"),
                           QStringLiteral("G.5")}));
    // Only the order goes back to that of the query; the filter still hides G.4.
    rs->setSort(QString());
    EXPECT_EQ(column(*rs, QStringLiteral("k")),
              QStringList({QStringLiteral("G.1"), QStringLiteral("G.2"), QStringLiteral("G.3"),
                           QStringLiteral("G.5")}));
    EXPECT_EQ(raised([&] { rs->setSort(QStringLiteral("nosuch desc")); }), itemNotFound());
}

TEST_F(RecordsetFilterTest, BookmarksSurviveSortAndEdits)
{
    auto rs = open(QStringLiteral("select * from gradings"), CursorMode::Batch);
    rs->setSort(QStringLiteral("[when] desc"));
    ASSERT_TRUE(rs->find(QStringLiteral("k = 'G.3'")));
    const qint64 mark = rs->bookmark();
    rs->moveFirst();
    rs->setValue(QStringLiteral("when"), 44000.0); // G.5 moves to the end when sorted again
    rs->update();
    // Sorting moves to the first row: G.5 fell from 45200 to 44000, so G.2 with 45100 now leads.
    rs->setSort(QStringLiteral("[when] desc"));
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("G.2"));
    // A bookmark names the row, not its place: G.3 was fourth when marked and is third now.
    rs->setBookmark(mark);
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("G.3"));
    rs->setSort(QString());
    rs->setBookmark(mark);
    EXPECT_EQ(rs->text(QStringLiteral("grade")), QStringLiteral("orange"));
    // A bookmark of a row the filter hides cannot be reached.
    rs->setFilter(QStringLiteral("grade = 'white'"));
    EXPECT_FALSE(raised([&] { rs->setBookmark(mark); }).isEmpty());
}

TEST_F(RecordsetFilterTest, RequeryReadsAgainIntoTheSameObjectKeepingItsFilter)
{
    auto rs = open(QStringLiteral("select * from points order by SumOfpoints"));
    rs->setFilter(QStringLiteral("SumOfpoints >= 10"));
    rs->moveLast();
    // Cloned without the filter, so after the requery it shows the rows the filter hides in the
    // first set.
    auto view = rs->clone();
    db().execNative(QStringLiteral("INSERT INTO points VALUES ('P.15', 15), ('P.1', 1)"));
    db().execNative(QStringLiteral("DELETE FROM points WHERE k = 'P.20'"));
    EXPECT_EQ(rs->recordCount(), 3); // a snapshot until requeried
    rs->requery();
    // The requery moves from the last row to the first that passes the filter; P.1 and P.5 are
    // read but stay hidden.
    EXPECT_EQ(rs->text(QStringLiteral("k")), QStringLiteral("P.10"));
    EXPECT_EQ(
        column(*rs, QStringLiteral("k")),
        QStringList({QStringLiteral("P.10"), QStringLiteral("P.15"), QStringLiteral("P.19")}));
    // The four rows, plus P.15 and P.1, less P.20, make 5. The clone too is back on its first row,
    // P.1, the lowest in the query's order.
    EXPECT_EQ(view->recordCount(), 5); // the clone shares the rows read again
    EXPECT_EQ(view->text(QStringLiteral("k")), QStringLiteral("P.1"));
}
