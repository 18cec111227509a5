// The grading events window's member list: default sort keys, widths from the layout copy,
// and the belt, location and grading-event drop-downs.
#include "lists/ui/ListCodeEvents.h"

#include "core/ui/DataLinksCombos.h"
#include "lists/cformdefault.h"
#include "lists/mLocale.h"
#include "lists/ui/ListCode.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "tests/support/SchemaTest.h"

#include <QPixmap>

namespace {

// Every call makes a new icon with its own cache key, while copies of one icon share theirs. The
// belt test relies on this to tell which icon an item got.
QIcon solidIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QStringList itemTexts(const GridDropDownList& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i).text;
    return texts;
}

QStringList itemKeys(const GridDropDownList& list)
{
    QStringList keys;
    for (int i = 0; i < list.count(); ++i)
        keys << list.item(i).key;
    return keys;
}

// Tests in this fixture add their own belts, locations and grading events, then look at the
// drop-downs that are built from them.
class ListCodeEvents : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // The venue list is compared item by item, so locations that already exist would spoil the
        // result.
        db().execNative(QStringLiteral("DELETE FROM [dojangs]"));
        // A fixed locale keeps the results from depending on the machine the tests run on.
        // TearDown resets it for the tests that follow.
        mLocale::initLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The icon source set in a test captures that test's local variables by reference. It has
        // to be dropped here, or a later icon lookup would use variables that no longer exist.
        DataLinks::setIconSource({});
        mLocale::reset();
        SchemaTest::TearDown();
    }

    void addBelt(const QString& key, const QString& art, const QVariant& level,
                 const QString& description)
    {
        db().execNative(QStringLiteral("INSERT INTO belts (db, k, art, [level], description) "
                                       "VALUES ('HQ', ?, ?, ?, ?)"),
                        {key, art, level, description});
    }
    void addDojang(const QString& key, const QString& name)
    {
        db().execNative(QStringLiteral("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', ?, ?)"),
                        {key, name});
    }
    void addGrading(const QString& key, const QVariant& when, const QVariant& description,
                    const QVariant& venue)
    {
        db().execNative(QStringLiteral("INSERT INTO [grading calendar] "
                                       "(db, k, [date and time], Description, Venue) "
                                       "VALUES ('HQ', ?, ?, ?, ?)"),
                        {key, when, description, venue});
    }

    // The list belongs to the column's style, not to single cells, so all rows share it. It is
    // returned by reference, so the tests see the column's list itself.
    GridDropDownList& listOf(Grid& grid, const QString& key)
    {
        return grid.allLevels().column(key).style().edit.list();
    }
};

// The layout is both input and output: eventCols adds the default keys to it when it has none, and
// then the grid sorts by what the layout holds.
TEST_F(ListCodeEvents, DefaultSortKeysOnlyWhenTheLayoutHasNone)
{
    {
        SCOPED_TRACE("a layout without sort keys");
        Grid grid;
        cformdefault layout;
        ListCode::eventCols(grid, QStringLiteral("HQ.1"), layout);
        ASSERT_EQ(layout.numsort, 2);
        QString name;
        // Order starts at -1 so that the 0 checked below must have been written by getsort.
        int order = -1;
        layout.getsort(0, name, order);
        EXPECT_EQ(name, QStringLiteral("firstname"));
        EXPECT_EQ(order, 0);
        layout.getsort(1, name, order);
        EXPECT_EQ(name, QStringLiteral("lastname"));
        EXPECT_EQ(order, 0);
        const GridLevel& all = grid.allLevels();
        // In the layout each name is a sort entry of its own, and the grid likewise gets two
        // separate sort keys.
        EXPECT_EQ(all.sortKey(0), QStringLiteral("firstname"));
        EXPECT_EQ(all.sortKey(1), QStringLiteral("lastname"));
        EXPECT_EQ(all.sorting(), GridLevel::SortingOn);
    }
    {
        SCOPED_TRACE("a layout sorted by grade, downwards");
        Grid grid;
        cformdefault layout;
        layout.addsort(QStringLiteral("Grd"), 1);
        ListCode::eventCols(grid, QStringLiteral("HQ.1"), layout);
        // The count stays at 1: the defaults replace an empty list of sort keys and are not added
        // to an existing one.
        ASSERT_EQ(layout.numsort, 1);
        const GridLevel& all = grid.allLevels();
        EXPECT_EQ(all.sortKey(0), QStringLiteral("Grd"));
        // The 1 stored in the layout becomes the grid's descending order; the 0 of the default
        // keys is the other direction.
        EXPECT_EQ(all.sortOrder(0), GridLevel::Descending);
    }
}

// Two grids are set up side by side, one from an empty layout and one from a layout with a width
// for every captioned column. Each stored width differs from its default, so a mix-up between the
// two shows.
TEST_F(ListCodeEvents, WidthsComeFromTheLayoutElseTheDefaults)
{
    struct Case
    {
        int column;
        const char* caption;
        const char* key;
        double widthWithoutStored;
        qint32 stored;
    };
    // "Member" has no default: the grid's own width stays.
    const Case cases[] = {
        {1, "Member", "membernumber", GridColumn::kDefaultWidth, 1300},
        {2, "Grd", "Grd", 1800, 900},
        {3, "Firstname", "firstname", 1400, 1100},
        {4, "Lastname", "lastname", 2000, 1000},
        {5, "Promoted", "result", 2000, 1700},
        {6, "Venue", "venue", 2400, 1800},
    };
    Grid plain;
    cformdefault empty;
    // The art key is empty here, because only the columns matter and not the belts in the
    // drop-down.
    ListCode::eventCols(plain, QString(), empty);
    Grid stored;
    cformdefault layout;
    for (const Case& c : cases)
        layout.Setcolwidth(c.column, c.stored);
    ListCode::eventCols(stored, QString(), layout);

    // The table covers columns 1 to 6; column 0 makes the seventh.
    ASSERT_EQ(plain.allLevels().columnCount(), 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const GridColumn& column = plain.allLevels().column(c.column);
        EXPECT_EQ(column.caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(column.key(), QString::fromLatin1(c.key));
        EXPECT_EQ(column.width(), c.widthWithoutStored);
        EXPECT_EQ(stored.allLevels().column(c.column).width(), c.stored);
    }
    const GridStyle& member = plain.allLevels().column(1).style();
    EXPECT_EQ(member.textAlignment, ListCode::alignmentOf(5));
    EXPECT_EQ(plain.allLevels().column(2).style().textAlignment, ListCode::alignmentOf(2));
    // Promoted and Venue are the two drop-down columns. One click opens them, and text and picture
    // must have the same alignment.
    for (int col : {5, 6}) {
        const GridStyle& style = plain.allLevels().column(col).style();
        EXPECT_EQ(style.edit.kind, GridEditSettings::DropDown);
        EXPECT_EQ(style.edit.start, GridEditSettings::SingleClick);
        EXPECT_EQ(style.textAlignment, ListCode::alignmentOf(2));
        EXPECT_EQ(style.pictureAlignment, ListCode::alignmentOf(2));
    }
}

TEST_F(ListCodeEvents, PromotedListsTheArtsBeltsAndVenueTheLocations)
{
    // Yellow is added first but has level 2, White has level 1, so the list must read White,
    // Yellow. The third belt belongs to another art and must not appear.
    addBelt(QStringLiteral("HQ.12"), QStringLiteral("HQ.1"), 2, QStringLiteral("Yellow"));
    addBelt(QStringLiteral("HQ.11"), QStringLiteral("HQ.1"), 1, QStringLiteral("White"));
    addBelt(QStringLiteral("HQ.21"), QStringLiteral("HQ.2"), 1, QStringLiteral("Other art"));
    addDojang(QStringLiteral("HQ.5"), QStringLiteral("Westside"));
    addDojang(QStringLiteral("HQ.4"), QStringLiteral("Eastside"));
    const QIcon own = solidIcon(Qt::yellow);
    const QIcon missing = solidIcon(Qt::red);
    // Only HQ.12 has an icon of its own. HQ.11 gets a null icon, and the list must then ask for
    // the key "missing" and use that picture instead.
    DataLinks::setIconSource([&](const QString& key) {
        if (key == QLatin1String("HQ.12"))
            return own;
        return key == QLatin1String("missing") ? missing : QIcon();
    });

    Grid grid;
    cformdefault layout;
    // Twice, as the window does for a second event: the lists are rebuilt, not extended.
    ListCode::eventCols(grid, QStringLiteral("HQ.1"), layout);
    ListCode::eventCols(grid, QStringLiteral("HQ.1"), layout);

    const GridDropDownList& belts = listOf(grid, QStringLiteral("result"));
    EXPECT_EQ(itemKeys(belts), (QStringList{QStringLiteral("HQ.11"), QStringLiteral("HQ.12")}));
    EXPECT_EQ(itemTexts(belts), (QStringList{QStringLiteral("White"), QStringLiteral("Yellow")}));
    // Equal cache keys mean the item holds a copy of the very icon the source returned, not just
    // one that looks like it.
    EXPECT_EQ(belts.item(1).picture.cacheKey(), own.cacheKey());
    EXPECT_EQ(belts.item(0).picture.cacheKey(), missing.cacheKey());
    EXPECT_EQ(belts.item(0).backColour, grid.backColour());
    EXPECT_GT(belts.heightPixels(), 0);

    const GridDropDownList& venues = listOf(grid, QStringLiteral("venue"));
    // The venue list begins with a blank item, so a member can have no venue. The belt list above
    // has no such item. Locations follow with Eastside first, although Westside was added first.
    EXPECT_EQ(itemKeys(venues),
              (QStringList{QString(), QStringLiteral("HQ.4"), QStringLiteral("HQ.5")}));
    EXPECT_EQ(itemTexts(venues),
              (QStringList{QString(), QStringLiteral("Eastside"), QStringLiteral("Westside")}));
}

// The blank venue item does not depend on there being any locations: SetUp has emptied their table
// and the list still has one entry. The belt list has nothing to show and stays at zero.
TEST_F(ListCodeEvents, AnArtWithoutBeltsGivesAnEmptyListAndVenuesStillStartBlank)
{
    Grid grid;
    cformdefault layout;
    ListCode::eventCols(grid, QStringLiteral("HQ.99"), layout);
    EXPECT_EQ(listOf(grid, QStringLiteral("result")).count(), 0);
    const GridDropDownList& venues = listOf(grid, QStringLiteral("venue"));
    ASSERT_EQ(venues.count(), 1);
    EXPECT_TRUE(venues.item(0).key.isEmpty());
    EXPECT_TRUE(venues.item(0).text.isEmpty());

    // The art key is a bound value: a quote in it finds nothing and breaks nothing.
    GridDropDownList list;
    ListCode::fillBeltList(grid, list, QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(list.count(), 0);
}

TEST_F(ListCodeEvents, GradingEventTextsLeaveNullPartsEmpty)
{
    // The calendar stores date and time as one serial number. The time of day is given here but
    // does not appear in the item texts.
    const double march5 = Db::toSerial(QDate(2025, 3, 5), QTime(10, 0));
    const double april2 = Db::toSerial(QDate(2025, 4, 2), QTime(9, 30));
    const double may7 = Db::toSerial(QDate(2025, 5, 7), QTime(18, 0));
    // The events are added as May, March, April, while the list must run from March to May after
    // its blank first item.
    addGrading(QStringLiteral("HQ.3"), may7, QStringLiteral("Black belt"), QVariant());
    addGrading(QStringLiteral("HQ.1"), march5, QStringLiteral("Spring grading"),
               QStringLiteral("Main Hall"));
    addGrading(QStringLiteral("HQ.2"), april2, QVariant(), QStringLiteral("Main Hall"));

    Grid grid;
    GridDropDownList list;
    ListCode::fillGradingList(grid, list);

    // An item is the date, " - ", the description, "@" and the venue. The separators stay when a
    // part is null: April has no description and reads "- @Main Hall", May has no venue and ends
    // in "@".
    const QStringList expected{
        QString(),
        QStringLiteral("Mar 5 2025 - Spring grading@Main Hall"),
        QStringLiteral("Apr 2 2025 - @Main Hall"),
        QStringLiteral("May 7 2025 - Black belt@"),
    };
    EXPECT_EQ(itemTexts(list), expected);
    EXPECT_EQ(itemKeys(list), (QStringList{QString(), QStringLiteral("HQ.1"),
                                           QStringLiteral("HQ.2"), QStringLiteral("HQ.3")}));
    // With every part missing only the separators are left, so an invalid date gives an empty text
    // and no error.
    EXPECT_EQ(ListCode::gradingItemText(QDateTime(), QVariant(), QVariant()),
              QStringLiteral(" - @"));
}

} // namespace
