// The location window's class and room lists, the supplier list and the member's attended
// classes grouped by month.
#include "lists/ui/ListCodeLists.h"

#include "core/ui/DataLinksCombos.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "tests/support/SchemaTest.h"

#include <QPixmap>

namespace {

// The tests share one grid member and a few helpers for inserting rows. The test framework builds
// a new fixture object for each test, so every test starts with an unused grid.
class ListCodeLists : public SchemaTest
{
protected:
    void TearDown() override
    {
        // The class list test installs an icon source that refers to its own local icon, so the
        // source must be cleared before other tests look up icons.
        DataLinks::setIconSource({});
        SchemaTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { db().execNative(sql, params); }

    // The member window's query for the attended-classes tab.
    std::unique_ptr<Db::Recordset> attendedClasses(const QString& member)
    {
        // The inner joins drop an attendance whose class time, class, location, room or art cannot
        // be found. Days come newest first and, within a day, start times come earliest first;
        // fillClasses is handed the rows in that order.
        return db().openRecordset(
            QStringLiteral(
                "SELECT Attendance.k, Attendance.[When], ClassTimes.[Start Time], "
                "Classes.Description, art.name, Dojangs.Dojang, Rooms.room "
                "FROM ((((Attendance INNER JOIN ClassTimes ON Attendance.Class = ClassTimes.k) "
                "INNER JOIN Classes ON ClassTimes.class = Classes.k) INNER JOIN Dojangs ON "
                "Classes.Dojang = Dojangs.k) INNER JOIN Rooms ON ClassTimes.roomk = Rooms.k) "
                "INNER JOIN Art ON Classes.art = Art.k "
                "WHERE (((Attendance.deleted) Is Null) AND ((ClassTimes.deleted) Is Null) AND "
                "((Attendance.Member)=?)) order by [when] desc,[start time]"),
            {member});
    }

    // All attendances are for member HQ.m1. The day is stored as a serial number without a time;
    // the time shown in the list comes from the class time.
    void attend(const QString& key, const QDate& day, const QString& classTime,
                const QVariant& deleted = {})
    {
        exec(QStringLiteral("INSERT INTO Attendance (db, k, member, class, [when], deleted) "
                            "VALUES ('HQ', ?, 'HQ.m1', ?, ?, ?)"),
             {key, classTime, Db::toSerial(day), deleted});
    }

    Grid m_grid;
};

// The suppliers come from a query of constants, which lets each row stand for one case: zero,
// NULL, a real amount, an inactive supplier, and the stock adjustment entry.
TEST_F(ListCodeLists, SuppliersSkipAdjustmentWithBoldCountsAndOwedInRed)
{
    ListCode::supplierCols(m_grid);
    // The first SELECT names the columns for the whole union. Its row has the key "Adjustment" and
    // an amount of 99.5, and it must still be left out.
    auto suppliers = db().openNative(QStringLiteral(
        "SELECT 'Stock Adjustment' AS title, 'Adjustment' AS k, 'Stock Adjustment' AS name, "
        "  0 AS notsent, 0 AS [open], 99.5 AS towe, 0 AS Active "
        "UNION ALL SELECT 'Budo Supply', 'HQ.1', 'Budo Supply', 2, 0, 12.5, 1 "
        "UNION ALL SELECT 'Acme Mats', 'HQ.2', 'Acme Mats', 0, 3, NULL, 1 "
        "UNION ALL SELECT 'Zen Wear', 'HQ.3', 'Zen Wear', NULL, NULL, 0, 1 "
        "UNION ALL SELECT 'Gone Ltd', 'HQ.4', 'Gone Ltd', 0, 0, 0, 0"));
    ListCode::fillSuppliers(m_grid, *suppliers);
    EXPECT_TRUE(m_grid.redraw());

    struct Row
    {
        const char* name;
        const char* notsent; // "" : empty cell
        const char* open;
        const char* owe;
        int active;
    };
    // Sorted by name; no "Adjustment" row.
    const Row expected[] = {
        {"Acme Mats", "", "3", "", 1},
        {"Budo Supply", "2", "", "12.5", 1},
        {"Gone Ltd", "", "", "", 0},
        {"Zen Wear", "", "", "", 1},
    };
    // The inactive Gone Ltd is counted as well: it is in the grid, only not shown.
    ASSERT_EQ(m_grid.rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        const Row& r = expected[row];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(m_grid.rowText(row), QString::fromLatin1(r.name));
        EXPECT_EQ(m_grid.text(row, QStringLiteral("is")), QStringLiteral("Supplier"));
        EXPECT_EQ(m_grid.text(row, QStringLiteral("name")), QString::fromLatin1(r.name));
        // Zero and NULL must both give an empty cell. Acme Mats has 0 not sent and NULL owed, Zen
        // Wear has NULL counts and 0 owed, and all of these come out blank.
        for (const auto& [key, text] : {std::pair{"notsent", r.notsent}, std::pair{"open", r.open},
                                        std::pair{"owe", r.owe}}) {
            SCOPED_TRACE(key);
            const QString column = QString::fromLatin1(key);
            const int col = m_grid.topLevel().columnIndex(column);
            EXPECT_EQ(m_grid.text(row, column), QString::fromLatin1(text));
            // Bold goes with content: a count or amount that is shown is bold, an empty cell is
            // not.
            EXPECT_EQ(m_grid.cellView(row, col).look.bold, *text != '\0');
        }
        const Grid::CellView owe = m_grid.cellView(row, 4);
        // Red marks an amount owed, so only Budo Supply with 12.5 gets it; the others keep black.
        EXPECT_EQ(owe.look.textColour, *r.owe ? QColor(Qt::red) : QColor(Qt::black));
        EXPECT_EQ(m_grid.cellView(row, 5).check, r.active ? Qt::Checked : Qt::Unchecked);
        // The filter value does the hiding: active suppliers have 0 and are shown, inactive ones
        // have 1 and are not.
        EXPECT_EQ(m_grid.filterValue(row), r.active ? 0 : 1);
        EXPECT_EQ(m_grid.isRowShown(row), r.active == 1);
    }
    // Row 1 is Budo Supply. Its amount must be held as a currency value and not as text, although
    // the text compared above is "12.5".
    EXPECT_TRUE(m_grid.value(1, QStringLiteral("owe")).canConvert<Db::Currency>());

    // Header pictures for the name and the two counts.
    for (int col : {1, 2, 3})
        EXPECT_FALSE(m_grid.headerView(col).picture.isNull()) << col;
    EXPECT_EQ(m_grid.topLevel().column(4).style().format, QStringLiteral("*Currency*"));
    EXPECT_EQ(m_grid.topLevel().column(5).style().edit.kind, GridEditSettings::CheckBox);
}

// fillClasses puts a month row in front of each run of attendances from the same month. It shows
// the month in the date column and has no key, so it can be told from a real attendance.
TEST_F(ListCodeLists, ClassTimesShowUnderBoldMonthRowsNewestFirst)
{
    exec(QStringLiteral("INSERT INTO art (db, k, name) VALUES ('HQ', 'HQ.a1', 'Karate')"));
    exec(QStringLiteral("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.d1', 'North')"));
    exec(QStringLiteral("INSERT INTO Rooms (db, k, dojang, room) VALUES ('HQ', 'HQ.r1', "
                        "'HQ.d1', 'Hall A')"));
    exec(QStringLiteral("INSERT INTO Classes (db, k, dojang, art, description) VALUES "
                        "('HQ', 'HQ.c1', 'HQ.d1', 'HQ.a1', 'Juniors')"));
    // Start times are minutes after midnight: 585 is 9 hours 45 minutes, shown as 9:45 am, and
    // 1110 is 18 hours 30 minutes, shown as 6:30 pm.
    exec(QStringLiteral("INSERT INTO ClassTimes (db, k, class, roomk, [start time]) VALUES "
                        "('HQ', 'HQ.t1', 'HQ.c1', 'HQ.r1', 585), "
                        "('HQ', 'HQ.t2', 'HQ.c1', 'HQ.r1', 1110)"));
    // The October class is added first but must come last. The two classes on November 12 are
    // added with the later one first, so their order in the list has to come from the start time.
    attend(QStringLiteral("HQ.x1"), QDate(2024, 10, 3), QStringLiteral("HQ.t1"));
    attend(QStringLiteral("HQ.x2"), QDate(2024, 11, 12), QStringLiteral("HQ.t2"));
    attend(QStringLiteral("HQ.x3"), QDate(2024, 11, 12), QStringLiteral("HQ.t1"));
    // This one has a deleted value, so the query leaves it out; November has two classes and not
    // three.
    attend(QStringLiteral("HQ.x4"), QDate(2024, 11, 5), QStringLiteral("HQ.t1"), 45600.0);

    ListCode::classCols(m_grid);
    auto classes = attendedClasses(QStringLiteral("HQ.m1"));
    ListCode::fillClasses(m_grid, *classes);
    EXPECT_TRUE(m_grid.redraw());

    struct Row
    {
        int depth;
        const char* date;
        const char* time;
        const char* className;
        const char* key;
    };
    // Three attendances in two months make five rows. The class rows are one level deeper than
    // their month row, and the time cell of a month row holds two spaces, not an empty text.
    const Row expected[] = {
        {0, "Nov 2024", "  ", "", ""},
        {1, "11/12/2024", "9:45 am", "Juniors", "HQ.x3"},
        {1, "11/12/2024", "6:30 pm", "Juniors", "HQ.x2"},
        {0, "Oct 2024", "  ", "", ""},
        {1, "10/3/2024", "9:45 am", "Juniors", "HQ.x1"},
    };
    ASSERT_EQ(m_grid.rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        const Row& r = expected[row];
        SCOPED_TRACE(row);
        EXPECT_EQ(m_grid.rowDepth(row), r.depth);
        EXPECT_EQ(m_grid.cellView(row, 1).text, QString::fromLatin1(r.date));
        EXPECT_EQ(m_grid.cellView(row, 2).text, QString::fromLatin1(r.time));
        EXPECT_EQ(m_grid.cellView(row, 1).look.bold, r.depth == 0);
        EXPECT_EQ(m_grid.text(row, QStringLiteral("class")), QString::fromLatin1(r.className));
        EXPECT_EQ(m_grid.text(row, QStringLiteral("k")), QString::fromLatin1(r.key));
        if (r.depth == 1) {
            EXPECT_EQ(m_grid.text(row, QStringLiteral("art")), QStringLiteral("Karate"));
            EXPECT_EQ(m_grid.text(row, QStringLiteral("venue")), QStringLiteral("North"));
            EXPECT_EQ(m_grid.text(row, QStringLiteral("room")), QStringLiteral("Hall A"));
        }
    }

    // The sort key names nothing the rows hold: sorting again keeps the order.
    m_grid.sortNow();
    // Row 1 is still the earlier class of November 12, and row 3 is still the October heading.
    EXPECT_EQ(m_grid.text(1, QStringLiteral("k")), QStringLiteral("HQ.x3"));
    EXPECT_EQ(m_grid.cellView(3, 1).text, QStringLiteral("Oct 2024"));

    // With no attendance there is no month row either, and the grid must have redraw on even
    // though nothing was added.
    Grid empty;
    ListCode::classCols(empty);
    auto none = attendedClasses(QStringLiteral("HQ.nobody"));
    ListCode::fillClasses(empty, *none);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_TRUE(empty.redraw());
}

TEST_F(ListCodeLists, ClassListOffersEveryArtWithItsIconWhenItHasOne)
{
    // Judo is deleted and has display 0, yet it must still be offered. It is also added first,
    // while Aikido has to lead the list.
    exec(QStringLiteral("INSERT INTO art (db, k, name, display, deleted) VALUES "
                        "('HQ', 'HQ.a2', 'Judo', 0, 45000), ('HQ', 'HQ.a1', 'Aikido', 1, NULL)"));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    const QIcon aikido(pixmap);
    // Icons of arts are looked up with "art|" in front of the key, unlike belts, which use the
    // bare key.
    DataLinks::setIconSource(
        [&](const QString& key) { return key == QLatin1String("art|HQ.a1") ? aikido : QIcon(); });

    // The second argument is the sort key; it is checked on the level at the end of the test.
    ListCode::artList(m_grid, QStringLiteral("name"));
    const GridLevel& level = m_grid.topLevel();
    ASSERT_EQ(level.columnCount(), 5);
    EXPECT_EQ(level.column(0).width(), 0);
    const GridDropDownList* arts = level.column(1).style().edit.listIfAny();
    // The checks below use this pointer, so a column without a list must end the test here.
    ASSERT_NE(arts, nullptr);
    ASSERT_EQ(arts->count(), 2);
    EXPECT_EQ(arts->item(0).text, QStringLiteral("Aikido"));
    EXPECT_EQ(arts->item(0).picture.cacheKey(), aikido.cacheKey());
    EXPECT_EQ(arts->item(1).key, QStringLiteral("HQ.a2"));
    EXPECT_TRUE(arts->item(1).picture.isNull());

    struct Case
    {
        int column;
        const char* caption;
        const char* key;
        double width;
        int editKind; // -1: none
        int editStart;
    };
    const Case cases[] = {
        {1, "Art", "art", 1900, GridEditSettings::DropDown, GridEditSettings::CurrentCell},
        {2, "Class", "name", 1400, GridEditSettings::Text, GridEditSettings::CurrentCell},
        {3, "Color", "", 1200, -1, -1},
        {4, "Active", "active", 500, GridEditSettings::CheckBox, GridEditSettings::SingleClick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const GridColumn& column = level.column(c.column);
        EXPECT_EQ(column.caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(column.key(), QString::fromLatin1(c.key));
        EXPECT_EQ(column.width(), c.width);
        // Kind and start are optional, so both are turned into an optional number, with -1 for
        // unset. That is how the table can say that Color has no editor.
        EXPECT_EQ(std::optional<int>(column.style().edit.kind).value_or(-1), c.editKind);
        EXPECT_EQ(std::optional<int>(column.style().edit.start).value_or(-1), c.editStart);
    }
    EXPECT_EQ(level.sortKey(0), QStringLiteral("name"));
}

// The rent column is tested twice over: first its settings, then the text it makes from a real
// currency value.
TEST_F(ListCodeLists, RoomsShowTheirRentAsMoney)
{
    ListCode::roomCols(m_grid, QStringLiteral("name"));
    const GridLevel& level = m_grid.topLevel();
    ASSERT_EQ(level.columnCount(), 4);
    EXPECT_EQ(level.column(1).caption(), QStringLiteral("Room"));
    EXPECT_EQ(level.column(1).width(), 2600);
    EXPECT_EQ(level.column(2).caption(), QStringLiteral("Color"));
    const GridColumn& rent = level.column(3);
    EXPECT_EQ(rent.caption(), QStringLiteral("Rental Rate/Hr"));
    EXPECT_EQ(rent.key(), QStringLiteral("rent"));
    EXPECT_EQ(rent.width(), 1600);
    EXPECT_EQ(rent.style().textAlignment, ListCode::alignmentOf(8));

    const int row = m_grid.addRow(QString());
    // A raw currency value counts ten-thousandths, so 225000 is 22.5, which the cell must show as
    // $22.50.
    m_grid.setValue(row, QStringLiteral("rent"),
                    QVariant::fromValue(Db::Currency::fromRaw(225000)));
    EXPECT_EQ(m_grid.cellView(row, 3).text, QStringLiteral("$22.50"));
}

} // namespace
