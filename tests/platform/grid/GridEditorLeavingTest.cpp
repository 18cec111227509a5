// An in-place editor opened and left without typing, whichever way it is left, gives nothing
// back to its cell: values an editor cannot show as they are kept (a moment in a text box, a
// key whose name another item shares, a blank day, a day with its time, a number beyond the
// editor's range) stay exactly as they were, and the cell is not reported edited.
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/support/CellEditorLeaving.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using CellEditorLeaving::Leave;

class GridEditorLeavingTest : public ::testing::Test
{
protected:
    struct Cell
    {
        const char* what;
        GridEditSettings::Kind kind;
        QVariant value;
    };

    // One row, a column of each cell's editor, opened on a click in the current cell.
    void build(const QList<Cell>& cells)
    {
        view.resize(900, 200);
        Grid& g = view.grid();
        GridLevel& level = g.topLevel();
        level.setColumnCount(int(cells.size()));
        row = g.addRow(QString());
        for (int c = 0; c < cells.size(); ++c) {
            level.column(c).setKey(QLatin1String(cells[c].what));
            level.column(c).setWidth(1800);
            GridEditSettings& edit = level.column(c).style().edit;
            edit.kind = cells[c].kind;
            edit.start = GridEditSettings::CurrentCell;
            if (cells[c].kind == GridEditSettings::DropDown) {
                edit.typing = true;
                edit.list().addItem(QStringLiteral("HQ.a"), QIcon(), QStringLiteral("Main Hall"));
                edit.list().addItem(QStringLiteral("HQ.b"), QIcon(), QStringLiteral("Main Hall"));
            }
            if (cells[c].kind == GridEditSettings::WholeNumber)
                edit.maximum = 100;
            if (cells[c].value.isValid())
                g.setValue(row, QLatin1String(cells[c].what), cells[c].value);
        }
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    GridView view;
    int row = -1;
};

TEST_F(GridEditorLeavingTest, AnEditorLeftWithoutTypingChangesNeitherTheValueNorTheCell)
{
    const QList<Cell> cells = {
        {"moment", GridEditSettings::Text, QDateTime(QDate(2024, 11, 4), QTime(18, 30))},
        {"venue", GridEditSettings::DropDown, QStringLiteral("HQ.b")},
        {"blank day", GridEditSettings::Date, QVariant()},
        {"day and time", GridEditSettings::Date, QDateTime(QDate(2024, 11, 4), QTime(9, 15))},
        {"count", GridEditSettings::WholeNumber, 500},
    };
    build(cells);
    Grid& g = view.grid();
    QSignalSpy edited(&g, &Grid::cellEdited);
    for (int c = 0; c < cells.size(); ++c) {
        for (const Leave how : CellEditorLeaving::kLeaves) {
            SCOPED_TRACE(std::string(cells[c].what) + ", " + CellEditorLeaving::nameOf(how));
            QWidget* editor = CellEditorLeaving::open(view, row, c);
            ASSERT_NE(editor, nullptr);
            CellEditorLeaving::leave(view, editor, how);
            EXPECT_FALSE(view.editing());
            const QVariant now = g.value(row, QLatin1String(cells[c].what));
            EXPECT_EQ(now.typeId(), cells[c].value.typeId());
            EXPECT_EQ(now, cells[c].value);
            EXPECT_EQ(edited.count(), 0);
        }
    }
}

// Typed over with the name it shows, a list keeps the item it showed, not the first item of
// that name; a number typed over is the user's, whatever it was.
TEST_F(GridEditorLeavingTest, AnEditorTypedOverWithWhatItShowsTakesWhatItShowed)
{
    build({{"venue", GridEditSettings::DropDown, QStringLiteral("HQ.b")},
           {"count", GridEditSettings::WholeNumber, 42}});
    Grid& g = view.grid();
    QSignalSpy edited(&g, &Grid::cellEdited);
    for (int c = 0; c < 2; ++c) {
        QWidget* editor = CellEditorLeaving::open(view, row, c);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(CellEditorLeaving::retype(editor));
        CellEditorLeaving::leave(view, editor, Leave::Return);
    }
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(g.text(row, QStringLiteral("venue")), QStringLiteral("HQ.b"));
    EXPECT_EQ(g.value(row, QStringLiteral("count")).toInt(), 42);
}

} // namespace
