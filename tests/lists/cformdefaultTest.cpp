// The layout record: width slots, sort keys, the stored column values, reading a row back and
// applying itself to a grid.
#include "lists/cformdefault.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "tests/lists/LayoutValues.h"
#include "tests/support/SchemaTest.h"

using layouttest::sortsOf;

// A fresh record must be usable before anything is read into it: 21 width slots of 0, no sort
// keys, size 0 and not maximised.
TEST(cformdefault, ANewRecordHas21EmptySlotsAndNoSort)
{
    cformdefault d;
    // numwidths() gives the highest slot index, not the number of slots, so 21 slots, numbered 0
    // to 20, report 20. The width text therefore has numwidths() + 1 parts.
    EXPECT_EQ(d.numwidths(), 20);
    EXPECT_EQ(d.numsort, 0);
    EXPECT_EQ(d.height, 0);
    EXPECT_FALSE(d.maximised);
    EXPECT_EQ(d.colwidthstring().toString(),
              QStringLiteral("0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"));
    // No keys: the stored value is Null, not a text.
    EXPECT_TRUE(d.sortnamestring().isNull());
    EXPECT_TRUE(d.sortorderstring().isNull());
}

// The slots stretch on demand when a column past the end is written or read, while a negative
// column is ignored on writing and reads as 0.
TEST(cformdefault, WidthSlotsGrowAndIgnoreNegativeColumns)
{
    cformdefault d;
    d.Setcolwidth(-1, 500);
    EXPECT_EQ(d.numwidths(), 20);
    EXPECT_EQ(d.colwidth(-3), 0);

    // setgridcolwidth for a slot not yet there sets nothing, not even the default.
    Grid grid;
    GridLevel& level = grid.topLevel();
    level.setColumnCount(30);
    // 777 is a marker: it differs from both the default passed below and the 0 of an empty slot,
    // so any write to the column would show.
    level.column(25).setWidth(777);
    d.setgridcolwidth(level, 25, 1500);
    EXPECT_EQ(level.column(25).width(), 777);

    // Writing slot 25 stretches the record from 21 to 26 slots. The slots passed over, 21 to 24,
    // are filled with 0, as the read of slot 21 shows.
    d.Setcolwidth(25, 2400);
    EXPECT_EQ(d.numwidths(), 25);
    EXPECT_EQ(d.colwidthstring().toString().split('|').size(), 26);
    EXPECT_EQ(d.colwidth(25), 2400);
    EXPECT_EQ(d.colwidth(21), 0);

    // Reading past the end grows the slots too.
    EXPECT_EQ(d.colwidth(27), 0);
    EXPECT_EQ(d.numwidths(), 27);
}

// The width is chosen in order: a stored width other than 0, then the caller's default if that is
// not 0, else the column keeps what it has. Here that gives 2000, 900 and the untouched 111.
TEST(cformdefault, SetGridColumnWidthTakesStoredThenDefault)
{
    cformdefault d;
    Grid grid;
    GridLevel& level = grid.topLevel();
    level.setColumnCount(3);
    level.column(0).setWidth(111);
    level.column(1).setWidth(111);
    level.column(2).setWidth(111);
    d.Setcolwidth(1, 2000);

    d.setgridcolwidth(level, 1, 900); // stored
    d.setgridcolwidth(level, 2, 900); // default
    d.setgridcolwidth(level, 0, 0);   // neither
    EXPECT_EQ(level.column(1).width(), 2000);
    EXPECT_EQ(level.column(2).width(), 900);
    EXPECT_EQ(level.column(0).width(), 111);
    // A slot past the level's columns fails quietly.
    d.Setcolwidth(5, 100);
    // Slot 5 holds 100, so there is a width to apply, but the level has only columns 0 to 2. The
    // call must absorb that failure, as a stored layout may have more slots than the grid has
    // columns.
    EXPECT_NO_THROW(d.setgridcolwidth(level, 5, 900));
}

// addsort returns the index of the new key, counted from 0, and numsort is the number of keys, so
// valid indexes run from 0 to numsort - 1.
TEST(cformdefault, SortKeysOutsideTheRangeReadEmptyAndDoNotChange)
{
    cformdefault d;
    EXPECT_EQ(d.addsort(QStringLiteral("lastname"), 1), 0);
    EXPECT_EQ(d.addsort(QStringLiteral("Level"), 2), 1);

    // Both variables start with values getsort could not leave by chance, which proves that an
    // index out of range overwrites them with an empty name and order 0.
    QString name = QStringLiteral("x");
    int order = 9;
    d.getsort(2, name, order);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(order, 0);
    d.getsort(-1, name, order);
    EXPECT_EQ(name, QString());

    // With two keys, index 2 is the first one free. setsort changes existing keys only and must
    // not append there; addsort is the way to grow the list.
    d.setsort(2, QStringLiteral("other"), 1);
    d.setsort(-1, QStringLiteral("other"), 1);
    EXPECT_EQ(d.numsort, 2);

    // An order of 2 or more reads back as ascending.
    EXPECT_EQ(sortsOf(d), (QList<std::pair<QString, int>>{{"lastname", 1}, {"Level", 0}}));
    EXPECT_EQ(d.sortnamestring().toString(), QStringLiteral("lastname|Level"));
    EXPECT_EQ(d.sortorderstring().toString(), QStringLiteral("1|0"));

    // After clearing, the name text is Null again, and the next key starts a new list instead of
    // following the two old ones.
    d.clearsort();
    EXPECT_TRUE(d.sortnamestring().isNull());
    d.addsort(QStringLiteral("firstname"), 0);
    EXPECT_EQ(d.sortnamestring().toString(), QStringLiteral("firstname"));
}

TEST(cformdefault, CopyTakesEverythingAndNothingFromNone)
{
    cformdefault a;
    a.window = QStringLiteral("frmEvent");
    a.height = 5000;
    a.width = 7000;
    a.maximised = true;
    a.addsort(QStringLiteral("lastname"), 1);
    // Slot 24 lies past the initial 21, so the copy must take over the length of the width list as
    // well as its values.
    a.Setcolwidth(24, 99);

    cformdefault b;
    b.copy(nullptr);
    EXPECT_EQ(b.window, QString());
    // Two keys against the one in the source: if copy appended, or overwrote only the first, a
    // stale key would remain in the list.
    b.addsort(QStringLiteral("stale"), 0);
    b.addsort(QStringLiteral("stale2"), 0);
    b.copy(&a);
    EXPECT_EQ(b.window, QStringLiteral("frmEvent"));
    EXPECT_EQ(b.height, 5000);
    EXPECT_EQ(b.width, 7000);
    EXPECT_TRUE(b.maximised);
    EXPECT_EQ(sortsOf(b), (QList<std::pair<QString, int>>{{"lastname", 1}}));
    EXPECT_EQ(b.colwidtharray(), a.colwidtharray());
    // The values come in a fixed order: sort names, sort orders, maximised as text, widths. Window
    // name, height and width are not among them, so a statement that binds this list has to supply
    // those itself.
    EXPECT_EQ(b.sqlvalues(), (QVariantList{QStringLiteral("lastname"), QStringLiteral("1"),
                                           QStringLiteral("True"), a.colwidthstring()}));
}

class cformdefaultRow : public SchemaTest
{
protected:
    // Builds a recordset from one stored row, so the record is read from real database fields. The
    // values are bound by position: height, width, maximised, sortcols, sortorders, widths.
    std::unique_ptr<Db::Recordset> row(const QVariantList& values)
    {
        db().execute(QStringLiteral("insert into windowdefaults (userk, formname, height, width, "
                                    "maximised, sortcols, sortorders, widths) "
                                    "values ('HQ.1','frmX',?,?,?,?,?,?)"),
                     values);
        // The recordset must be opened before the delete and is still read by the tests
        // afterwards. Emptying the table means a later call selects its own row alone.
        auto rs = db().openRecordset(QStringLiteral("select * from windowdefaults"));
        db().execute(QStringLiteral("delete from windowdefaults"));
        return rs;
    }
};

TEST_F(cformdefaultRow, ReadsSizeSortsWidthsAndMaximised)
{
    cformdefault d;
    auto rs = row({4500, 9000, QStringLiteral("True"), QStringLiteral("endoflisttag|lastname"),
                   QStringLiteral("0|1"), QStringLiteral("10|20|30")});
    // Names and orders are paired by position. The three stored widths replace the 21 initial
    // slots rather than filling the first three, and "endoflisttag" is kept as an ordinary key.
    d.readdefaults(*rs);
    EXPECT_EQ(d.height, 4500);
    EXPECT_EQ(d.width, 9000);
    EXPECT_TRUE(d.maximised);
    EXPECT_EQ(sortsOf(d), (QList<std::pair<QString, int>>{{"endoflisttag", 0}, {"lastname", 1}}));
    EXPECT_EQ(d.colwidtharray(), (QList<qint32>{10, 20, 30}));
}

TEST_F(cformdefaultRow, ReloadKeepsSizeAndWidthsWhenTheFieldsAreEmpty)
{
    cformdefault d;
    d.height = 100;
    d.width = 200;
    d.maximised = true;
    d.addsort(QStringLiteral("old"), 0);
    d.Setcolwidth(3, 333);
    // The row does hold a size, 4500 by 9000, yet reload leaves 100 by 200 in place. The Null
    // fields are treated differently: Null sort columns clear the sort, while Null widths keep the
    // current ones.
    auto rs = row({4500, 9000, QStringLiteral("False"), QVariant(), QVariant(), QVariant()});
    d.reload(*rs);
    EXPECT_EQ(d.height, 100);
    EXPECT_EQ(d.width, 200);
    EXPECT_FALSE(d.maximised);
    EXPECT_EQ(d.numsort, 0);
    EXPECT_EQ(d.colwidth(3), 333);
}

TEST_F(cformdefaultRow, ShortOrderListsAndBadNumbersReadAsZero)
{
    cformdefault d;
    // Three names meet a single order, so b and c fall back to 0. The unreadable "x" becomes 0 in
    // its own slot, which keeps 7 at index 2 instead of moving it onto the wrong column.
    auto rs = row({1, 1, QStringLiteral("true"), QStringLiteral("a|b|c"), QStringLiteral("1"),
                   QStringLiteral("5|x|7")});
    d.reload(*rs);
    EXPECT_EQ(sortsOf(d), (QList<std::pair<QString, int>>{{"a", 1}, {"b", 0}, {"c", 0}}));
    EXPECT_EQ(d.colwidtharray(), (QList<qint32>{5, 0, 7}));
    EXPECT_FALSE(d.maximised); // only the exact text "True" is stored for maximised
}

TEST(cformdefault, SetSortingAppliesKeysIconsTieBreaksAndCheckBoxCompare)
{
    Grid grid;
    GridLevel& level = grid.topLevel();
    level.setColumnCount(4);
    // No column has the key "Level". The third is keyed "Grd", and setsorting must put the icon
    // for "Level" there.
    const QStringList keys{"firstname", "lastname", "Grd", "active"};
    for (int c = 0; c < 4; ++c)
        level.column(c).setKey(keys[c]);
    level.column(3).style().edit.kind = GridEditSettings::CheckBox;
    level.headerCell(0).style().picture = QIcon(QPixmap(4, 4)); // left from an earlier sort
    // An earlier sort with more keys than the new one.
    for (int i = 0; i < 6; ++i)
        level.setSortKey(i, QStringLiteral("stale"));

    struct Person
    {
        const char* first;
        const char* last;
        const char* level;
        int active;
    };
    const Person people[] = {{"Ann", "Smith", "2", 1},
                             {"Bob", "Adams", "1", 0},
                             {"Ann", "Adams", "1", 1},
                             {"Cy", "Brown", "2", 0}};
    for (const Person& p : people) {
        const int row = grid.addRow(p.first);
        grid.setValue(row, QStringLiteral("firstname"), p.first);
        grid.setValue(row, QStringLiteral("lastname"), p.last);
        grid.setValue(row, QStringLiteral("Level"), p.level);
        grid.setValue(row, QStringLiteral("active"), p.active);
    }

    cformdefault d;
    d.addsort(QStringLiteral("endoflisttag"), 0);
    d.addsort(QStringLiteral("Level"), 1);
    d.addsort(QStringLiteral("active"), 0);
    // The level ends up with the record's three keys followed by firstname and lastname, both
    // ascending, as tie-breaks.
    d.setsorting(grid, level);

    EXPECT_EQ(level.sorting(), int(GridLevel::SortingOn));
    EXPECT_TRUE(grid.redraw());
    EXPECT_EQ(level.sortKeyCount(), 5);
    const QStringList expectedKeys{"endoflisttag", "Level", "active", "firstname", "lastname"};
    const QList<int> expectedOrders{0, 1, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(level.sortKey(i), expectedKeys[i]);
        EXPECT_EQ(level.sortOrder(i), expectedOrders[i]);
    }
    // The index is the position of the sort key, not of the column. Key 2 is "active", whose
    // column is a check box and so compares as a number; key 1, "Level", compares by value.
    EXPECT_EQ(level.sortCompare(2), int(GridLevel::CompareNumeric));
    EXPECT_EQ(level.sortCompare(1), int(GridLevel::CompareByValue));

    // "Level" shows on the Grd column, descending; the old picture is gone.
    EXPECT_FALSE(level.headerCell(2).style().picture.value_or(QIcon()).isNull());
    EXPECT_FALSE(level.headerCell(3).style().picture.value_or(QIcon()).isNull());
    // The picture is optional, so value_or lets an unset picture and an empty icon both count as
    // no icon.
    EXPECT_TRUE(level.headerCell(0).style().picture.value_or(QIcon()).isNull());
    EXPECT_TRUE(level.headerCell(1).style().picture.value_or(QIcon()).isNull());

    // Grade down, active (numeric) up, then first name and last name.
    QStringList order;
    for (int i = 0; i < grid.topRowCount(); ++i)
        order << grid.text(grid.topRow(i), QStringLiteral("firstname")) + ' ' +
                     grid.text(grid.topRow(i), QStringLiteral("lastname"));
    // Level 2 comes first with Cy (active 0) before Ann Smith (1), then level 1 with Bob (0)
    // before Ann Adams (1). Each pair of level and active occurs once, so these two keys settle
    // the order.
    EXPECT_EQ(order, (QStringList{"Cy Brown", "Ann Smith", "Bob Adams", "Ann Adams"}));
}

// A stored key may name a column the grid does not have. It keeps its place in the sort, gets no
// icon, and must not stop the keys after it or leave sorting switched off.
TEST(cformdefault, SetSortingSkipsAKeyWithoutAColumn)
{
    Grid grid;
    GridLevel& level = grid.topLevel();
    level.setColumnCount(2);
    level.column(0).setKey(QStringLiteral("firstname"));
    level.column(1).setKey(QStringLiteral("lastname"));
    cformdefault d;
    d.addsort(QStringLiteral("gone"), 0);
    d.addsort(QStringLiteral("lastname"), 1);
    EXPECT_NO_THROW(d.setsorting(grid, level));
    EXPECT_EQ(level.sortKey(0), QStringLiteral("gone"));
    EXPECT_EQ(level.sortKey(1), QStringLiteral("lastname"));
    // lastname is already a key of the record, so firstname is the tie-break that follows it.
    EXPECT_EQ(level.sortKey(2), QStringLiteral("firstname"));
    EXPECT_FALSE(level.headerCell(1).style().picture.value_or(QIcon()).isNull());
    EXPECT_EQ(level.sorting(), int(GridLevel::SortingOn));
}
