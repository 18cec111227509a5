// The bill, scan-code and clothing-size lists: column settings, sort keys, and the size rows
// with their own drop-downs and the member's chosen sizes.
#include "lists/ui/ListCodeBills.h"

#include "core/DataLinks.h"
#include "lists/ui/ListCode.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "tests/support/SchemaTest.h"

namespace {

// Each column is checked against one row of a table. Style settings are optional values, so the
// checks tell a setting that was left unset from one that was set to a default.
TEST(ListCodeBills, BillColumnsVisibilityFocusAndEditors)
{
    struct Case
    {
        const char* caption;
        const char* key;
        double width;
        bool visible;
        bool focusable;
        const char* format;
        int editStart; // 0: not editable
        int alignment; // 0: none set
    };
    // Columns marked with this width must keep what the grid gives a new column; a number in the
    // table means billCols has set the width itself.
    const double unchanged = GridColumn::kDefaultWidth;
    // The position in this table is the column index, so the rows must stay in column order.
    // Lastname is hidden yet keeps its key, because rows are still sorted by it.
    const Case cases[] = {
        {"", "", 0, false, true, "", 0, 0},
        {"Member", "membernumber", unchanged, false, false, "", 0, 0},
        {"Grade", "", 600, false, false, "", 0, 0},
        {"Firstname", "firstname", 800, true, false, "", 0, 0},
        {"Lastname", "lastname", unchanged, false, false, "", 0, 0},
        {"Description", "desc", unchanged, true, false, "", 0, 0},
        {"Detail", "detail", unchanged, true, false, "", 0, 0},
        {"Price", "price", unchanged, true, true, "*Currency*", 3, 8},
        {"Owing", "owing", 900, true, false, "*Currency*", 0, 8},
        {"Pay", "pay", 700, true, true, "*Currency*", 3, 8},
        {"Supplied", "supplied", 1000, true, true, "", 0, 0},
    };
    Grid grid;
    QString sortKeys;
    // The sort text is passed as a changeable variable, since billCols may write to it. Here it
    // starts empty and its result is not looked at; the next test covers that.
    ListCode::billCols(grid, sortKeys);
    GridLevel& level = grid.allLevels();
    // A wrong count has to end the test here, because the loop below reads columns 0 to 10 without
    // checking that they exist.
    ASSERT_EQ(level.columnCount(), 11);
    for (int col = 0; col < 11; ++col) {
        const Case& c = cases[col];
        SCOPED_TRACE(col);
        const GridColumn& column = level.column(col);
        const GridStyle& style = column.style();
        EXPECT_EQ(column.caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(column.key(), QString::fromLatin1(c.key));
        EXPECT_EQ(column.width(), c.width);
        EXPECT_EQ(column.isVisible(), c.visible);
        // An unset focusable counts as true. The first, Price, Pay and Supplied columns therefore
        // pass with the setting either missing or true, while the others must have it set to
        // false.
        EXPECT_EQ(style.focusable.value_or(true), c.focusable);
        EXPECT_EQ(style.format.value_or(QString()), QString::fromLatin1(c.format));
        // Only Price and Pay take this branch: both edit as text of at most 12 characters. For the
        // rest the start must be missing altogether; a stored zero would fail.
        if (c.editStart != 0) {
            EXPECT_EQ(style.edit.start, c.editStart);
            EXPECT_EQ(style.edit.kind, GridEditSettings::Text);
            EXPECT_EQ(style.edit.maxLength, 12);
        } else {
            EXPECT_FALSE(style.edit.start.has_value());
        }
        // Whether an alignment is set at all is checked first, for every column. The table holds
        // the numeric code, which alignmentOf turns into the grid's own value, so 8 is never
        // compared directly.
        EXPECT_EQ(style.textAlignment.has_value(), c.alignment != 0);
        if (c.alignment != 0) {
            EXPECT_EQ(*style.textAlignment, ListCode::alignmentOf(c.alignment));
        }
    }
}

// billCols both reads and rewrites the sort text: an empty one comes back as the default pair, a
// filled one comes back as it was. The caller's variable and the grid's sort key must then agree.
TEST(ListCodeBills, AnEmptySortTextBecomesFirstAndLastNameForTheCaller)
{
    struct Case
    {
        const char* given;
        const char* handedBack;
        QStringList order; // first names after sorting
    };
    // The rows are Zoe Adams, Anna Young and Anna Brown. By first and last name they become Brown,
    // Young, Adams, so Anna, Anna, Zoe. By last name alone they become Adams, Brown, Young, so
    // Zoe, Anna, Anna.
    const Case cases[] = {
        {"", "firstname,lastname", {"Anna", "Anna", "Zoe"}},
        {"lastname", "lastname", {"Zoe", "Anna", "Anna"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Grid grid;
        QString sortKeys = QString::fromLatin1(c.given);
        ListCode::billCols(grid, sortKeys);
        EXPECT_EQ(sortKeys, QString::fromLatin1(c.handedBack));
        // The level keeps the whole text, comma included, as its first sort key. It is not split
        // into one key per name.
        EXPECT_EQ(grid.allLevels().sortKey(0), sortKeys);

        // Young goes in before Brown on purpose. A sort that used the first name only and kept the
        // order of equal rows would leave Brown in row 1, and the last-name check below would
        // catch it.
        for (const auto& [first, last] :
             {std::pair{"Zoe", "Adams"}, std::pair{"Anna", "Young"}, std::pair{"Anna", "Brown"}}) {
            const int row = grid.addRow(QString());
            grid.setValue(row, QStringLiteral("firstname"), QString::fromLatin1(first));
            grid.setValue(row, QStringLiteral("lastname"), QString::fromLatin1(last));
        }
        grid.sortNow();
        QStringList firstNames;
        for (int row = 0; row < grid.rowCount(); ++row)
            firstNames << grid.text(row, QStringLiteral("firstname"));
        EXPECT_EQ(firstNames, c.order);
        // The list of first names cannot tell the two Annas apart, so the pair of keys needs this
        // extra check: Brown must be in row 0 and Young in row 1.
        if (sortKeys.contains(QLatin1Char(','))) {
            EXPECT_EQ(grid.text(1, QStringLiteral("lastname")), QStringLiteral("Young"));
        }
    }
}

// Besides the column settings, this pins down how names are compared when the list is sorted.
TEST(ListCodeBills, ScanCodesHaveOneEditableNameColumnSortedByName)
{
    Grid grid;
    ListCode::scanCols(grid);
    GridLevel& level = grid.topLevel();
    ASSERT_EQ(level.columnCount(), 2);
    EXPECT_EQ(level.column(0).width(), 0);
    const GridColumn& name = level.column(1);
    EXPECT_EQ(name.caption(), QStringLiteral("Name"));
    EXPECT_EQ(name.key(), QStringLiteral("name"));
    EXPECT_EQ(name.width(), 2400);
    EXPECT_EQ(name.style().edit.kind, GridEditSettings::Text);
    EXPECT_EQ(name.style().edit.start, GridEditSettings::CurrentCell);
    EXPECT_EQ(name.style().edit.maxLength, 50);

    // The mixed case and the numbers both matter. "card 10" must come before "Card 2": case is
    // ignored, and the digits compare as characters, '1' before '2', not as the numbers 10 and 2.
    for (const char* code : {"tag 9", "Card 2", "card 10"})
        grid.setValue(grid.addRow(QString()), QStringLiteral("name"), QString::fromLatin1(code));
    grid.sortNow();
    EXPECT_EQ(grid.text(0, QStringLiteral("name")), QStringLiteral("card 10"));
    EXPECT_EQ(grid.text(2, QStringLiteral("name")), QStringLiteral("tag 9"));
}

// Every test here starts from the same three size groups and five sizes, entered in an order that
// differs from the order the list must show.
class ListCodeSizes : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // The tests expect exact rows and exact drop-down items, so anything already in the two
        // tables has to go first.
        db().execNative(QStringLiteral("DELETE FROM sizes"));
        db().execNative(QStringLiteral("DELETE FROM sizegroups"));
        // Two scales share a description; a deleted size is not offered.
        addGroup(QStringLiteral("HQ.g2"), QStringLiteral("Shirts"));
        // HQ.g1 is added after HQ.g2, so finding it first among the two "Shirts" shows that the
        // order comes from the key and not from the order of insertion.
        addGroup(QStringLiteral("HQ.g1"), QStringLiteral("Shirts"));
        addGroup(QStringLiteral("HQ.g3"), QStringLiteral("Belts"));
        // M is added before S but has the higher list order, 2 against 1. The drop-down must
        // therefore read S, M.
        addSize(QStringLiteral("HQ.s1"), QStringLiteral("HQ.g1"), QStringLiteral("M"), 2);
        addSize(QStringLiteral("HQ.s2"), QStringLiteral("HQ.g1"), QStringLiteral("S"), 1);
        addSize(QStringLiteral("HQ.s3"), QStringLiteral("HQ.g2"), QStringLiteral("Kids 6"), 1);
        addSize(QStringLiteral("HQ.s4"), QStringLiteral("HQ.g3"), QStringLiteral("2"), 1);
        // The last argument fills the deleted column, which takes this size out of the offer and
        // leaves Belts with "2" alone.
        addSize(QStringLiteral("HQ.s5"), QStringLiteral("HQ.g3"), QStringLiteral("3"), 2, 45000.0);
        // The reload comes after the inserts, so that the lists it loads are built from the rows
        // above and not from an earlier state.
        DataLinks::reloadlists();
    }
    void addGroup(const QString& key, const QString& description)
    {
        db().execNative(
            QStringLiteral("INSERT INTO sizegroups (db, k, Description) VALUES ('HQ', ?, ?)"),
            {key, description});
    }
    // A size without a deleted value counts as current; the empty default stands for that.
    void addSize(const QString& key, const QString& group, const QString& size, int order,
                 const QVariant& deleted = {})
    {
        db().execNative(QStringLiteral("INSERT INTO sizes (db, k, sizegroup, [size], listorder, "
                                       "deleted) VALUES ('HQ', ?, ?, ?, ?, ?)"),
                        {key, group, size, order, deleted});
    }

    // Each row has its own drop-down, so the list is read from the style of the cell in column 2
    // and not from the column. Every item becomes "key=text", which lets one comparison check
    // keys, texts and order. A cell without a list gives an empty result.
    static QStringList sizesOf(Grid& grid, int row)
    {
        const GridDropDownList* list = grid.cell(row, 2).style().edit.listIfAny();
        QStringList texts;
        for (int i = 0; list && i < list->count(); ++i)
            texts << list->item(i).key + QLatin1Char('=') + list->item(i).text;
        return texts;
    }
};

TEST_F(ListCodeSizes, GroupsWithEqualDescriptionsStayApart)
{
    Grid grid;
    ListCode::fillSizes(grid);
    // The grid must be left with redraw switched on once it has been filled.
    EXPECT_TRUE(grid.redraw());
    ASSERT_EQ(grid.rowCount(), 3);

    struct Row
    {
        const char* group;
        const char* description;
        QStringList sizes;
    };
    // Sorted by description; the two "Shirts" keep the order of their keys.
    const Row expected[] = {
        {"HQ.g3", "Belts", {"HQ.s4=2"}},
        {"HQ.g1", "Shirts", {"HQ.s2=S", "HQ.s1=M"}},
        {"HQ.g2", "Shirts", {"HQ.s3=Kids 6"}},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid.text(row, QStringLiteral("k")), QString::fromLatin1(expected[row].group));
        EXPECT_EQ(grid.text(row, QStringLiteral("sizegroup")),
                  QString::fromLatin1(expected[row].description));
        EXPECT_EQ(sizesOf(grid, row), expected[row].sizes);
        // No size is chosen yet, and the value must be absent, not merely an empty text.
        EXPECT_FALSE(grid.hasValue(row, QStringLiteral("size")));
    }

    const GridLevel& level = grid.topLevel();
    ASSERT_EQ(level.columnCount(), 3);
    EXPECT_EQ(level.column(1).caption(), QStringLiteral("Size Group"));
    EXPECT_EQ(level.column(2).caption(), QStringLiteral("Default for this student"));
    EXPECT_EQ(level.column(2).key(), QStringLiteral("size"));
    EXPECT_EQ(level.column(2).style().edit.kind, GridEditSettings::DropDown);
    EXPECT_EQ(level.column(2).style().edit.start, GridEditSettings::SingleClick);
    EXPECT_EQ(level.column(1).style().textAlignment, ListCode::alignmentOf(5));
}

// The member's stored sizes are matched to the grid rows by group key. Size and oldsize both
// receive the stored key, so after loading they are equal.
TEST_F(ListCodeSizes, MemberSizesFillSizeAndOldSizeOfTheirGroupOnly)
{
    Grid grid;
    ListCode::fillSizes(grid);
    // The second record names a group that has no row in the grid. Loading must pass over it
    // without failing and without putting HQ.s9 anywhere.
    db().execNative(
        QStringLiteral("INSERT INTO [member sizes] (db, memberk, sizegroup, sizek) VALUES "
                       "('HQ', 'HQ.m1', 'HQ.g1', 'HQ.s1'), ('HQ', 'HQ.m1', 'HQ.gone', 'HQ.s9')"));
    auto sizes = db().openRecordset(
        QStringLiteral("select * from [Member sizes] where memberk=? and deleted is null"),
        {QStringLiteral("HQ.m1")});
    ListCode::loadMemberSizes(grid, *sizes);

    EXPECT_TRUE(grid.redraw());
    for (int row = 0; row < grid.rowCount(); ++row) {
        SCOPED_TRACE(row);
        // Only the HQ.g1 row may carry a size. The HQ.g2 row has the same description, so a match
        // by description would fill it too and fail here.
        const bool chosen = grid.text(row, QStringLiteral("k")) == QLatin1String("HQ.g1");
        EXPECT_EQ(grid.text(row, QStringLiteral("size")), chosen ? QStringLiteral("HQ.s1") : "");
        EXPECT_EQ(grid.text(row, QStringLiteral("oldsize")), chosen ? QStringLiteral("HQ.s1") : "");
    }
    // The cell shows the chosen item of its own list.
    const int shirts = grid.text(1, QStringLiteral("k")) == QLatin1String("HQ.g1") ? 1 : 2;
    // The cell's value is the key HQ.s1. The text M comes from looking that key up in the row's
    // own drop-down.
    EXPECT_EQ(grid.cell(shirts, 2).displayText(), QStringLiteral("M"));
}

} // namespace
