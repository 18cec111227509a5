// The art editor's rating and grade lists: numeric sorting, colours, deleted grades and the
// fee-group drop-down.
#include "lists/ui/ListCodeArtEditor.h"

#include "core/DataLinks.h"
#include "core/cComboData.h"
#include "core/ui/DataLinksCombos.h"
#include "lists/ui/ListCodeDropDowns.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "tests/support/SchemaTest.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>

namespace {

// Each test writes belts or ratings for the art HQ.1 straight into the database, lets ListCode
// fill m_grid from a recordset, and checks the resulting cells. Going through the real tables also
// covers how Null columns arrive in the grid.
class ListCodeArtEditor : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        DataLinks::reloadlists();
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::green);
        m_beltIcon = QIcon(pixmap);
        // Answers with an icon for the key "missing" and an empty one otherwise, so a row showing
        // m_beltIcon proves that this key was asked for.
        DataLinks::setIconSource([this](const QString& key) {
            return key == QLatin1String("missing") ? m_beltIcon : QIcon();
        });
    }
    void TearDown() override
    {
        // The icon source captures this fixture, so it is cleared before the fixture goes; a later
        // icon request would otherwise call into a destroyed object.
        DataLinks::setIconSource({});
        SchemaTest::TearDown();
    }

    // Points 40, time 3, age 12 and package HQ.p1 are the same for each grade, and the
    // deleted-grade test reads them back. A default QVariant stores Null, which here means no
    // level, no colour or not deleted.
    void addGrade(const QString& key, const QVariant& level, const QString& name,
                  const QVariant& colour = {}, const QVariant& deleted = {})
    {
        db().execNative(QStringLiteral("INSERT INTO belts (db, k, art, [level], description, "
                                       "points, [time], age, package, colour, deleted) "
                                       "VALUES ('HQ', ?, 'HQ.1', ?, ?, 40, 3, 12, 'HQ.p1', ?, ?)"),
                        {key, level, name, colour, deleted});
    }
    // The rating's colour goes into the font column, and a Null there means it has none of its
    // own.
    void addRating(const QString& key, int points, const QString& name, const QVariant& font,
                   bool call)
    {
        db().execNative(QStringLiteral("INSERT INTO ratings (db, k, artk, name, points, font, "
                                       "[call]) VALUES ('HQ', ?, 'HQ.1', ?, ?, ?, ?)"),
                        {key, name, points, font, call ? 1 : 0});
    }

    // The grade list of the art, as the art editor opens it.
    Grid& loadGrades(QString sortKey = {})
    {
        // Columns come first, then the rows that fill them. gradeCols writes its default into an
        // empty sort key, which is why sortKey is taken by value: the caller's string stays as it
        // was.
        ListCode::gradeCols(m_grid, sortKey);
        auto grades = db().openRecordset(QStringLiteral("select * from [belts] where [art]=?"),
                                         {QStringLiteral("HQ.1")});
        ListCode::fillGrades(m_grid, *grades);
        return m_grid;
    }
    // Searches by key because sorting moves rows away from the order they were inserted in.
    // Returns -1 when the key is absent.
    int rowOf(const QString& key)
    {
        for (int row = 0; row < m_grid.rowCount(); ++row) {
            if (m_grid.text(row, QStringLiteral("k")) == key)
                return row;
        }
        return -1;
    }

    Grid m_grid;
    QIcon m_beltIcon;
};

TEST_F(ListCodeArtEditor, GradeColumnsAndTheDefaultSortKey)
{
    // One entry per column from column 1 on, in grid order. The limits count for whole-number
    // editors alone and are left at 0 elsewhere.
    struct Case
    {
        const char* caption;
        const char* key;
        double width;
        bool visible;
        int editKind; // -1: no editor
        int minimum;
        int maximum;
    };
    const Case cases[] = {
        {"Icon", "", 600, true, -1, 0, 0},
        {"Name", "description", 2000, true, GridEditSettings::Text, 0, 0},
        {"Color", "colordisplay", 600, true, -1, 0, 0},
        {"Min Points", "points", 1000, true, GridEditSettings::WholeNumber, 0, 32000},
        {"Min Months", "months", 1000, true, GridEditSettings::WholeNumber, 0, 32000},
        {"Min Age", "age", 1000, true, GridEditSettings::WholeNumber, 0, 200},
        {"GRADE", "grade", GridColumn::kDefaultWidth, false, -1, 0, 0},
        {"Package", "package", 1600, false, GridEditSettings::DropDown, 0, 0},
    };
    QString sortKey;
    ListCode::gradeCols(m_grid, sortKey);
    EXPECT_EQ(sortKey, QStringLiteral("grade"));
    GridLevel& level = m_grid.topLevel();
    // The eight columns of the table plus column 0, which the table leaves out.
    ASSERT_EQ(level.columnCount(), 9);
    for (int col = 1; col <= 8; ++col) {
        // Shifted by one because the table starts at column 1: column 4 is checked against
        // cases[3], "Min Points".
        const Case& c = cases[col - 1];
        SCOPED_TRACE(c.caption);
        const GridColumn& column = level.column(col);
        const GridEditSettings& edit = column.style().edit;
        EXPECT_EQ(column.caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(column.key(), QString::fromLatin1(c.key));
        EXPECT_EQ(column.width(), c.width);
        EXPECT_EQ(column.isVisible(), c.visible);
        // The kind may be unset; going through an optional turns that into -1, so columns with and
        // without an editor share one comparison.
        EXPECT_EQ(std::optional<int>(edit.kind).value_or(-1), c.editKind);
        if (c.editKind == GridEditSettings::WholeNumber) {
            EXPECT_EQ(edit.start, GridEditSettings::CurrentCell);
            EXPECT_EQ(edit.minimum, c.minimum);
            EXPECT_EQ(edit.maximum, c.maximum);
        }
    }

    // A key given by the caller is kept, unlike the empty one above that became "grade", and it
    // must reach the grid's sorting with numeric comparison.
    QString given = QStringLiteral("points");
    Grid other;
    ListCode::gradeCols(other, given);
    EXPECT_EQ(given, QStringLiteral("points"));
    EXPECT_EQ(other.allLevels().sortKey(0), QStringLiteral("points"));
    EXPECT_EQ(other.allLevels().sortCompare(0), GridLevel::CompareNumeric);
}

TEST_F(ListCodeArtEditor, AGradeWithoutLevelSortsFirstWithoutIcon)
{
    // Inserted as 10, Null, 2, an order that differs from the expected one, so rows left unsorted
    // would fail.
    addGrade(QStringLiteral("HQ.b10"), 10, QStringLiteral("Black"));
    addGrade(QStringLiteral("HQ.bn"), QVariant(), QStringLiteral("Unranked"));
    addGrade(QStringLiteral("HQ.b2"), 2, QStringLiteral("Yellow"));
    loadGrades();

    // Numerically: 0, 2, 10 (as text, "10" would come before "2").
    QStringList order;
    for (int row = 0; row < m_grid.rowCount(); ++row)
        order << m_grid.text(row, QStringLiteral("description"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("Unranked"), QStringLiteral("Yellow"),
                                  QStringLiteral("Black")}));
    // The Null level is stored as a real 0 and not left empty, which puts the grade ahead of 2 and
    // 10.
    ASSERT_TRUE(m_grid.hasValue(0, QStringLiteral("grade")));
    EXPECT_EQ(m_grid.value(0, QStringLiteral("grade")).toInt(), 0);
    EXPECT_TRUE(m_grid.cellView(0, 1).picture.isNull());
    // A graded belt without its own icon shows the "missing" picture.
    EXPECT_EQ(m_grid.cellView(1, 1).picture.cacheKey(), m_beltIcon.cacheKey());
    // Filling must leave the grid with drawing switched on.
    EXPECT_TRUE(m_grid.redraw());
}

TEST_F(ListCodeArtEditor, ADeletedGradeIsGreyItalicStruckThroughAndNotEditable)
{
    // Red is the lowest byte here, the reverse of the usual RRGGBB: 0xFF0000 is 255 * 65536, pure
    // blue.
    const qint64 blue = 0xFF0000; // red + 256 green + 65536 blue
    // The deleted grade has the same blue as the live one, so differences between their colour
    // cells come from the deletion. A value in the deleted column marks it; the other two have
    // Null there.
    addGrade(QStringLiteral("HQ.del"), 1, QStringLiteral("Old orange"), blue, 45000.5);
    addGrade(QStringLiteral("HQ.blue"), 2, QStringLiteral("Blue"), blue);
    addGrade(QStringLiteral("HQ.none"), 3, QStringLiteral("No colour"));
    loadGrades();

    // Taken from the palette because the disabled text colour depends on the platform and theme.
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    const int deleted = rowOf(QStringLiteral("HQ.del"));
    // Stops the test when the row is missing, as -1 must not be used as a row number below.
    ASSERT_GE(deleted, 0);
    EXPECT_EQ(m_grid.text(deleted, QStringLiteral("description")), QStringLiteral("Old orange"));
    EXPECT_EQ(m_grid.value(deleted, QStringLiteral("deleted")).toDouble(), 45000.5);
    // The stored blue is not copied to a deleted row, although the belt has one.
    EXPECT_FALSE(m_grid.hasValue(deleted, QStringLiteral("color")));
    // Covers column 0 and the hidden columns too, so the look has to apply to the whole row.
    for (int col = 0; col < 9; ++col) {
        SCOPED_TRACE(col);
        const Grid::CellView view = m_grid.cellView(deleted, col);
        EXPECT_EQ(view.look.textColour, grey);
        EXPECT_EQ(view.look.selectedTextColour, grey);
        EXPECT_TRUE(view.look.italic);
        EXPECT_TRUE(view.look.strikeOut);
        EXPECT_EQ(view.look.editStart, GridEditSettings::Never);
    }
    // Its colour cell keeps the default colour.
    EXPECT_EQ(m_grid.cellView(deleted, 3).look.backColour, QColor(Qt::white));

    const int live = rowOf(QStringLiteral("HQ.blue"));
    EXPECT_EQ(m_grid.value(live, QStringLiteral("color")).toLongLong(), blue);
    EXPECT_EQ(m_grid.cellView(live, 3).look.backColour, QColor(Qt::blue));
    EXPECT_FALSE(m_grid.cellView(live, 2).look.italic);
    // The live row keeps the column's own edit start, so Never above belongs to the deleted row
    // and not to the column.
    EXPECT_EQ(m_grid.cellView(live, 2).look.editStart, GridEditSettings::CurrentCell);
    // Without a colour of its own the value is the colour the cell shows.
    EXPECT_EQ(m_grid.value(rowOf(QStringLiteral("HQ.none")), QStringLiteral("color")).toLongLong(),
              0xFFFFFF);

    // The "months" cell is filled from the table's time column, where addGrade stored 3.
    for (const auto& [field, value] : {std::pair{"months", 3}, std::pair{"age", 12}}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(m_grid.value(live, QString::fromLatin1(field)).toInt(), value);
    }
    EXPECT_EQ(m_grid.text(live, QStringLiteral("package")), QStringLiteral("HQ.p1"));
    EXPECT_EQ(m_grid.value(live, QStringLiteral("points")).toInt(), 40);
}

TEST_F(ListCodeArtEditor, APackageListOffersGradingPackagesAndStaysFiltered)
{
    // One group of type 1 and two of type 2; the list must drop the first. The keys run against
    // the alphabet, so sorting by key and by text give different results.
    db().execNative(QStringLiteral(
        "INSERT INTO [Fee Groups] (db, k, description, type) VALUES "
        "('HQ', 'HQ.f1', 'Monthly fees', 1), ('HQ', 'HQ.f2', 'Grading to yellow', 2), "
        "('HQ', 'HQ.f3', 'Black belt grading', 2)"));
    QString sortKey;
    // Setting up the columns is enough to build the drop-down; no grade has to be loaded.
    ListCode::gradeCols(m_grid, sortKey);

    const GridDropDownList* list = m_grid.topLevel().column(8).style().edit.listIfAny();
    ASSERT_NE(list, nullptr);
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i).key + QLatin1Char('=') + list->item(i).text;
    // An empty entry leads, so a grade can go without a package. Then "Black belt grading"
    // precedes "Grading to yellow", although HQ.f3 comes after HQ.f2 by key.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("="), QStringLiteral("HQ.f3=Black belt grading"),
                                  QStringLiteral("HQ.f2=Grading to yellow")}));
    // The filter remains on the shared fee-group recordset after the list is built, so its count
    // is 2 of the 3 groups until the filter changes.
    EXPECT_EQ(DataLinks::gFeeGroups().Recordset().filter(), QStringLiteral("[type]=2"));
    EXPECT_EQ(DataLinks::gFeeGroups().Recordset().recordCount(), 2);
}

TEST_F(ListCodeArtEditor, RatingsTakeTheirOwnColourAndSortByPointsAsNumbers)
{
    // As text, 100, 20, 3 is already in ascending order, so the reversed result expected below can
    // come only from comparing numbers.
    addRating(QStringLiteral("HQ.r1"), 100, QStringLiteral("Keen"), 255, true);
    addRating(QStringLiteral("HQ.r2"), 20, QStringLiteral("Regular"), QVariant(), false);
    addRating(QStringLiteral("HQ.r3"), 3, QStringLiteral("Rare"), 0x00FF00, false);

    QString sortKey;
    ListCode::ratingCols(m_grid, sortKey);
    EXPECT_EQ(sortKey, QStringLiteral("points"));
    const GridLevel& level = m_grid.topLevel();
    ASSERT_EQ(level.columnCount(), 5);
    EXPECT_EQ(level.column(1).caption(), QStringLiteral("Min Points"));
    EXPECT_EQ(level.column(1).style().edit.maximum, 32000);
    EXPECT_EQ(level.column(2).style().edit.start, GridEditSettings::CurrentCell);
    EXPECT_EQ(level.column(3).width(), 600);
    EXPECT_FALSE(level.column(4).isVisible());
    EXPECT_EQ(level.column(4).style().edit.kind, GridEditSettings::CheckBox);

    // Rows come by key order, so the Null colour follows a red rating.
    auto ratings = db().openRecordset(
        QStringLiteral("select * from ratings where artk=? order by k"), {QStringLiteral("HQ.1")});
    // "Regular" is read straight after the red "Keen" and must come out as 0, black; a colour
    // carried over from the previous record would show as 255.
    ListCode::fillRatings(m_grid, *ratings);
    EXPECT_TRUE(m_grid.redraw());

    struct Row
    {
        const char* name;
        qint64 colour;
        QColor shown;
        int call;
    };
    // In ascending points: 3, 20, 100. The colours have red in the lowest byte, so 255 is red and
    // 0x00FF00 is green.
    const Row expected[] = {
        {"Rare", 0x00FF00, QColor(Qt::green), 0},
        {"Regular", 0, QColor(Qt::black), 0},
        {"Keen", 255, QColor(Qt::red), 1},
    };
    // Stops here on a wrong count, so the loop does not read rows that are not there.
    ASSERT_EQ(m_grid.rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const Row& r = expected[row];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(m_grid.text(row, QStringLiteral("name")), QString::fromLatin1(r.name));
        EXPECT_EQ(m_grid.value(row, QStringLiteral("color")).toLongLong(), r.colour);
        // The name in column 2 is written in the rating's colour and column 3 is filled with it.
        // The selected background is the same, so selecting a row does not hide the colour.
        EXPECT_EQ(m_grid.cellView(row, 2).look.textColour, r.shown);
        EXPECT_EQ(m_grid.cellView(row, 3).look.backColour, r.shown);
        EXPECT_EQ(m_grid.cellView(row, 3).look.selectedBackColour, r.shown);
        // The stored 1 or 0 must show as a check state, since column 4 is a check-box column.
        EXPECT_EQ(m_grid.cellView(row, 4).check, r.call ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace
