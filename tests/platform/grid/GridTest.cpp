// The grid's rows, values, levels, marks, selection and sorting, without a widget.
#include "platform/grid/Grid.h"

#include "platform/db/Currency.h"
#include "platform/grid/GridItemModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A grid shaped like the member list: columns on all levels, keyed cells, hidden values.
class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings on allLevels() serve as the columns of every row whose own level sets none.
        // Column 0 stays without a key and the valid indexes are 0 to 3, so column 4 is the first
        // one that must raise.
        GridLevel& all = grid.allLevels();
        all.setColumnCount(4);
        all.column(1).setKey(QStringLiteral("firstname"));
        all.column(2).setKey(QStringLiteral("lastname"));
        all.column(3).setKey(QStringLiteral("points"));
    }

    // Adds a top row whose text is "first last" and returns its index. The index holds only until
    // a row is put in above it, one above it goes, or a sort runs, so a test that needs the row
    // for longer should keep its rowId(). Left-out points stay unset instead of zero, which the
    // sorting tests rely on.
    int member(const QString& first, const QString& last, const QVariant& points = {})
    {
        const int row = grid.addRow(first + QLatin1Char(' ') + last);
        grid.setValue(row, QStringLiteral("firstname"), first);
        grid.setValue(row, QStringLiteral("lastname"), last);
        if (points.isValid())
            grid.setValue(row, QStringLiteral("points"), points);
        // No column has this key, so each member row also carries a value that is stored but never
        // drawn.
        grid.setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
        return row;
    }

    // Reads one key down the top rows only. Going through topRow(i) matters because plain row
    // indexes count child rows too.
    QStringList column(const QString& key)
    {
        QStringList out;
        for (int i = 0; i < grid.topRowCount(); ++i)
            out << grid.text(grid.topRow(i), key);
        return out;
    }

    // Replaces the whole sort setup. Sorting goes off first so that no half-made set of keys sorts
    // the rows, and the old keys are cleared so that a shorter list leaves none of them behind.
    // Position in the list is priority: the first key decides and the later ones break its ties.
    // Turning sorting on again sorts at once.
    void sortBy(const QList<QPair<QString, GridLevel::SortOrder>>& keys,
                GridLevel::Compare compare = GridLevel::CompareByValue)
    {
        GridLevel& all = grid.allLevels();
        all.setSorting(GridLevel::SortingOff);
        all.clearSortKeys();
        for (int i = 0; i < keys.size(); ++i) {
            all.setSortKey(i, keys[i].first);
            all.setSortOrder(i, keys[i].second);
            all.setSortCompare(i, compare);
        }
        all.setSorting(GridLevel::SortingOn);
    }

    // Made anew for each test, but shared by the cases of a table inside one test, which is why
    // those loops call clear() first.
    Grid grid;
};

TEST_F(GridTest, ValueByKeyPresentAbsentAndCleared)
{
    const int row = member(QStringLiteral("Ann"), QStringLiteral("Lee"));
    grid.setValue(row, QStringLiteral("k"), QStringLiteral("1.7"));

    EXPECT_TRUE(grid.hasValue(row, QStringLiteral("k")));                  // a key no column shows
    EXPECT_EQ(grid.text(row, QStringLiteral("K")), QStringLiteral("1.7")); // case does not count
    // Reading a key the row does not hold is no error: it gives an invalid variant and an empty
    // text. Only a missing row or column raises.
    EXPECT_FALSE(grid.hasValue(row, QStringLiteral("needsaction")));
    EXPECT_FALSE(grid.value(row, QStringLiteral("needsaction")).isValid());
    EXPECT_EQ(grid.text(row, QStringLiteral("needsaction")), QString());

    // A keyed column shows the same value the key holds.
    EXPECT_EQ(grid.cell(row, 1).text(), QStringLiteral("Ann"));
    // The write goes through the column and the read goes by key, so both must reach one stored
    // value.
    grid.cell(row, 2).setText(QStringLiteral("Low"));
    EXPECT_EQ(grid.text(row, QStringLiteral("lastname")), QStringLiteral("Low"));

    grid.clearValue(row, QStringLiteral("k"));
    EXPECT_FALSE(grid.hasValue(row, QStringLiteral("k")));
    grid.setValue(row, QStringLiteral("k"), QVariant()); // Null is no value either
    EXPECT_FALSE(grid.hasValue(row, QStringLiteral("k")));
    // The row's own text is stored apart from the keyed values: the last name became "Low" above,
    // and the text still has "Lee".
    EXPECT_EQ(grid.rowText(row), QStringLiteral("Ann Lee"));
}

TEST_F(GridTest, MissingRowsAndColumnsRaise)
{
    // The only row has index 0, so index 1 is already out of range in the calls below.
    const int row = member(QStringLiteral("Ann"), QStringLiteral("Lee"));
    EXPECT_THROW(grid.value(5, QStringLiteral("k")), GridError);
    EXPECT_THROW(grid.cell(row, 4), GridError);
    EXPECT_THROW(grid.cell(-1, 0), GridError);
    // Looking up a column by key needs a column with that key. A grid cell asked for by key does
    // not, as the balance cell further down shows.
    EXPECT_THROW(grid.allLevels().column(QStringLiteral("balance")), GridError);
    // On a level, items count from 1 because item 0 is the header. Item 1 is therefore the
    // existing row, and what raises here is the key without a column.
    EXPECT_THROW(grid.topLevel().cell(1, QStringLiteral("balance")), GridError);
    EXPECT_THROW(grid.topLevel().cell(2, 1), GridError); // only one item on the level
    EXPECT_THROW(grid.removeRow(1), GridError);
    EXPECT_NO_THROW(grid.cell(row, QStringLiteral("balance"))); // any key holds a value
    // An id that belongs to no row answers -1 instead of raising, so callers can test whether a
    // row still exists.
    EXPECT_EQ(grid.rowOfId(9999), -1);
}

// A cell handle kept across edits follows its own row; once the row is gone (removed, cleared,
// or under a removed parent) it reads empty and writes nowhere, even when new rows take the
// place the old ones held.
TEST_F(GridTest, CellHandlesFollowTheirRowAndGoQuietWhenItIsRemoved)
{
    // Each case is another way for the child row to go: by itself, with the whole grid, or with
    // its parent. The lambdas capture nothing, which lets them convert to the plain function
    // pointer.
    const struct
    {
        const char* name;
        void (*remove)(Grid&, int row);
        // Whether Kim's row, which is not the one removed, outlives the edit. Only clear() takes
        // it too.
        bool otherRowStays;
    } cases[] = {
        {"removed", [](Grid& g, int row) { g.removeRow(row); }, true},
        {"cleared", [](Grid& g, int) { g.clear(); }, false},
        {"parent removed", [](Grid& g, int row) { g.removeRow(g.parentRow(row)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // After this the layout is the same in each pass: Kim is row 0, Ann row 1 and the child
        // row 2.
        grid.clear();
        const int kept = member(QStringLiteral("Kim"), QStringLiteral("Ko"));
        const int parent = member(QStringLiteral("Ann"), QStringLiteral("Lee"));
        const int row = grid.addChildRow(parent, QStringLiteral("child"));
        grid.setValue(row, QStringLiteral("points"), 7);
        // Column 3 is the points column. The child's level was given no columns of its own, so it
        // uses those of all levels.
        GridCell gone = grid.cell(row, 3);
        GridCell keptCell = grid.cell(kept, QStringLiteral("lastname"));

        c.remove(grid, row);
        for (int i = 0; i < 4; ++i) // new rows may be made where the old ones lay
            grid.setValue(member(QStringLiteral("New"), QStringLiteral("Row"), 99),
                          QStringLiteral("k"), i);

        // The row index is looked up through the handle, so a handle whose row has gone answers -1
        // even though rows exist again at the old indexes.
        EXPECT_EQ(gone.row(), -1);
        EXPECT_FALSE(gone.hasValue());
        EXPECT_EQ(gone.check(), Qt::Unchecked);
        // Writes through a dead handle are dropped without an error. The value 5 and the check
        // mark are used nowhere else in this test, so finding either in the loop below would mean
        // a write had landed in another row.
        gone.setValue(5);
        gone.setCheck(Qt::Checked);
        EXPECT_FALSE(gone.hasValue());
        // style() and level() return references, and with the row gone there is nothing to refer
        // to, so these raise where the plain reads answer empty.
        EXPECT_THROW(gone.style(), GridError);
        EXPECT_THROW(gone.level(), GridError);
        for (int r = 0; r < grid.rowCount(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_NE(grid.value(r, QStringLiteral("points")), QVariant(5));
            EXPECT_NE(grid.cell(r, 3).check(), Qt::Checked);
        }

        if (c.otherRowStays) {
            // Kim was added first and nothing above her was removed, so her index is still 0.
            ASSERT_EQ(keptCell.row(), 0);
            EXPECT_EQ(keptCell.text(), QStringLiteral("Ko"));
            // Compares addresses: the handle must lead to the very level object the grid holds,
            // not to an equal one.
            EXPECT_EQ(&keptCell.level(), &grid.allLevels());
        } else {
            // The new rows have taken index 0 by now, and the old handle must not fasten on to
            // them.
            EXPECT_EQ(keptCell.row(), -1);
            EXPECT_EQ(keptCell.text(), QString());
        }
    }
}

TEST_F(GridTest, RowIndexesCountChildRowsInTreeOrder)
{
    // Indexes run depth first, each parent directly before its children. Ann is 0 and Bob 1 until
    // the order goes in under Ann at 1 and pushes Bob to 2, so the variable bob is out of date
    // from then on.
    const int ann = member(QStringLiteral("Ann"), QStringLiteral("Lee"));
    const int bob = member(QStringLiteral("Bob"), QStringLiteral("Ray"));
    const int order = grid.addChildRow(ann, QStringLiteral("order"));
    EXPECT_EQ(order, 1);
    EXPECT_EQ(grid.lastAddedRow(), 1);
    EXPECT_EQ(grid.rowText(2), QStringLiteral("Bob Ray")); // Bob moved down
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.topRowCount(), 2);
    // Top row number 1 is Bob, whose index in the whole list is 2, since the order in between is
    // counted there but not among the top rows.
    EXPECT_EQ(grid.topRow(1), 2);
    EXPECT_EQ(grid.rowDepth(order), 1);
    EXPECT_EQ(grid.parentRow(order), ann);
    EXPECT_EQ(grid.parentRow(ann), -1);
    EXPECT_EQ(grid.childCount(ann), 1);
    EXPECT_EQ(grid.childRow(ann, 0), order);
    EXPECT_TRUE(grid.hasChildrenToShow(ann));
    EXPECT_FALSE(grid.hasChildrenToShow(bob + 1));

    // Row 2 is Bob by now, so the payment lands at index 3.
    const int payment = grid.addChildRow(2, QStringLiteral("payment"));
    EXPECT_EQ(grid.lastAddedRow(), payment);
    grid.removeRow(payment);
    EXPECT_EQ(grid.lastAddedRow(), -1); // the last added row went
    // Ann at 0 and her order at 1 go together, and Bob moves from 2 to 0.
    grid.removeRow(ann);                // with its child
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.rowText(0), QStringLiteral("Bob Ray"));

    // The loose row is added at index 1 as a top row and then put under Bob. Its index stays 1 and
    // only its depth changes.
    grid.moveRow(grid.addRow(QStringLiteral("loose")), 0);
    EXPECT_EQ(grid.rowDepth(1), 1);
    // Moving a row under its own child would make a loop cut off from the top rows, so it must
    // raise.
    EXPECT_THROW(grid.moveRow(0, 1), GridError); // not under its own child
}

TEST_F(GridTest, ChildLevelsKeepTheirOwnColumns)
{
    const int ann = member(QStringLiteral("Ann"), QStringLiteral("Lee"));
    // The level can be asked for and given columns before Ann has any children; rows added later
    // find it ready.
    GridLevel& orders = grid.childLevel(ann);
    orders.setColumnCount(3);
    orders.column(1).setKey(QStringLiteral("date"));
    orders.column(2).setKey(QStringLiteral("owing"));
    // Adding through the level and adding through the grid put rows on the same level. Ann is 0,
    // "Gi" becomes 1 and "Belt" 2.
    const int order = orders.addRow(QStringLiteral("Gi"));
    const int second = grid.addChildRow(ann, QStringLiteral("Belt"));

    // levelOfRow() says where a row lives, while columnLevelOfRow() says whose columns it shows.
    // The orders have columns of their own, so both give the same level; Ann's top level has none,
    // so her columns come from all levels.
    EXPECT_EQ(&grid.levelOfRow(order), &orders);
    EXPECT_EQ(&grid.columnLevelOfRow(order), &orders);
    EXPECT_EQ(&grid.columnLevelOfRow(ann), &grid.allLevels());
    // A level's number is its depth, 0 for the top rows, and -1 marks the settings that belong to
    // no single depth.
    EXPECT_EQ(orders.number(), 1);
    EXPECT_EQ(grid.topLevel().number(), 0);
    EXPECT_EQ(grid.allLevels().number(), -1);
    EXPECT_TRUE(grid.hasChildLevel(ann));
    EXPECT_EQ(orders.itemOfRow(second), 2);
    EXPECT_EQ(orders.rowOfItem(2), second);
    // Ann is the parent of this level and not an item on it, so she has no item number here.
    EXPECT_THROW(orders.itemOfRow(ann), GridError);

    // Written by item number on the level and read back by row index in the grid: two ways to
    // address one cell.
    orders.cell(orders.itemOfRow(second), QStringLiteral("owing")).setValue(12);
    EXPECT_EQ(grid.value(second, QStringLiteral("owing")).toInt(), 12);
    // Three columns mean indexes 0 to 2 here, while Ann's row still takes 3 from the four columns
    // of all levels.
    EXPECT_THROW(grid.cell(order, 3), GridError); // the order level has three columns
    EXPECT_NO_THROW(grid.cell(ann, 3));

    // The caption is one text reached in three ways: the header cell, the column's caption, and
    // item 0 of the level.
    orders.headerCell(1).setText(QStringLiteral("Date"));
    EXPECT_EQ(orders.column(1).caption(), QStringLiteral("Date"));
    EXPECT_EQ(orders.cell(0, QStringLiteral("date")).text(), QStringLiteral("Date"));
}

TEST_F(GridTest, SortIsStableAndRowsWithoutTheKeyCompareEqual)
{
    // Two rows tie at 5 and two have no points at all, so one data set shows both where missing
    // values go and whether ties keep their order.
    member(QStringLiteral("Cy"), QStringLiteral("Zed"), 5);
    member(QStringLiteral("Al"), QStringLiteral("Moe"));
    member(QStringLiteral("Bo"), QStringLiteral("Zed"), 5);
    member(QStringLiteral("Di"), QStringLiteral("Ash"));
    member(QStringLiteral("Ed"), QStringLiteral("Ash"), 20);

    sortBy({{QStringLiteral("points"), GridLevel::Ascending}});
    // No value: first, in the order added; equal values keep their order too.
    EXPECT_EQ(column(QStringLiteral("firstname")), QStringList({"Al", "Di", "Cy", "Bo", "Ed"}));

    // Going down puts the rows without a value last, but Cy still comes before Bo and Al before
    // Di. The comparison is turned round, not the finished list, as that would swap the ties too.
    sortBy({{QStringLiteral("points"), GridLevel::Descending}});
    EXPECT_EQ(column(QStringLiteral("firstname")), QStringList({"Ed", "Cy", "Bo", "Al", "Di"}));

    // Ash comes first with Ed before Di, as first names go down; then Moe with Al; then Zed with
    // Cy before Bo.
    sortBy({{QStringLiteral("lastname"), GridLevel::Ascending},
            {QStringLiteral("firstname"), GridLevel::Descending}});
    EXPECT_EQ(column(QStringLiteral("firstname")), QStringList({"Ed", "Di", "Al", "Cy", "Bo"}));

    // A key no row has leaves the order as it is.
    const QStringList before = column(QStringLiteral("firstname"));
    // With no value anywhere under the key all rows tie, and a stable sort then moves nothing.
    sortBy({{QStringLiteral("sent"), GridLevel::Ascending}});
    EXPECT_EQ(column(QStringLiteral("firstname")), before);
}

TEST_F(GridTest, SortComparesByKindOrAsNumbers)
{
    struct Case
    {
        const char* name;
        QVariantList values;
        GridLevel::Compare compare;
        // Rows are recognised by their text, so the values of a case must give texts that tell
        // them apart.
        QStringList expected; // the rows' texts, in sorted order
    };
    // As text "100" comes before "9" because 1 is below 9; as numbers it comes last. Raw currency
    // counts ten-thousandths, so 125000 is 12.5 and -5000 is -0.5, with the plain number 3 sorting
    // between them. In the underscore case the order depends on folding to small letters: "_" has
    // code 95, above "Z" at 90 but below "z" at 122.
    const QList<Case> cases = {
        {"numbers by value", {10, 9, 100}, GridLevel::CompareByValue, {"9", "10", "100"}},
        {"numeric text as text", {"10", "9", "100"}, GridLevel::CompareByValue, {"10", "100", "9"}},
        {"numeric text as numbers",
         {"10", "9", "100"},
         GridLevel::CompareNumeric,
         {"9", "10", "100"}},
        {"dates by date",
         {QDate(2024, 10, 1), QDate(2024, 9, 30), QDate(2023, 12, 1)},
         GridLevel::CompareByValue,
         {"2023-12-01", "2024-09-30", "2024-10-01"}},
        {"money",
         {QVariant::fromValue(Db::Currency::fromRaw(125000)),
          QVariant::fromValue(Db::Currency::fromRaw(-5000)), 3},
         GridLevel::CompareByValue,
         {"-0.5", "3", "12.5"}},
        {"text without case",
         {"beta", "Alpha", "alpha"},
         GridLevel::CompareByValue,
         {"Alpha", "alpha", "beta"}},
        {"texts alike in their first letters, the shorter first",
         {"Annabel", "ANNA", "annabeth", "Ann"},
         GridLevel::CompareByValue,
         {"Ann", "ANNA", "Annabel", "annabeth"}},
        {"long texts alike past their first eight letters, without case",
         {"Alexandra Smith", "alexandra Smithers", "ALEXANDRA jones", "Alexandra"},
         GridLevel::CompareByValue,
         {"Alexandra", "ALEXANDRA jones", "Alexandra Smith", "alexandra Smithers"}},
        {"past the first eight letters, a capital compares as its small letter",
         {"AlexandraZ", "Alexandra_B"},
         GridLevel::CompareByValue,
         {"Alexandra_B", "AlexandraZ"}},
        {"long texts alike but for a letter beyond ASCII",
         {"Alexandra Zoë", "ALEXANDRA ZOE", "alexandra zoa"},
         GridLevel::CompareByValue,
         {"alexandra zoa", "ALEXANDRA ZOE", "Alexandra Zoë"}},
        {"letters beyond ASCII without case, by code",
         {"Émile", "emma", "Zoë", "éclair"},
         GridLevel::CompareByValue,
         {"emma", "Zoë", "éclair", "Émile"}},
        {"a text outside the basic plane among others",
         {QString::fromUtf8("𝒜b"), "AC", "ab"},
         GridLevel::CompareByValue,
         {"ab", "AC", QString::fromUtf8("𝒜b")}},
    };
    Db::Currency::registerMetaType();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.clear();
        for (const QVariant& v : c.values) {
            // Makes the row text from the value itself. Dates and currency are spelled out by
            // their own calls, so that the expected texts do not hang on how a variant converts
            // them.
            const int row = grid.addRow(v.typeId() == QMetaType::QDate
                                            ? v.toDate().toString(Qt::ISODate)
                                            : (v.metaType() == QMetaType::fromType<Db::Currency>()
                                                   ? v.value<Db::Currency>().toSqlText()
                                                   : v.toString()));
            // The key belongs to no column, so this also shows that sorting works on values the
            // grid does not display.
            grid.setValue(row, QStringLiteral("v"), v);
        }
        sortBy({{QStringLiteral("v"), GridLevel::Ascending}}, c.compare);
        QStringList texts;
        for (int i = 0; i < grid.rowCount(); ++i)
            texts << grid.rowText(i);
        EXPECT_EQ(texts, c.expected);
    }
}

TEST_F(GridTest, CompositeKeyFallsBackToItsParts)
{
    // No row holds a value under the joined name, so the order has to come from its two parts.
    // Were only the first name compared, the stable sort would leave Al Zed before Al Moe and the
    // last names would read Zed, Moe, Zed.
    member(QStringLiteral("Bo"), QStringLiteral("Zed"));
    member(QStringLiteral("Al"), QStringLiteral("Zed"));
    member(QStringLiteral("Al"), QStringLiteral("Moe"));
    sortBy({{QStringLiteral("firstname,lastname"), GridLevel::Ascending}});
    EXPECT_EQ(column(QStringLiteral("lastname")), QStringList({"Moe", "Zed", "Zed"}));
    EXPECT_EQ(column(QStringLiteral("firstname")), QStringList({"Al", "Al", "Bo"}));
}

// Cells given one shared style show it; a write through one cell's style changes that cell's
// look alone, whichever setting it writes.
TEST_F(GridTest, ASharedStyleWrittenThroughOneCellChangesThatCellAlone)
{
    struct Case
    {
        const char* name;
        // write changes one setting and written tells whether a resolved look shows that change.
        // The two must speak of the same setting, and the shared style must start with a different
        // value for it.
        void (*write)(GridStyle&);
        bool (*written)(const GridLook&);
    };
    const Case cases[] = {
        {"colour", [](GridStyle& s) { s.textColour = QColor(Qt::blue); },
         [](const GridLook& l) { return l.textColour == QColor(Qt::blue); }},
        {"weight", [](GridStyle& s) { s.bold = false; }, [](const GridLook& l) { return !l.bold; }},
        {"alignment", [](GridStyle& s) { s.textAlignment = Qt::AlignRight; },
         [](const GridLook& l) { return bool(l.textAlignment & Qt::AlignRight); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.clear();
        // A new style for each case, so that nothing written in one case can show up in the next.
        auto shared = std::make_shared<GridStyle>();
        shared->bold = true;
        shared->textColour = QColor(Qt::red);
        shared->textAlignment = Qt::AlignLeft;
        for (const char* first : {"Al", "Bo", "Cy"}) {
            const int row = member(QString::fromLatin1(first), QStringLiteral("Lee"));
            // The cell starts without a style and has one only after sharing. hasStyle() is used
            // for the check because style() hands out a style to write to.
            EXPECT_FALSE(grid.cell(row, 1).hasStyle());
            grid.cell(row, 1).shareStyle(shared);
            EXPECT_TRUE(grid.cell(row, 1).hasStyle());
        }
        // Asking for the style to write to must first part this cell from the shared one. If it
        // did not, Al and Cy would change along with Bo.
        c.write(grid.cell(grid.topRow(1), 1).style());
        for (int i = 0; i < 3; ++i) {
            // Checks the look as it would be drawn, resolved through cellView(), not the style
            // object behind it.
            const GridLook look = grid.cellView(grid.topRow(i), 1).look;
            EXPECT_EQ(c.written(look), i == 1) << i;
            if (i != 1) {
                EXPECT_TRUE(look.bold && look.textColour == QColor(Qt::red)) << i;
            }
        }
    }
}

TEST_F(GridTest, RowIdsSurviveSorting)
{
    const int cy = member(QStringLiteral("Cy"), QStringLiteral("A"));
    const int al = member(QStringLiteral("Al"), QStringLiteral("B"));
    const int child = grid.addChildRow(al, QStringLiteral("order"));
    const int bo = member(QStringLiteral("Bo"), QStringLiteral("C"));
    // Ids are read once all rows are in. The rows lie at 0, 1, 2 and 3, with the child at 2
    // directly after Al, so the indexes returned above are still right.
    const int idCy = grid.rowId(cy), idAl = grid.rowId(al), idBo = grid.rowId(bo);
    const int idChild = grid.rowId(child);
    EXPECT_EQ(QSet<int>({idCy, idAl, idBo, idChild}).size(), 4);

    sortBy({{QStringLiteral("firstname"), GridLevel::Ascending}});
    EXPECT_EQ(grid.rowOfId(idAl), 0);
    EXPECT_EQ(grid.rowOfId(idChild), 1); // the child travels with its parent
    EXPECT_EQ(grid.rowOfId(idBo), 2);
    EXPECT_EQ(grid.rowOfId(idCy), 3);
    EXPECT_EQ(grid.text(grid.rowOfId(idCy), QStringLiteral("firstname")), QStringLiteral("Cy"));

    // The top rows are now Cy, Bo, Al. The child stays behind Al even in a descending sort, which
    // puts it at 3.
    sortBy({{QStringLiteral("firstname"), GridLevel::Descending}});
    EXPECT_EQ(grid.rowOfId(idCy), 0);
    EXPECT_EQ(grid.rowOfId(idChild), 3);

    // The row is found afresh by its id, since the index kept from adding it went stale with the
    // first sort.
    grid.removeRow(grid.rowOfId(idBo));
    EXPECT_EQ(grid.rowOfId(idBo), -1);
    grid.clear();
    EXPECT_EQ(grid.rowOfId(idCy), -1);
}

// The owner's tag is its own: the rows coming, sorting and going leave it as the owner set it.
TEST_F(GridTest, TagOutlivesRowsSortingAndClearing)
{
    EXPECT_EQ(grid.tag(), QString());
    grid.setTag(QStringLiteral("12"));
    member(QStringLiteral("Cy"), QStringLiteral("A"));
    member(QStringLiteral("Al"), QStringLiteral("B"));
    sortBy({{QStringLiteral("firstname"), GridLevel::Ascending}});
    grid.clear();
    grid.allLevels().setColumnCount(2);
    EXPECT_EQ(grid.tag(), QStringLiteral("12"));
    grid.setTag(QStringLiteral("0"));
    EXPECT_EQ(grid.tag(), QStringLiteral("0"));
}

TEST_F(GridTest, SortingWaitsWhileOffAndWhileRedrawIsOff)
{
    // The sort key is set with sorting off afterwards, so the two rows stay in the order they were
    // added until sorting is turned on.
    grid.allLevels().setSortKey(0, QStringLiteral("firstname"));
    grid.allLevels().setSorting(GridLevel::SortingOff);
    member(QStringLiteral("Bo"), QStringLiteral("X"));
    member(QStringLiteral("Al"), QStringLiteral("X"));
    EXPECT_EQ(column(QStringLiteral("firstname")), QStringList({"Bo", "Al"}));
    grid.allLevels().setSorting(GridLevel::SortingOn); // sorts at once
    EXPECT_EQ(column(QStringLiteral("firstname")), QStringList({"Al", "Bo"}));

    // Added while sorting is on and redraw off: the row index given out stays good until
    // redraw comes back on.
    grid.setRedraw(false);
    // The new row goes to the end, index 2, although sorting would put it first. Callers can
    // therefore fill a row through the index they were given.
    const int row = member(QStringLiteral("Ab"), QStringLiteral("X"));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(grid.text(row, QStringLiteral("firstname")), QStringLiteral("Ab"));
    // The sort that was waiting is done by the time the rows are read on the next line, without a
    // turn of the event loop.
    grid.setRedraw(true);
    EXPECT_EQ(column(QStringLiteral("firstname")), QStringList({"Ab", "Al", "Bo"}));
}

// Forty rows m0..m39 with points 0 to 4 over and over, sorted by the points, in order as the
// last sort left them.
GridLevel& sortedByPoints(Grid& g, GridLevel::SortOrder order)
{
    GridLevel& all = g.allLevels();
    all.setColumnCount(2);
    all.column(1).setKey(QStringLiteral("points"));
    all.setSortKey(0, QStringLiteral("points"));
    all.setSortOrder(0, order);
    all.setSorting(GridLevel::SortingOn);
    // After the sort each points value fills a block of eight rows: ascending, rows 0 to 7 hold 0
    // (m0, m5, m10 and so on), 8 to 15 hold 1, up to 32 to 39 with 4. The tables of the tests
    // below pick their row indexes by this layout. The index from addRow() is used at once, before
    // the pending sort can move the row.
    for (int i = 0; i < 40; ++i)
        g.setValue(g.addRow(QStringLiteral("m%1").arg(i)), QStringLiteral("points"), i % 5);
    g.sortNow();
    // The level belongs to the grid passed in, so the reference must not outlive it.
    return all;
}

// Rows of sortedByPoints given new points, and rows added with points 2.
struct PointsRewrite
{
    const char* name;
    GridLevel::SortOrder order;
    // Indexes count top rows in the sorted list before anything is written. One row may be named
    // twice; its last value then counts.
    std::vector<std::pair<int, int>> written; // row index at the start, new points
    int added;
};

// The row ids of the rows the rewrite names, before it.
std::vector<int> writtenIds(const Grid& g, const PointsRewrite& rewrite)
{
    // Must run before the first write, while the indexes still mean what the case says. The ids
    // come out in the order of the rewrite, so ids[i] belongs to written[i].
    std::vector<int> ids;
    for (const auto& [index, points] : rewrite.written)
        ids.push_back(g.rowId(g.topRow(index)));
    return ids;
}

QStringList pointsShown(const Grid& g)
{
    // Takes in child rows too and joins text with value, so a comparison catches a wrong order and
    // a lost value alike.
    QStringList rows;
    for (int row = 0; row < g.rowCount(); ++row)
        rows << g.rowText(row) + QLatin1Char('=') + g.text(row, QStringLiteral("points"));
    return rows;
}

// Rows written again while sorting was off are put in their places: the list ends as a whole
// (stable) sort would leave it, ties and rows added included, and children of a written row
// are sorted too.
TEST_F(GridTest, ResumedSortingPlacesTheWrittenRowsAsAWholeSortWould)
{
    // In the run of rows, indexes 8 to 15 are the whole block of ones. Turned into twos they join
    // the block at 16 to 23, so sixteen rows tie and only their earlier order can place them. The
    // descending case starts with the fours at 0 to 7, so giving row 1 a 4 changes nothing while
    // -5 sends row 2 to the end.
    const std::vector<PointsRewrite> cases{
        {"to the front, the end and a tie", GridLevel::Ascending, {{5, -1}, {6, 9}, {30, 2}}, 0},
        {"into ties either way", GridLevel::Ascending, {{0, 3}, {39, 0}, {12, 2}, {13, 2}}, 2},
        {"unchanged rows", GridLevel::Ascending, {{3, 0}, {20, 2}}, 0},
        {"a run of rows into the next ties",
         GridLevel::Ascending,
         {{8, 2}, {9, 2}, {10, 2}, {11, 2}, {12, 2}, {13, 2}, {14, 2}, {15, 2}},
         0},
        {"going down", GridLevel::Descending, {{1, 4}, {2, -5}, {38, 1}}, 3},
    };
    for (const PointsRewrite& c : cases) {
        SCOPED_TRACE(c.name);
        // The same edits, then one grid sorted whole and the other resumed on the rows written.
        std::vector<QStringList> shown;
        // The whole sort runs first, which makes shown[0] the expected list and shown[1] the one
        // under test.
        for (bool whole : {true, false}) {
            Grid g;
            GridLevel& all = sortedByPoints(g, c.order);
            std::vector<int> ids = writtenIds(g, c);
            all.setSorting(GridLevel::SortingNone);
            for (size_t i = 0; i < ids.size(); ++i) {
                // The index is looked up for each write because the children added under the first
                // written row push the rows below it down by two.
                const int row = g.rowOfId(ids[i]);
                g.setValue(row, QStringLiteral("points"), c.written[i].second);
                if (i == 0) {
                    // Added in the order z, a, so they end up in the wrong order unless the
                    // children of a written row are sorted as well.
                    for (const char* child : {"z", "a"})
                        g.setValue(g.addChildRow(row, QLatin1String(child)),
                                   QStringLiteral("points"), QLatin1String(child));
                }
            }
            for (int i = 0; i < c.added; ++i) {
                const int row = g.addRow(QStringLiteral("new%1").arg(i));
                g.setValue(row, QStringLiteral("points"), 2);
                // Added rows are handed to resumeSorting() along with the written ones, since they
                // too are not in their places yet.
                ids.push_back(g.rowId(row));
            }
            if (whole)
                all.setSorting(GridLevel::SortingOn);
            else
                g.resumeSorting(all, ids);
            shown.push_back(pointsShown(g));
        }
        EXPECT_EQ(shown[1], shown[0]);
    }
}

// Values written while the list stays sorted (a rating, a count shown on one row) put only those
// rows in their places when the sort is due: the list ends as a whole sort would leave it, a row
// written twice included; a row added meanwhile makes the whole list due.
TEST_F(GridTest, ValuesWrittenUnderSortingPlaceTheirRowsAsAWholeSortWould)
{
    // In the third case row 10 starts with 1, is set to 4 and then to 0. It must be placed once,
    // by the 0.
    const std::vector<PointsRewrite> cases{
        {"one row to the end", GridLevel::Ascending, {{3, 9}}, 0},
        {"to the front and into ties", GridLevel::Ascending, {{30, -1}, {4, 2}, {17, 2}}, 0},
        {"the same row twice", GridLevel::Ascending, {{10, 4}, {10, 0}}, 0},
        {"going down, with a row added", GridLevel::Descending, {{1, -3}, {25, 7}}, 1},
    };
    for (const PointsRewrite& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QStringList> shown;
        // Unlike the test above, sorting stays on during the writes in both passes; only the way
        // the due sort is carried out differs.
        for (bool whole : {true, false}) {
            Grid g;
            GridLevel& all = sortedByPoints(g, c.order);
            std::vector<int> ids = writtenIds(g, c);
            for (size_t i = 0; i < ids.size(); ++i)
                g.setValue(g.rowOfId(ids[i]), QStringLiteral("points"), c.written[i].second);
            for (int i = 0; i < c.added; ++i)
                g.setValue(g.addRow(QStringLiteral("new%1").arg(i)), QStringLiteral("points"), 2);
            if (whole) {
                // Turning sorting off and on again asks for a sort of the whole list, which gives
                // the result to compare with.
                all.setSorting(GridLevel::SortingNone);
                all.setSorting(GridLevel::SortingOn);
            } else {
                QCoreApplication::processEvents(); // the sort due, as the list's next drawing
            }
            shown.push_back(pointsShown(g));
        }
        EXPECT_EQ(shown[1], shown[0]);
    }
}

TEST_F(GridTest, LevelSortingFallsBackToAllLevels)
{
    const int parent = member(QStringLiteral("Al"), QStringLiteral("X"));
    GridLevel& orders = grid.childLevel(parent);
    // The days are added out of order, March, May, April, so that each later check can tell added
    // order from sorted order.
    for (const char* date : {"2024-03-01", "2024-05-01", "2024-04-01"}) {
        const int row = grid.addChildRow(parent, QString());
        grid.setValue(row, QStringLiteral("sortdate"), QDate::fromString(date, Qt::ISODate));
        // Holds the same day as text, so the order of the rows can be read back through a key
        // other than the sort key.
        grid.setValue(row, QStringLiteral("k"), QString::fromLatin1(date));
    }
    grid.allLevels().setSortKey(0, QStringLiteral("firstname"));
    grid.allLevels().setSorting(GridLevel::SortingOn);
    EXPECT_EQ(orders.sortKey(0), QStringLiteral("firstname")); // taken from all levels
    // The orders have no first name, so under the inherited key they all tie and March, added
    // first, stays at row 1.
    EXPECT_EQ(grid.text(1, QStringLiteral("k")), QStringLiteral("2024-03-01"));

    // Sorting on this level is off while its own two keys are set, so it is not sorted by the
    // first key alone.
    orders.setSorting(GridLevel::SortingNone);
    orders.setSortKey(0, QStringLiteral("sortdate"));
    orders.setSortOrder(0, GridLevel::Descending);
    orders.setSortKey(1, QStringLiteral("k"));
    orders.setSortOrder(1, GridLevel::Descending);
    orders.setSorting(GridLevel::SortingOn);
    // The level's own keys now win over the inherited one: May is at row 1, April at 2 and March
    // at 3, with the parent still at 0.
    EXPECT_EQ(grid.text(1, QStringLiteral("k")), QStringLiteral("2024-05-01"));
    EXPECT_EQ(grid.text(3, QStringLiteral("k")), QStringLiteral("2024-03-01"));
    EXPECT_FALSE(grid.sortingKeptOnTopLevel());
}

TEST_F(GridTest, FilterValuesHideRows)
{
    const int active = member(QStringLiteral("Al"), QStringLiteral("A"));
    const int inactive = member(QStringLiteral("Bo"), QStringLiteral("B"));
    const int order = grid.addChildRow(inactive, QStringLiteral("order"));
    const int match = member(QStringLiteral("Cy"), QStringLiteral("C"));
    // The values 1 and 3 share a bit, so a test by bits would hide Cy together with Bo. Al and the
    // order are given no filter value.
    grid.setFilterValue(inactive, 1);
    grid.setFilterValue(match, 3);

    grid.setFilterHidden(1, true);
    EXPECT_TRUE(grid.isRowShown(active));
    EXPECT_FALSE(grid.isRowShown(inactive));
    EXPECT_FALSE(grid.isRowShown(order)); // under a hidden row
    EXPECT_TRUE(grid.isRowShown(match));  // exactly the hidden value, not a bit of it
    EXPECT_EQ(grid.filterValue(match), 3);
    EXPECT_EQ(grid.rowCount(), 4); // hidden rows stay in the grid

    // Brings the item model up to date at once, without waiting for the event loop. The checks
    // above need no flush because they ask the grid itself.
    grid.flushView();
    GridItemModel& model = *grid.itemModel();
    // Al and Cy are left at the top. Model row 1 is Cy, who is row 3 in the grid, so the two kinds
    // of index must not be mixed.
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowOf(model.index(1, 0)), match);

    grid.setFilterHidden(1, false);
    // A row without a filter value counts as 0, so this hides Al. The order was given no value
    // either, yet it still shows under Bo, as the last check finds.
    grid.setFilterHidden(0, true);
    grid.flushView();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowOf(model.index(0, 0)), inactive);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 1);
}

// Counts the queued calls an object is given.
class QueuedCallCount : public QObject
{
public:
    int calls = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt delivers queued calls as MetaCall events, so this sees each one as it arrives. It
        // only counts; handing the event to the base class lets it go on to the object.
        if (event->type() == QEvent::MetaCall)
            ++calls;
        return QObject::eventFilter(watched, event);
    }
};

// While the view is held (a cell's edit, a fill in slices), what comes due waits for the end of
// the hold without the event loop turning for it meanwhile; then it is drawn.
TEST_F(GridTest, AHeldViewIsDrawnWhenTheHoldEndsAndIdleUntilThen)
{
    member(QStringLiteral("Al"), QStringLiteral("Bo"));
    // Gives the model its first row before the hold begins, so a later count of 1 means held back
    // and not merely never filled.
    grid.flushView();
    GridItemModel& model = *grid.itemModel();
    ASSERT_EQ(model.rowCount(), 1);

    QueuedCallCount count;
    grid.installEventFilter(&count);
    // Holds nest: two are taken here, and the view must stay still until both have been given
    // back.
    grid.holdFlush(true);
    grid.holdFlush(true);
    member(QStringLiteral("Cy"), QStringLiteral("Di"));
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    // A flush that kept posting itself would be counted about once in each of the 20 turns. The
    // limit of 5 leaves room for a few calls that are posted only once.
    EXPECT_LT(count.calls, 5) << "the view's flush was posted again at every turn";
    EXPECT_EQ(model.rowCount(), 1) << "held";

    grid.holdFlush(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 1) << "still held once";
    // Ending the last hold does not draw by itself as far as this test asks; the event loop gets a
    // turn before the new row is expected.
    grid.holdFlush(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 2);
    grid.removeEventFilter(&count);
}

TEST_F(GridTest, SelectionCountsInListOrder)
{
    for (const char* name : {"Al", "Bo", "Cy", "Di"})
        member(QString::fromLatin1(name), QStringLiteral("X"));
    // Row 3 is selected before row 1 on purpose: selectedRow() must answer in list order, not in
    // the order of selecting.
    grid.setRowSelected(3, true);
    grid.setRowSelected(1, true);
    grid.setRowSelected(1, true); // twice is once
    EXPECT_EQ(grid.selectedCount(), 2);
    EXPECT_EQ(grid.selectedRow(0), 1);
    EXPECT_EQ(grid.selectedRow(1), 3);
    EXPECT_THROW(grid.selectedRow(2), GridError);

    grid.setCurrentRow(3);
    // The removed row was itself selected, so its mark goes with it. Di moves from 3 to 2 and
    // keeps both the selection and the current row.
    grid.removeRow(1);
    EXPECT_EQ(grid.selectedCount(), 1);
    EXPECT_EQ(grid.selectedRow(0), 2);
    EXPECT_EQ(grid.currentRow(), 2); // the current row moved up with the list

    grid.removeRow(2);
    // When the current row is removed there is no current row; no neighbour takes its place.
    EXPECT_EQ(grid.currentRow(), -1);
    grid.setRowSelected(0, true);
    grid.clearSelection();
    EXPECT_EQ(grid.selectedCount(), 0);
    EXPECT_FALSE(grid.isRowSelected(0));
    EXPECT_THROW(grid.setCurrentRow(7), GridError);
}

TEST_F(GridTest, CellsResolveTheirLookFromCellRowColumnAndGrid)
{
    const int row = member(QStringLiteral("Al"), QStringLiteral("A"), 7);
    // Each setting is put at a different place, format and alignment on the column, weight on the
    // row, colour on the cell, so the view below must gather one look from all of them.
    grid.allLevels().column(3).style().format = QStringLiteral("*Currency*");
    grid.allLevels().column(3).style().textAlignment = Qt::AlignRight | Qt::AlignVCenter;
    grid.rowStyle(row).bold = true;
    grid.cell(row, 3).style().textColour = QColor(255, 0, 0);

    const Grid::CellView view = grid.cellView(row, 3);
    EXPECT_EQ(view.text, QStringLiteral("$7.00"));
    EXPECT_EQ(view.look.textAlignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(view.look.bold);
    EXPECT_EQ(view.look.textColour, QColor(255, 0, 0));
    // No style here sets a back colour, so the white comes from the grid's own default. In the
    // same way the neighbouring cell is black: the red was set on one cell and does not spread
    // along the row.
    EXPECT_EQ(view.look.backColour, QColor(255, 255, 255));
    EXPECT_EQ(grid.cellView(row, 1).look.textColour, QColor(Qt::black));

    // A drop-down cell holds a key and shows the item's text.
    GridEditSettings& edit = grid.allLevels().column(2).style().edit;
    edit.kind = GridEditSettings::DropDown;
    // The first argument is the key that cells store and the last is the text shown for it.
    edit.list().addItem(QStringLiteral("b1"), QIcon(), QStringLiteral("Black Belt"));
    grid.setValue(row, QStringLiteral("lastname"), QStringLiteral("b1"));
    // cellView() gives what is drawn, while cell().text() gives what is stored. Code that saves or
    // compares must use the stored key.
    EXPECT_EQ(grid.cellView(row, 2).text, QStringLiteral("Black Belt"));
    EXPECT_EQ(grid.cell(row, 2).text(), QStringLiteral("b1"));
}

TEST_F(GridTest, DisplayFormatsShowValuesAsTheListsShowThem)
{
    Db::Currency::registerMetaType();
    struct Case
    {
        const char* format;
        QVariant value;
        QString shown;
    };
    // The format's name is matched without case. Negative money goes in brackets, the short date
    // has no leading zeros and leaves out the time, and a currency format leaves a value that is
    // text as it is.
    const QList<Case> cases = {
        {"*Currency*", QVariant::fromValue(Db::Currency::fromRaw(125000)), "$12.50"},
        {"*Currency*", -3.5, "($3.50)"},
        {"*Short Date*", QDate(2024, 11, 15), "11/15/2024"},
        {"*short date*", QDateTime(QDate(2024, 11, 5), QTime(9, 0)), "11/5/2024"},
        {"*Medium Date*", QDate(2024, 11, 15), "15-Nov-24"},
        {"*h:nn am/pm*", QTime(14, 30), "2:30 pm"},
        {"", 12.5, "12.5"},
        {"*Currency*", QStringLiteral("Paid"), "Paid"}, // text stays text
        {"*Currency*", QVariant(), ""},
    };
    const int row = member(QStringLiteral("Al"), QStringLiteral("A"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        grid.allLevels().column(3).style().format = QString::fromLatin1(c.format);
        // The cases rewrite one cell in turn, so the last one, with no value, also checks that
        // "Paid" from the case before is gone.
        grid.setValue(row, QStringLiteral("points"), c.value);
        EXPECT_EQ(grid.cellView(row, 3).text, c.shown);
    }
}

TEST_F(GridTest, ItemModelPassesQtsModelTester)
{
    // The tester listens to the model's signals and ends the run at the first broken rule, so most
    // of this test only has to make varied changes and let the model report them.
    QAbstractItemModelTester tester(grid.itemModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 30; ++i) {
        const int row = member(QStringLiteral("M%1").arg(i % 7), QStringLiteral("L%1").arg(i), i);
        if (i % 3 == 0) {
            grid.addChildRow(row, QStringLiteral("order"));
            // The row added last is the order from the line before, so the line goes under it and
            // the tree becomes three levels deep.
            grid.addChildRow(grid.lastAddedRow(), QStringLiteral("line"));
        }
        if (i % 6 == 0) { // a child level with columns of its own shows a header row
            grid.childLevel(row).setColumnCount(2);
            grid.childLevel(row).column(1).setCaption(QStringLiteral("Date"));
        }
        // At i = 0 a row has real children, a header row and this state all at once, and it is
        // also the row expanded below.
        if (i % 5 == 0)
            grid.setChildState(row, Grid::ChildrenToLoad);
        grid.setFilterValue(row, i % 4);
    }
    grid.setExpanded(0, true);
    QCoreApplication::processEvents();
    // Hides every fourth member, those with i at 2, 6, 10 and so on, and the new sort follows
    // before the event loop runs. The model thus has to take in both changes together.
    grid.setFilterHidden(2, true);
    sortBy({{QStringLiteral("firstname"), GridLevel::Descending},
            {QStringLiteral("points"), GridLevel::Ascending}});
    QCoreApplication::processEvents();
    grid.removeRow(3);
    // With redraw off the clearing and refilling reach the model as one step, from many rows down
    // to one.
    grid.setRedraw(false);
    grid.clear();
    member(QStringLiteral("Al"), QStringLiteral("A"));
    grid.setRedraw(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.itemModel()->rowCount(), 1);
    EXPECT_EQ(grid.itemModel()->data(grid.itemModel()->index(0, 1)).toString(),
              QStringLiteral("Al"));
}

TEST_F(GridTest, RedrawOffKeepsWhatTheWidgetShows)
{
    member(QStringLiteral("Al"), QStringLiteral("A"));
    // The widget must hold Al before redraw goes off; otherwise there would be no old row for it
    // to keep.
    grid.flushView();
    grid.setRedraw(false);
    grid.clear();
    member(QStringLiteral("Bo"), QStringLiteral("B"));
    member(QStringLiteral("Cy"), QStringLiteral("C"));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.itemModel()->rowCount(), 1); // still the old rows
    // Al's row has already left the grid, but the model still has to read its values for as long
    // as the widget shows it.
    EXPECT_EQ(grid.itemModel()->data(grid.itemModel()->index(0, 1)).toString(),
              QStringLiteral("Al"));
    grid.setRedraw(true);
    // The exchange of old rows for new ones is expected after redraw is on and the event loop has
    // had its turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.itemModel()->rowCount(), 2);
}

} // namespace
