// Grids filled from recordsets: one keyed row per record, choosing and reading the current
// row's key, and the drop-down lists of cell editors.
#include "lists/DataLinksGrid.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridStyle.h"
#include "tests/support/SchemaTest.h"

// Checks that records of the dojangs table reach a grid, or a cell editor's drop-down list,
// together with their keys, and that the current row can be chosen and read back by key. SetUp
// inserts three locations under 'HQ', and locations() opens them sorted by name, so the tests can
// expect East (D.3), North (D.1) and South (D.2) at fixed positions.
class DataLinksGridTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ','D.1','North'), "
                        "('HQ','D.2','South'), ('HQ','D.3','East')");
    }
    std::unique_ptr<Db::Recordset> locations(const QString& where = {})
    {
        return db().openRecordset("select k, dojang from dojangs " + where + " order by dojang");
    }
};

TEST_F(DataLinksGridTest, FilltlistMakesOneKeyedRowPerRecordInPlaceOfTheOldRows)
{
    Grid grid;
    grid.addRow("old");
    grid.setRowSelected(0, true);
    grid.setCurrentRow(0);
    const auto rs = locations();
    // Leaves the cursor on the last record, so getting all three rows shows that the fill goes
    // back to the first record itself.
    rs->moveLast();
    DataLinks::filltlist(grid, *rs, "k", "locationk", "dojang");
    ASSERT_EQ(grid.rowCount(), 3);
    const QStringList texts{grid.rowText(0), grid.rowText(1), grid.rowText(2)};
    EXPECT_EQ(texts, QStringList({"East", "North", "South"}));
    EXPECT_EQ(grid.text(2, "locationk"), "D.2");
    EXPECT_EQ(grid.selectedCount(), 0);
    EXPECT_TRUE(grid.redraw());

    DataLinks::filltlist(grid, *locations("where k='none'"), "k", "locationk", "dojang");
    EXPECT_EQ(grid.rowCount(), 0);
}

TEST_F(DataLinksGridTest, SelecttlistkeyChoosesTheFirstMatchOrChangesNothing)
{
    Grid grid;
    DataLinks::filltlist(grid, *locations(), "k", "k", "dojang");
    // Filling alone chooses no row, so the key reads as empty text.
    EXPECT_EQ(DataLinks::tlistkey(grid, "k"), "");

    DataLinks::selecttlistkey(grid, "k", "D.1");
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_TRUE(grid.isRowSelected(1));
    EXPECT_EQ(DataLinks::tlistkey(grid, "k"), "D.1");

    // D.9 is in no row; the earlier choice must stay both current and selected.
    DataLinks::selecttlistkey(grid, "k", "D.9");
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.selectedCount(), 1);
    EXPECT_EQ(DataLinks::tlistkey(grid, "k"), "D.1");
}

TEST_F(DataLinksGridTest, FilllistviewPutsABlankItemFirst)
{
    GridDropDownList list;
    list.addItem("stale", {}, "Stale");
    DataLinks::filllistview(list, *locations(), "k", "dojang");
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.item(0).key, "");
    EXPECT_EQ(list.item(0).text, "");
    EXPECT_EQ(list.item(1).key, "D.3");
    EXPECT_EQ(list.item(1).text, "East");
    EXPECT_EQ(list.indexOfKey("stale"), -1);

    // Without records the blank item alone remains, hence a count of 1.
    DataLinks::filllistview(list, *locations("where k='none'"), "k", "dojang");
    EXPECT_EQ(list.count(), 1);
}
