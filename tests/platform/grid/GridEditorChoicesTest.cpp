// Editors that offer more than the plain ones: a check box that also takes the undetermined
// state, and a drop-down list that takes a typed text of no item.
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One shown row with a check box in column 1 and a drop-down list in column 2. The tests drive
// both with real mouse and key events and read the result from the grid.
class GridEditorChoicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(600, 300);
        Grid& g = view.grid();
        GridLevel& level = g.topLevel();
        level.setColumnCount(3);
        level.column(1).setKey(QStringLiteral("answer"));
        level.column(2).setKey(QStringLiteral("brand"));
        for (int c = 1; c < 3; ++c)
            level.column(c).setWidth(2000);
        row = g.addRow(QString());
        // The editors are set on the cells' own styles, and SingleClick lets one click open or
        // toggle them.
        GridEditSettings& answer = g.cell(row, 1).style().edit;
        answer.kind = GridEditSettings::CheckBox;
        answer.start = GridEditSettings::SingleClick;
        answer.threeStates = true;
        GridEditSettings& brand = g.cell(row, 2).style().edit;
        brand.kind = GridEditSettings::DropDown;
        brand.start = GridEditSettings::SingleClick;
        brand.typing = true;
        brand.list().addItem(QStringLiteral("Kwon"), QIcon(), QStringLiteral("Kwon"));
        view.show();
        // Clicks are aimed at where a cell is drawn, so the window must be up first; a failure
        // here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
    }

    void click(int column)
    {
        const QModelIndex index = view.grid().itemModel()->indexOfRow(row, column);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
        QCoreApplication::processEvents();
    }

    GridView view;
    int row = -1;
};

TEST_F(GridEditorChoicesTest, AThreeStateCheckBoxClicksThroughTickedUntickedAndUndetermined)
{
    Grid& g = view.grid();
    // Starting from undetermined, three clicks go once round the cycle and end where they began.
    g.cell(row, 1).setCheck(Qt::PartiallyChecked);
    QList<Qt::CheckState> seen;
    for (int i = 0; i < 3; ++i) {
        click(1);
        seen << g.cell(row, 1).check();
    }
    EXPECT_EQ(seen, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked}));
}

TEST_F(GridEditorChoicesTest, ATypingListTakesAnItemOrATextOfItsOwn)
{
    Grid& g = view.grid();
    QSignalSpy edited(&g, &Grid::cellEdited);
    // The first text matches no item in the list, the second is the item's own; both must end up
    // in the cell.
    for (const char* typed : {"Adidas", "Kwon"}) {
        click(2);
        // Looked up afresh on each pass, since each click opens an editor of its own.
        auto* combo = view.viewport()->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isEditable());
        combo->hidePopup();
        // Selecting all makes the typed text replace what the cell already shows; otherwise the
        // second pass would add to the first one's text.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QLatin1String(typed));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(g.text(row, QStringLiteral("brand")), QLatin1String(typed));
    }
    // One report for each pass: a text of no item counts as an edit just as a listed one does.
    EXPECT_EQ(edited.count(), 2);
}

} // namespace
