// What the month window shows as the desk ticks and unticks: the month's and the lesson's
// counts, lesson headers that fit their columns with the whole date in their tip, the chosen
// lesson marked down the grid, and a paid charge that stays when its tick goes.
#include "billing/Financials.h"
#include "members/ui/StudentUpdater.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridHeader.h"
#include "platform/grid/ui/GridView.h"
#include "tests/schedule/MonthSchool.h"

#include <QLabel>
#include <QTest>

// One Monday class and two members without ticks. The window is given a size and shown, because
// the tests click on cells, measure headers and read drawn pixels.
class MonthViewTest : public MonthSchool
{
protected:
    void SetUp() override
    {
        MonthSchool::SetUp();
        classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
        monday = weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
        anna = pupil(QStringLiteral("Anna"), QStringLiteral("Lee"));
        ben = pupil(QStringLiteral("Ben"), QStringLiteral("Okafor"));
        w = open(QDate(2024, 10, 20));
        w->resize(900, 500);
        w->show();
        // Both columns are looked up once; they hold as long as a test keeps to this month and
        // these class times.
        day7 = columnOf(*w, QStringLiteral("7 Mo 6:30"));
        day14 = columnOf(*w, QStringLiteral("14 Mo 6:30"));
    }

    // Scrolls first and takes the rectangle afterwards, since scrolling moves the cell. The click
    // goes to the viewport because visualRect answers in the viewport's coordinates.
    void click(int row, int column)
    {
        GridView* view = w->tlstMonth();
        view->scrollTo(w->grid().itemModel()->indexOfRow(row, column));
        const QRect cell = view->visualRect(w->grid().itemModel()->indexOfRow(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }
    QString monthCount() const { return w->panel(1)->text(); }
    // Asks the header what it paints at the present width, which may be shorter than the column's
    // caption.
    QString shown(int column) const
    {
        return static_cast<GridHeader*>(w->tlstMonth()->header())->shownText(column);
    }
    // Whether the cell is drawn with the chosen lesson's mark down its left edge.
    bool markedDown(int row, int column)
    {
        GridView* view = w->tlstMonth();
        view->scrollTo(w->grid().itemModel()->indexOfRow(row, column));
        const QRect cell = view->visualRect(w->grid().itemModel()->indexOfRow(row, column));
        // The viewport is drawn into an image, and one pixel at the cell's left edge, halfway
        // down, decides. The scroll above has to come first, or the cell could lie outside the
        // image.
        const QImage drawn = view->viewport()->grab().toImage();
        return drawn.pixelColor(cell.left(), cell.center().y()) == QColor(Qt::black);
    }

    QString monday, anna, ben;
    frmMonth* w = nullptr;
    int day7 = 0, day14 = 0;
};

// The count is of members with at least one tick, not of ticks. Anna drops out only when both the
// 7th and the 14th are cleared, which leaves Ben alone.
TEST_F(MonthViewTest, TheMonthsCountFollowsTicksAndUnticks)
{
    const int a = rowOf(*w, QStringLiteral("Anna"));
    const int b = rowOf(*w, QStringLiteral("Ben"));
    EXPECT_EQ(monthCount(), "0 students this month ");
    click(a, day7);
    EXPECT_EQ(monthCount(), "1 student this month ");
    click(a, day14);
    EXPECT_EQ(monthCount(), "1 student this month ") << "a second lesson is the same member";
    click(b, day7);
    EXPECT_EQ(monthCount(), "2 students this month ");
    click(a, day7);
    EXPECT_EQ(monthCount(), "2 students this month ") << "Anna still has the 14th";
    click(a, day14);
    EXPECT_EQ(monthCount(), "1 student this month ");
    // Column 7 is the member's own number of lessons, back to 0 after two ticks and two unticks.
    EXPECT_EQ(w->grid().cellView(a, 7).text, "0");

    // The broadcast's refresh of the two finds the same.
    Members::studentUpdater().doUpdates();
    EXPECT_EQ(monthCount(), "1 student this month ");
    // A full load counts from the tables, so the same text shows that counting click by click did
    // not drift.
    w->reloadstudents();
    EXPECT_EQ(monthCount(), "1 student this month ");
}

TEST_F(MonthViewTest, LessonHeadersShowWhatFitsAndTheWholeDateInTheirTip)
{
    QHeaderView* header = w->tlstMonth()->header();
    // Ordered from longest to shortest, so that a higher index means a shorter form.
    const QStringList forms{"7 Mo 6:30", "7 Mo", "7"};
    // From a column wide enough for the whole caption down to the narrowest lesson.
    int previous = -1;
    // Each text has to fit with 6 pixels to spare and be a shorter form than the one before. The
    // -1 lets any form pass at the first width.
    for (const int pixels : {200, 24}) {
        header->resizeSection(day7, pixels);
        const QString text = shown(day7);
        ASSERT_TRUE(forms.contains(text)) << text.toStdString();
        EXPECT_LE(header->fontMetrics().horizontalAdvance(text), pixels - 6);
        EXPECT_GT(forms.indexOf(text), previous);
        previous = int(forms.indexOf(text));
    }
    EXPECT_EQ(previous, 2) << "the narrowest lesson still shows its day";
    // Widening the column brings the whole caption back, so the shortening is not stored in it.
    header->resizeSection(day7, 200);
    EXPECT_EQ(shown(day7), "7 Mo 6:30");
    EXPECT_EQ(w->grid().itemModel()->headerData(day7, Qt::Horizontal, Qt::ToolTipRole).toString(),
              "Monday, October 7, 2024 18:30");
    EXPECT_EQ(shown(2), "Grd") << "member columns keep their captions";
}

// Checks the mark both in the cell's look and in the pixels drawn. Choosing another lesson moves
// it, and column 0 takes it away.
TEST_F(MonthViewTest, TheChosenLessonIsMarkedDownTheGrid)
{
    const int a = rowOf(*w, QStringLiteral("Anna"));
    ListCode::selectMonthCol(w->grid(), day7);
    EXPECT_EQ(w->grid().cellView(a, day7).look.highlight, GridHighlight::Column);
    EXPECT_TRUE(markedDown(a, day7));
    EXPECT_FALSE(markedDown(a, day14));

    ListCode::selectMonthCol(w->grid(), day14);
    EXPECT_FALSE(markedDown(a, day7));
    EXPECT_TRUE(markedDown(a, day14));
    EXPECT_EQ(w->grid().cellView(a, day7).look.highlight, GridHighlight::None);

    ListCode::selectMonthCol(w->grid(), 0);
    EXPECT_FALSE(markedDown(a, day14));
}

TEST_F(MonthViewTest, UntickingAPaidLessonKeepsItsChargeAndSaysWhereToRefund)
{
    ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
    db().execNative("INSERT INTO [item types] (db, k, name, frequency, [default sell], isstock) "
                    "VALUES ('HQ', 'HQ.casual', 'Casual Lesson', 5, 15, 0)");
    // The window is already open and is not reloaded, so the tick itself has to find this fee.
    db().execNative("UPDATE ClassTimes SET extrafee = 'HQ.casual' WHERE k = ?", {monday});
    const int a = rowOf(*w, QStringLiteral("Anna"));
    click(a, day7);
    // The tick has just created the only order item, so the query needs no condition. Its key ties
    // the payment below to the charge.
    const QString item = db().scalarNative("SELECT k FROM [order items]").toString();
    db().execNative("INSERT INTO payments (db, k, [membership number], amount, stamp) "
                    "VALUES ('HQ', 'HQ.pay', ?, 15, ?)",
                    {anna, QDate(2024, 10, 7)});
    db().execNative("INSERT INTO [payment link] (db, payment, [order], amount) "
                    "VALUES ('HQ', 'HQ.pay', ?, 15)",
                    {item});

    // The second click takes the tick away. The attendance row goes, while the paid charge stays
    // uncancelled and a message names it with its date.
    click(a, day7);
    EXPECT_EQ(mark(*w, a, day7), 0);
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM Attendance").toInt(), 0);
    EXPECT_EQ(
        db().scalarNative("SELECT count(*) FROM [order items] WHERE cancelled IS NULL").toInt(), 1);
    ASSERT_FALSE(dialogs().messages().isEmpty());
    const Dialogs::Message said = dialogs().messages().back();
    EXPECT_EQ(said.title, "Paid Charges Kept");
    EXPECT_TRUE(said.text.contains("Casual Lesson (10/7/2024)"));
    EXPECT_TRUE(said.text.contains("Cancel/Return Order"));
}
