// Lists shown without a stored layout: their columns take the width of their header and values
// up to a limit, a stored width wins, and the window grows to show the columns.
#include "lists/ui/ColumnFit.h"

#include "lists/cformdefault.h"
#include "platform/base/Twips.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/lists/GridPoints.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

class ColumnFitTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        list = new GridView(window.get());
        layout->addWidget(list);
        window->resize(200, 300);
        GridLevel& level = list->grid().allLevels();
        level.setColumnCount(4);
        const char* captions[] = {"", "Name", "Balance", "Note"};
        for (int c = 1; c < 4; ++c) {
            level.column(c).setCaption(QString::fromLatin1(captions[c]));
            level.column(c).setKey(QString::fromLatin1(captions[c]).toLower());
            level.column(c).setWidth(300); // 20 pixels: every caption is cut
        }
        level.column(0).setWidth(0);
    }

    int pixels(int column) const
    {
        return Twips::toPixels(list->grid().allLevels().column(column).width());
    }
    int textWidth(const QString& text) const { return list->fontMetrics().horizontalAdvance(text); }
    void addRow(const QString& name, const QString& note)
    {
        Grid& g = list->grid();
        const int row = g.addRow(QString());
        g.setValue(row, QStringLiteral("name"), name);
        g.setValue(row, QStringLiteral("balance"), QStringLiteral("-2,147.50"));
        g.setValue(row, QStringLiteral("note"), note);
    }

    std::unique_ptr<QWidget> window;
    GridView* list = nullptr;
};

TEST_F(ColumnFitTest, ColumnsWithoutAStoredWidthFitTheirValuesUpToTheLimitAndNeverShrink)
{
    addRow(QStringLiteral("Bartholomew Baker"), QString(500, QLatin1Char('x')));
    addRow(QStringLiteral("Al"), QStringLiteral("short"));
    cformdefault layout;
    layout.Setcolwidth(2, 1200); // the user's own width of Balance
    ListCode::fitcolumns(*list, &layout, {1, 2, 3});

    EXPECT_GT(pixels(1), textWidth(QStringLiteral("Bartholomew Baker")));
    EXPECT_EQ(pixels(2), Twips::toPixels(300)) << "a stored width is the layout's to apply";
    EXPECT_EQ(pixels(3), Twips::toPixels(ListCode::kFitLimitTwips));

    // A later fill with shorter values leaves the columns as wide as they were.
    list->grid().clear();
    addRow(QStringLiteral("Al"), QStringLiteral("short"));
    ListCode::fitcolumns(*list, &layout, {1, 2, 3});
    EXPECT_GT(pixels(1), textWidth(QStringLiteral("Bartholomew Baker")));
}

TEST_F(ColumnFitTest, AnEmptyListFitsItsCaptions)
{
    ListCode::fitcolumns(*list, nullptr, {1, 2, 3});
    const QFontMetrics header(list->header()->font());
    for (const auto& [column, caption] :
         {std::pair{1, "Name"}, std::pair{2, "Balance"}, std::pair{3, "Note"}}) {
        SCOPED_TRACE(caption);
        EXPECT_GT(pixels(column), header.horizontalAdvance(QString::fromLatin1(caption)));
    }
}

TEST_F(ColumnFitTest, TheWindowGrowsToShowEveryColumnWithinTheScreen)
{
    addRow(QStringLiteral("Bartholomew Baker"), QStringLiteral("a note of some length"));
    ListCode::fitcolumns(*list, nullptr, {1, 2, 3});
    ListCode::fitwindow(*window, *list);
    window->show();
    QCoreApplication::processEvents();
    const int columns = pixels(1) + pixels(2) + pixels(3);
    EXPECT_GE(list->viewport()->width(), columns);
    EXPECT_EQ(window->height(), 300);

    // Never smaller, never past the screen.
    const int width = window->width();
    ListCode::fitwindow(*window, *list);
    EXPECT_EQ(window->width(), width);
    list->grid().allLevels().column(3).setWidth(Twips::fromPixels(20000));
    ListCode::fitwindow(*window, *list);
    EXPECT_LE(window->width(), window->screen()->availableGeometry().width());
}

// A window whose size stays: the columns fitted again after a longer value came share the
// room the list has free, the longest giving back first, and none is made narrower.
TEST_F(ColumnFitTest, WithinTheListTheColumnsGrowOnlyIntoItsFreeRoomAndCutValuesHaveTips)
{
    addRow(QStringLiteral("Al"), QStringLiteral("short"));
    ListCode::fitcolumns(*list, nullptr, {1, 2, 3});
    ListCode::fitwindow(*window, *list);
    window->show();
    QCoreApplication::processEvents();
    const int width = window->width();
    const int balance = pixels(2);
    const int room = list->viewport()->width();
    ASSERT_LE(pixels(1) + pixels(2) + pixels(3), room);

    addRow(QString(148, QLatin1Char('n')), QString(148, QLatin1Char('x')));
    ListCode::fitcolumns(*list, nullptr, {1, 2, 3}, 0, ListCode::FitRoom::WithinList);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->width(), width);
    EXPECT_EQ(pixels(2), balance);
    EXPECT_LE(pixels(1) + pixels(2) + pixels(3), list->viewport()->width());
    EXPECT_GE(pixels(1), textWidth(QStringLiteral("Al")));
    EXPECT_GE(pixels(3), textWidth(QStringLiteral("short")));

    // The cut name shows whole in its tip, in lines that fit the screen; a value shown whole has
    // none.
    EXPECT_EQ(GridPoints::tipOver(*list, 1, 1).remove(QLatin1Char('\n')),
              QString(148, QLatin1Char('n')));
    EXPECT_EQ(GridPoints::tipOver(*list, 0, 1), QString());
}

} // namespace
