// The grid widget on the offscreen platform: a member-like list of 10,000 rows with child rows,
// sorting by header clicks, a refill that keeps the selection and the current row, in-place
// editing, hit tests in twips, expanding on demand and drag and drop.
#include "platform/grid/ui/GridView.h"

#include "platform/base/ShownText.h"
#include "platform/base/Twips.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Currency.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridTypedDates.h"
#include "platform/grid/ui/GridDelegate.h"
#include "platform/grid/ui/GridHeader.h"
#include "tests/support/ShownAsText.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// The values are the column positions in the grid, so Tree is 0, First is 2 and ColumnCount, one
// past the last, is 8. Some checks spell these numbers out, such as the "resize 2" and "click 2"
// texts, so a column put in before First breaks them.
enum Column
{
    Tree,
    Number,
    First,
    Last,
    Balance,
    Active,
    Belt,
    Points,
    ColumnCount
};

// Gives each test a fresh view whose columns are set up but which holds no rows. A test then calls
// fill, or adds its own rows, shows the view and drives it with real mouse and key events through
// the helpers below, reading the outcome from the grid, the model and the signals.
class GridViewTest : public ::testing::Test
{
protected:
    // Sets the columns up through allLevels(), before any row exists. Last and First get no edit
    // kind here, which lets one test show that a plain column opens no editor; tests that type
    // into Last add the kind themselves.
    void SetUp() override
    {
        // Done before fill wraps a Currency in a QVariant for the balance column.
        Db::Currency::registerMetaType();
        view = std::make_unique<GridView>();
        view->setObjectName(QStringLiteral("tlstMonth"));
        // The size matters to the tests that click. All columns fit in the width, top row 47 is in
        // view when the list is scrolled to 40, and twenty rows leave blank space at the bottom.
        view->resize(900, 500);
        Grid& g = view->grid();
        GridLevel& all = g.allLevels();
        all.setColumnCount(ColumnCount);
        // Both lists are read by column number. Entry 0 belongs to Tree and is skipped by the
        // loop, so a new column needs an entry in each list at its place in the enum.
        const QStringList keys = {{},        "membernumber", "firstname", "lastname",
                                  "balance", "active",       "belt",      "points"};
        const QStringList captions = {{},        "Member", "Firstname", "Lastname",
                                      "Balance", "Active", "Belt",      "Points"};
        for (int c = 1; c < ColumnCount; ++c) {
            all.column(c).setKey(keys[c]);
            all.column(c).setCaption(captions[c]);
            // Widths are in twips, 1440 to the inch: at 96 pixels to the inch 1200 twips are 80
            // pixels, and the 300 of Tree are 20.
            all.column(c).setWidth(1200);
        }
        all.column(Tree).setWidth(300);
        all.column(Balance).style().format = QStringLiteral("*Currency*");
        GridEditSettings& active = all.column(Active).style().edit;
        active.kind = GridEditSettings::CheckBox;
        // With SingleClick the first click on a cell already acts. Points below uses CurrentCell
        // instead, where one click makes the cell current and the next one opens the editor.
        active.start = GridEditSettings::SingleClick;
        GridEditSettings& belt = all.column(Belt).style().edit;
        belt.kind = GridEditSettings::DropDown;
        belt.start = GridEditSettings::SingleClick;
        // Each item has a key, such as "black", which the cell stores, and a text, "BLACK BELT",
        // which the cell shows. The tests compare both.
        for (const char* key : {"white", "yellow", "black"})
            belt.list().addItem(QString::fromLatin1(key), QIcon(),
                                QString::fromLatin1(key).toUpper() + QStringLiteral(" BELT"));
        GridEditSettings& points = all.column(Points).style().edit;
        points.kind = GridEditSettings::WholeNumber;
        points.start = GridEditSettings::CurrentCell;
        points.minimum = 0;
        points.maximum = 32000;
    }

    // Members in a fixed shuffle: last names repeat every 37 rows, first names every 101.
    void fill(int count)
    {
        // Everything is rewritten with redraw off, and the old rows are cleared first, so a second
        // call replaces the list instead of adding to it.
        Grid& g = view->grid();
        g.setRedraw(false);
        g.clear();
        for (int i = 0; i < count; ++i) {
            // 7919 is prime, so for a count that is no multiple of it n takes each value from 0 to
            // count - 1 once. With 10,000 rows n runs 0, 7919, 5838 and so on; n is 0 for the
            // first row whatever the count.
            const int n = (i * 7919) % count;
            const int row = g.addRow(QString());
            // The keys "k" and "is" belong to no column. Their values are stored with the row all
            // the same and read back by key, which is how a test recognises a member after a
            // refill.
            g.setValue(row, QStringLiteral("k"), QStringLiteral("1.%1").arg(n));
            g.setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
            g.setValue(row, QStringLiteral("membernumber"), n + 1);
            g.setValue(row, QStringLiteral("firstname"),
                       QStringLiteral("F%1").arg(n % 101, 3, 10, QLatin1Char('0')));
            // Padding to two digits, and to three for the first names, makes the order of the
            // texts the order of the numbers: L02 sorts before L10, where L2 would not.
            g.setValue(row, QStringLiteral("lastname"),
                       QStringLiteral("L%1").arg(n % 37, 2, 10, QLatin1Char('0')));
            g.setValue(row, QStringLiteral("balance"),
                       QVariant::fromValue(Db::Currency::fromRaw(qint64(n) * 2500)));
            // Members whose n divides by 3 start unchecked, the others checked. Tests read the
            // state they find before they toggle it.
            g.cell(row, Active).setCheck(n % 3 ? Qt::Checked : Qt::Unchecked);
            g.setValue(row, QStringLiteral("belt"), QStringLiteral("white"));
            // The child row carries the same "k" as its member. 10,000 members get 20 of these,
            // for n = 0, 500 up to 9500; a list of 500 or fewer gets one, under its first row. A
            // fill of 6 therefore makes 7 rows in all.
            if (n % 500 == 0) {
                const int order = g.addChildRow(row, QStringLiteral("Gi"));
                g.setValue(order, QStringLiteral("is"), QStringLiteral("Order"));
                g.setValue(order, QStringLiteral("k"), QStringLiteral("1.%1").arg(n));
            }
        }
        g.setRedraw(true);
    }

    // Handles the events pending now and returns. It doesn't wait for anything that comes later,
    // so tests that need a paint or a shown window use qWaitFor or qWaitForWindowExposed.
    void settle() { QCoreApplication::processEvents(); }

    // The list shown, its last names typed into on a click in the current cell.
    void showWithTypedLastNames()
    {
        // The edit settings are changed before the view is shown. The ASSERT leaves only this
        // helper when it fails; the calling test goes on.
        GridEditSettings& last = view->grid().allLevels().column(Last).style().edit;
        last.kind = GridEditSettings::Text;
        last.start = GridEditSettings::CurrentCell;
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
    }

    // Takes a row number of the grid, not a position in the view, and gives a point in the
    // viewport's coordinates. The row has to be scrolled into view for a click at that point to
    // reach it.
    QPoint centreOf(int row, int column)
    {
        return view->visualRect(view->grid().itemModel()->indexOfRow(row, column)).center();
    }

    // The click goes to the viewport, where an item view takes its mouse events, and the events it
    // leaves behind are handled before the test looks at the result.
    void click(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, centreOf(row, column));
        settle();
    }

    // Replaces what an open editor holds with text and commits it with Return.
    void typeAndCommit(QWidget* editor, const QString& text)
    {
        // Selecting all first makes the typed text replace the old one. The Ctrl+A is a key press
        // in the editor too, which matters to a test that records the keys.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }

    // Reads a top-level cell as the model hands it to the view, with formats applied. Unlike the
    // other helpers it takes a position among the top rows, so after a sort 0 is the first line
    // shown.
    QString shownText(int viewRow, int column)
    {
        GridItemModel* model = view->grid().itemModel();
        return model->data(model->index(viewRow, column)).toString();
    }

    // GoogleTest builds a new fixture for each test, so rows, styles and connections made in one
    // test never reach the next.
    std::unique_ptr<GridView> view;
};

// The view doesn't sort by itself on a header click; it announces the click, and the handler below
// plays the window that sets the sort keys. The test then walks the whole list to see that the two
// keys order it.
TEST_F(GridViewTest, ShowsTenThousandMembersAndSortsByTwoHeaderClicks)
{
    fill(10000);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    Grid& g = view->grid();
    EXPECT_EQ(g.topRowCount(), 10000);
    // 10,000 members and the 20 child rows that fill adds. The model's count below is of the top
    // level, without the child rows.
    EXPECT_EQ(g.rowCount(), 10020);
    EXPECT_EQ(view->model()->rowCount(), 10000);
    EXPECT_EQ(view->header()->sectionSize(First), Twips::toPixels(1200));

    // The window sorts on the header's clicks: plain makes the only key, add appends one.
    QList<std::pair<int, GridHeaderClick>> clicks;
    // A plain click empties the keys, so sortKeyCount() is 0 and the column becomes key 0. A click
    // with Ctrl leaves them, finds one key there and writes key 1. Sorting is switched on again
    // after the key and its order are set.
    QObject::connect(view.get(), &GridView::headerClicked,
                     [&](GridLevel* level, int column, GridHeaderClick kind) {
                         clicks.append({column, kind});
                         if (kind == GridHeaderClick::Plain) {
                             level->setSorting(GridLevel::SortingOff);
                             level->clearSortKeys();
                         }
                         const int at = level->sortKeyCount();
                         level->setSortKey(at, level->column(column).key());
                         level->setSortOrder(at, GridLevel::Ascending);
                         level->setSorting(GridLevel::SortingOn);
                     });
    // Gives the middle of a section in the coordinates of the header's viewport, which is the
    // widget the clicks are sent to.
    auto sectionCentre = [&](int section) {
        return QPoint(view->header()->sectionViewportPosition(section) +
                          view->header()->sectionSize(section) / 2,
                      view->header()->height() / 2);
    };
    QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, {}, sectionCentre(Last));
    QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      sectionCentre(First));
    settle();
    EXPECT_EQ(clicks, (QList<std::pair<int, GridHeaderClick>>{{Last, GridHeaderClick::Plain},
                                                              {First, GridHeaderClick::Adding}}));
    EXPECT_EQ(g.allLevels().sortKey(0), QStringLiteral("lastname"));
    EXPECT_EQ(g.allLevels().sortKey(1), QStringLiteral("firstname"));
    // Compares neighbours through the grid: the last names must not fall, and where two are equal
    // the first names must not fall either. ASSERT stops at the first wrong pair instead of
    // reporting thousands, and the streamed i tells where it is.
    for (int i = 1; i < g.topRowCount(); ++i) {
        const int a = g.topRow(i - 1), b = g.topRow(i);
        const QString la = g.text(a, QStringLiteral("lastname"));
        const QString lb = g.text(b, QStringLiteral("lastname"));
        ASSERT_TRUE(la < lb || (la == lb && g.text(a, QStringLiteral("firstname")) <=
                                                g.text(b, QStringLiteral("firstname"))))
            << i;
    }
    // Three members are L00 and F000, those with n = 0, 3737 and 7474, the multiples of 37 * 101.
    // The balance of $0.00 belongs to n = 0, which was added first, so the last check also expects
    // equal rows to stay in the order they were added.
    EXPECT_EQ(shownText(0, Last), QStringLiteral("L00"));
    EXPECT_EQ(shownText(0, First), QStringLiteral("F000"));
    EXPECT_EQ(shownText(0, Balance), QStringLiteral("$0.00"));
}

// Plays a window that reads its list again: it notes what was selected by a key of its own, clears
// and fills the grid with redraw off, restores the selection and the current row, and expects the
// scroll bar where it was.
TEST_F(GridViewTest, RefillWithRedrawOffKeepsSelectionCurrentRowAndScroll)
{
    fill(10000);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    Grid& g = view->grid();
    // The bar counts rows, so at 40 the top rows 42, 45 and 47 clicked below are in view.
    view->verticalScrollBar()->setValue(40);
    settle();
    const int first = g.topRow(42);
    click(first, First);
    click(g.topRow(45), First, Qt::ControlModifier);
    click(g.topRow(47), First, Qt::ControlModifier);
    ASSERT_EQ(g.selectedCount(), 3);
    ASSERT_EQ(g.currentRow(), g.topRow(47));
    // The keys are collected before the clear, since the row numbers mean other rows afterwards.
    // In the order added, top row 42 has n = 42 * 7919 % 10000 = 2598 and the key 1.2598, which
    // the refill puts in row 9999 - 2598 = 7401.
    QStringList selectedKeys;
    for (int i = 0; i < g.selectedCount(); ++i)
        selectedKeys << g.text(g.selectedRow(i), QStringLiteral("k"));
    const QString currentKey = g.text(g.currentRow(), QStringLiteral("k"));
    const int scroll = g.scrollPositionA();
    EXPECT_EQ(scroll, 40);

    // The refill: nothing is painted while redraw is off.
    int paints = 0;
    // An event filter on the viewport that counts paint events. It returns false, so each event
    // still reaches the viewport and the list paints as usual.
    struct PaintCounter : QObject
    {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    view->viewport()->installEventFilter(&counter);
    g.setRedraw(false);
    settle();
    // Paints asked for before redraw went off are handled by the settle above and not counted.
    paints = 0;
    g.clear();
    for (int i = 0; i < 10000; ++i) {
        const int row = g.addRow(QString());
        g.setValue(row, QStringLiteral("k"), QStringLiteral("1.%1").arg(9999 - i));
        g.setValue(row, QStringLiteral("firstname"), QStringLiteral("F%1").arg(i));
    }
    // Asks for a paint outright, so the zero below shows that redraw holds painting back and not
    // just that nobody wanted any.
    view->viewport()->update();
    settle();
    EXPECT_EQ(paints, 0);
    for (int row = 0; row < g.rowCount(); ++row) {
        const QString key = g.text(row, QStringLiteral("k"));
        // The call is made for the unselected rows too, with false, so the selection after the
        // loop is exactly the noted keys. No key occurs twice in the refill, as it adds no child
        // rows.
        g.setRowSelected(row, selectedKeys.contains(key));
        if (key == currentKey)
            g.setCurrentRow(row);
    }
    g.setRedraw(true);
    settle();
    // The paint comes through the event loop, possibly after settle has returned, so the test
    // waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; })) << "the list paints once redraw is on";
    EXPECT_EQ(g.selectedCount(), 3);
    EXPECT_EQ(g.text(g.currentRow(), QStringLiteral("k")), currentKey);
    // The grid's current row and the view's current index are two records of one thing, and they
    // have to agree after the refill.
    EXPECT_EQ(view->grid().itemModel()->rowOf(view->currentIndex()), g.currentRow());
    // The restored current row now stands thousands of rows further down; making it current must
    // not scroll the list to it.
    EXPECT_EQ(view->verticalScrollBar()->value(), scroll);
    for (int i = 0; i < g.selectedCount(); ++i)
        EXPECT_TRUE(selectedKeys.contains(g.text(g.selectedRow(i), QStringLiteral("k"))));
}

// The other way to refresh a list: the rows stay, their values are rewritten and they are sorted
// anew. Row ids survive that where row numbers don't.
TEST_F(GridViewTest, InPlaceRefreshKeepsRowsByTheirIds)
{
    fill(300);
    view->show();
    settle();
    Grid& g = view->grid();
    g.allLevels().setSortKey(0, QStringLiteral("lastname"));
    g.allLevels().setSorting(GridLevel::SortingOn);
    click(g.topRow(3), First);
    click(g.topRow(9), First, Qt::ControlModifier);
    // Ids are taken while the numbers still point at the clicked rows. The rows at positions 3 and
    // 9 are other ones after the sort.
    const int idA = g.rowId(g.topRow(3)), idB = g.rowId(g.topRow(9));
    const int currentId = g.rowId(g.currentRow());

    // The refresh rewrites values with sorting and redraw off, then sorts once.
    g.setRedraw(false);
    // With sorting on, a rewritten name could move its row while the loop still walks by position,
    // so some rows would be written twice and others missed.
    g.allLevels().setSorting(GridLevel::SortingNone);
    for (int i = 0; i < g.topRowCount(); ++i)
        g.setValue(g.topRow(i), QStringLiteral("lastname"), QStringLiteral("Z%1").arg(300 - i));
    // The first top row became Z300 and the last Z1, so this one sort moves the rows far from
    // where they were. Selection and current row are set after it, through rowOfId.
    g.allLevels().setSorting(GridLevel::SortingOn);
    g.clearSelection();
    g.setRowSelected(g.rowOfId(idA), true);
    g.setRowSelected(g.rowOfId(idB), true);
    g.setCurrentRow(g.rowOfId(currentId));
    g.setRedraw(true);
    settle();
    EXPECT_EQ(g.selectedCount(), 2);
    EXPECT_TRUE(g.isRowSelected(g.rowOfId(idA)));
    EXPECT_TRUE(g.isRowSelected(g.rowOfId(idB)));
    EXPECT_EQ(g.rowId(g.currentRow()), currentId);
    EXPECT_EQ(view->grid().itemModel()->rowOf(view->currentIndex()), g.currentRow());
}

// Goes through the three kinds of in-place editing on one row and counts cellEdited throughout:
// one signal for each change made, none for a change refused.
TEST_F(GridViewTest, EditsCheckBoxDropDownAndNumberInPlace)
{
    fill(10000);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    Grid& g = view->grid();
    QSignalSpy edited(&g, &Grid::cellEdited);
    const int row = g.topRow(2);

    // A single click toggles the check box.
    const Qt::CheckState before = g.cell(row, Active).check();
    click(row, Active);
    EXPECT_EQ(g.cell(row, Active).check(), before == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    click(row, Active);
    EXPECT_EQ(g.cell(row, Active).check(), before);
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited.at(0).at(0).toInt(), row);
    EXPECT_EQ(edited.at(0).at(1).toInt(), int(Active));

    // The owner is asked first and may keep the box as it is.
    bool refuse = true;
    QList<std::tuple<int, int, Qt::CheckState>> asked;
    // The handler gets the state the box would change to and may set *cancel. It runs before the
    // cell changes, which is why a refused click leaves both the box and the count of edits alone.
    const QMetaObject::Connection ask = QObject::connect(
        view.get(), &GridView::checkToggling, [&](int r, int c, Qt::CheckState next, bool* cancel) {
            asked.append({r, c, next});
            *cancel = refuse;
        });
    // Still two edits after this click, as it is refused. The next one is let through and makes
    // the third.
    click(row, Active);
    EXPECT_EQ(g.cell(row, Active).check(), before);
    EXPECT_EQ(edited.count(), 2);
    refuse = false;
    click(row, Active);
    EXPECT_NE(g.cell(row, Active).check(), before);
    EXPECT_EQ(edited.count(), 3);
    const Qt::CheckState flipped = before == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    ASSERT_EQ(asked.size(), 2);
    // The state asked about is the one to come, the opposite of what the cell holds, even though
    // the click was refused.
    EXPECT_EQ(asked.at(0), std::make_tuple(row, int(Active), flipped));
    QObject::disconnect(ask);
    // With nobody connected to be asked, the click toggles at once and the box is back at its
    // first state.
    click(row, Active);
    EXPECT_EQ(g.cell(row, Active).check(), before);
    edited.clear();

    // A single click opens the list; the choice is stored as the item's key.
    click(row, Belt);
    // An item view makes its editors children of the viewport, so the tests look for them there.
    auto* combo = view->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("white"));
    ASSERT_TRUE(combo->view()->isVisible()); // a single click drops the list down
    // The keys go to the dropped-down list, not to the box. It opens on white, the first item; two
    // steps down pass yellow and reach black.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    settle();
    EXPECT_EQ(g.text(row, QStringLiteral("belt")), QStringLiteral("black"));
    EXPECT_EQ(g.cellView(row, Belt).text, QStringLiteral("BLACK BELT"));
    // One edit for the choice as a whole; the step over yellow isn't announced.
    EXPECT_EQ(edited.count(), 1);

    // A whole number edits on the current cell, within its range.
    click(row, Points); // makes the cell current
    // The row was current already, but in another column. It is the cell that has to be current,
    // so this click only moves there.
    EXPECT_EQ(view->viewport()->findChild<QSpinBox*>(), nullptr);
    click(row, Points); // edits it
    auto* spin = view->viewport()->findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->maximum(), 32000);
    typeAndCommit(spin, QStringLiteral("417"));
    EXPECT_EQ(g.value(row, QStringLiteral("points")).toInt(), 417);
    // The count was cleared before the belt, so these are the belt and the points.
    EXPECT_EQ(edited.count(), 2);

    // A column that is not editable opens nothing.
    click(row, First);
    click(row, First);
    // findChild looks at all depths and a spin box holds a line edit of its own, so this also
    // needs the number editor from above to be gone.
    EXPECT_EQ(view->viewport()->findChild<QLineEdit*>(), nullptr);
}

// Calls editCell directly, so the clicks play no part: each call asks through editStarting, and
// its answer decides whether an editor appears.
TEST_F(GridViewTest, AnEditAnnouncesItsStartAndTheKeysTypedIntoIt)
{
    fill(10);
    Grid& g = view->grid();
    showWithTypedLastNames();
    const int row = g.topRow(4);
    QList<std::pair<int, int>> starts;
    bool refuse = true;
    QObject::connect(view.get(), &GridView::editStarting, view.get(),
                     [&](int startRow, int column, bool* cancel) {
                         starts.append({startRow, column});
                         *cancel = refuse;
                     });
    QSignalSpy keys(view.get(), &GridView::editorKeyPressed);

    // A refused start opens no editor.
    view->editCell(row, Last);
    EXPECT_EQ(view->viewport()->findChild<QLineEdit*>(), nullptr);
    // The refused attempt was announced as well; the second call adds the second entry.
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.at(0), std::make_pair(row, int(Last)));

    refuse = false;
    view->editCell(row, Last);
    auto* line = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(starts.size(), 2);
    typeAndCommit(line, QStringLiteral("Ko"));
    // The two letters and the Return that ends the edit come last.
    QList<int> pressed;
    for (const QList<QVariant>& key : keys)
        pressed << key.at(0).toInt();
    // Only the last three are compared because typeAndCommit presses Ctrl+A first. The size is
    // checked before the tail is cut out.
    ASSERT_GE(pressed.size(), 3);
    EXPECT_EQ(pressed.mid(pressed.size() - 3), QList<int>({Qt::Key_K, Qt::Key_O, Qt::Key_Return}));
    EXPECT_EQ(g.text(row, QStringLiteral("lastname")), QStringLiteral("Ko"));
}

// A window that fills its list again (a member's gradings after Today) while an editor is open
// on the current row: the editor's text has no row left and is announced as no edit.
TEST_F(GridViewTest, AnEditorOpenWhenTheListIsClearedAnnouncesNoEdit)
{
    fill(10);
    Grid& g = view->grid();
    showWithTypedLastNames();
    const int row = g.topRow(4);
    // Makes the edited cell the view's current one, as it is when a user has clicked it.
    view->setCurrentIndex(g.itemModel()->indexOfRow(row, Last));
    view->editCell(row, Last);
    auto* line = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, QStringLiteral("Ko"));
    QList<int> editedRows;
    // The row is compared with rowCount() at the moment of the signal, so an edit announced
    // halfway through the clear fails here even if the grid is in order afterwards.
    QObject::connect(&g, &Grid::cellEdited, view.get(), [&](int editedRow, int) {
        editedRows << editedRow;
        EXPECT_GE(editedRow, 0);
        EXPECT_LT(editedRow, g.rowCount()) << "an edit announced on a row that is gone";
    });
    // Nothing has committed the typed "Ko" yet, so the clear takes the row away under an editor
    // with changed text.
    g.clear();
    settle();
    EXPECT_EQ(editedRows, QList<int>());
    EXPECT_EQ(g.rowCount(), 0);
}

// Checks the order in which an editor opens: the delegate announces the widget with its row and
// column, and the cell's value is loaded into it afterwards. Whoever handles the signal can
// therefore set the editor up but can't read the value from it.
TEST_F(GridViewTest, AnOpeningEditorIsAnnouncedWithItsCellBeforeItTakesTheText)
{
    fill(10);
    Grid& g = view->grid();
    showWithTypedLastNames();
    auto* delegate = qobject_cast<GridDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const int row = g.topRow(3);
    g.setValue(row, QStringLiteral("lastname"), QStringLiteral("Lee"));
    QList<std::tuple<int, int, QWidget*, QString>> opened;
    // The text is copied during the signal, since the same widget holds "Lee" by the time the
    // checks run. "?" marks an editor that is no line edit.
    QObject::connect(
        delegate, &GridDelegate::editorOpened, view.get(),
        [&](int openRow, int column, QWidget* editor) {
            auto* line = qobject_cast<QLineEdit*>(editor);
            opened.append({openRow, column, editor, line ? line->text() : QStringLiteral("?")});
        });

    view->editCell(row, Last);
    auto* line = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(std::get<0>(opened.at(0)), row);
    EXPECT_EQ(std::get<1>(opened.at(0)), int(Last));
    EXPECT_EQ(std::get<2>(opened.at(0)), line);
    // The hook sees the editor before the cell's text is put into it.
    EXPECT_EQ(std::get<3>(opened.at(0)), QString());
    EXPECT_EQ(line->text(), QStringLiteral("Lee"));
}

// Two editors on one row: a text limited by maxLength and a date that is read from and stored as a
// QDate.
TEST_F(GridViewTest, EditsTextWithinItsLengthAndADate)
{
    fill(10);
    Grid& g = view->grid();
    GridLevel& all = g.allLevels();
    GridEditSettings& last = all.column(Last).style().edit;
    last.kind = GridEditSettings::Text;
    last.start = GridEditSettings::CurrentCell;
    last.maxLength = 5;
    // The member number column stands in for a date column here.
    all.column(Number).style().format = QStringLiteral("*Short Date*");
    GridEditSettings& date = all.column(Number).style().edit;
    date.kind = GridEditSettings::Date;
    date.start = GridEditSettings::CurrentCell;
    const int row = g.topRow(3);
    // Only this row gets a date; the other rows keep their numbers in the column.
    g.setValue(row, QStringLiteral("membernumber"), QDate(2024, 11, 15));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    // Watches the model's signals and indexes during all that follows and aborts the program on
    // the first breach of the model rules.
    QAbstractItemModelTester tester(g.itemModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy edited(&g, &Grid::cellEdited);

    // The first click makes the cell current, the second opens its editor, as the column's start
    // is CurrentCell.
    click(row, Last);
    click(row, Last);
    auto* line = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->maxLength(), 5);
    typeAndCommit(line, QStringLiteral("Sparring"));
    // Typing stops at five characters, so "Sparring" ends as "Sparr".
    EXPECT_EQ(g.text(row, QStringLiteral("lastname")), QStringLiteral("Sparr"));

    click(row, Number);
    click(row, Number);
    auto* dateEdit = view->viewport()->findChild<DateBox*>();
    ASSERT_NE(dateEdit, nullptr);
    EXPECT_EQ(dateEdit->date(), QDate(2024, 11, 15)); // opens on the cell's date
    dateEdit->setDate(QDate(2024, 12, 2));
    // The Return goes to the line edit inside the date box, the part that takes the keys.
    QTest::keyClick(dateEdit->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(g.value(row, QStringLiteral("membernumber")).toDate(), QDate(2024, 12, 2));
    // The column's format writes month and day without leading zeros.
    EXPECT_EQ(g.cellView(row, Number).text, QStringLiteral("12/2/2024"));
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited.at(1).at(1).toInt(), int(Number));
}

// Follows one cell through an impossible day, an empty entry, the impossible day again and a real
// day. What can't be read as a day is stored as text and counted as refused; a real day is stored
// as a date and ends that state.
TEST_F(GridViewTest, ADateCellKeepsADayThatDoesNotExistAsTypedUntilADayIsTyped)
{
    fill(10);
    Grid& g = view->grid();
    g.allLevels().column(Number).style().format = QStringLiteral("*Short Date*");
    GridEditSettings& date = g.allLevels().column(Number).style().edit;
    date.kind = GridEditSettings::Date;
    date.start = GridEditSettings::CurrentCell;
    const int row = g.topRow(3);
    g.setValue(row, QStringLiteral("membernumber"), QDate(2027, 2, 5));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();

    // The editor open now; one closed waits for its deletion.
    const auto openBox = [&]() -> DateBox* {
        click(row, Number);
        click(row, Number);
        for (DateBox* box : view->viewport()->findChildren<DateBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    };
    // The column's form is month first: the 31st of February.
    const auto typeDate = [&](const QString& digits, Qt::Key leaving) {
        DateBox* box = openBox();
        ASSERT_NE(box, nullptr);
        box->lineEdit()->selectAll();
        if (digits.isEmpty())
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), digits);
        QTest::keyClick(box->lineEdit(), leaving);
        settle();
        EXPECT_FALSE(box->isVisible()) << "the edit ended";
    };
    typeDate(QStringLiteral("02312027"), Qt::Key_Return);
    // The stored value is a string with its leading zeros, not a QDate. It mustn't roll over to 3
    // March.
    EXPECT_EQ(g.value(row, QStringLiteral("membernumber")), QVariant(QStringLiteral("02/31/2027")))
        << "never turned into another day";
    EXPECT_EQ(g.cellView(row, Number).text, QStringLiteral("02/31/2027"));
    EXPECT_EQ(g.cellView(row, Number).look.textColour, QColor(Qt::red));
    EXPECT_TRUE(GridTypedDates::refused(g, row, Number));
    // ASSERT, as the next line reads through the result.
    ASSERT_TRUE(GridTypedDates::firstRefused(g));
    EXPECT_EQ(GridTypedDates::firstRefused(g)->row, row);

    // A cleared cell holds no day either, and no separators as if typed.
    typeDate(QString(), Qt::Key_Return);
    EXPECT_EQ(g.value(row, QStringLiteral("membernumber")), QVariant(QString()));
    EXPECT_TRUE(GridTypedDates::refused(g, row, Number));
    // Puts the impossible day back so that there is a wrong text to open again.
    typeDate(QStringLiteral("02312027"), Qt::Key_Return);

    // Opened again, the editor shows the text as it was typed, still wrong.
    DateBox* again = openBox();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), QStringLiteral("02/31/2027"));
    EXPECT_EQ(again->refusal(), DateBox::Refusal::NotADay);
    // Escape leaves the cell as it was, with the refused text still in it.
    QTest::keyClick(again->lineEdit(), Qt::Key_Escape);
    settle();

    typeDate(QStringLiteral("02282027"), Qt::Key_Return);
    EXPECT_EQ(g.value(row, QStringLiteral("membernumber")).toDate(), QDate(2027, 2, 28));
    // Shown as 2/28/2027 although typed as 02/28/2027: a real date goes through the column's
    // format, while a refused text is shown as typed.
    EXPECT_EQ(g.cellView(row, Number).text, QStringLiteral("2/28/2027"));
    EXPECT_FALSE(GridTypedDates::refused(g, row, Number));
    EXPECT_FALSE(GridTypedDates::firstRefused(g));

    // An editor open with a day that does not exist when the list is cleared marks nothing.
    DateBox* open = openBox();
    ASSERT_NE(open, nullptr);
    open->lineEdit()->selectAll();
    QTest::keyClicks(open->lineEdit(), QStringLiteral("02312027"));
    // The editor still holds an uncommitted 31 February here. With its row gone there is no cell
    // left to mark as refused.
    g.clear();
    settle();
    EXPECT_EQ(g.rowCount(), 0);
    EXPECT_FALSE(GridTypedDates::firstRefused(g));
}

// Builds rows three levels deep, expands them, and checks that one call folds them in the grid's
// own record and in the view alike.
TEST_F(GridViewTest, CollapseAllFoldsEveryRowAtEveryDepth)
{
    fill(6);
    Grid& g = view->grid();
    // Rows are kept by id because more rows are added afterwards and the numbers may shift. Top
    // row 1 is used because the first top row already has a child from fill.
    const int a = g.topRow(1), aId = g.rowId(a);
    const int child = g.addChildRow(a, QStringLiteral("Gi"));
    const int childId = g.rowId(child);
    g.addChildRow(child, QStringLiteral("line"));
    const int bId = g.rowId(g.topRow(4));
    g.addChildRow(g.rowOfId(bId), QStringLiteral("Belt"));
    for (int id : {aId, childId, bId})
        g.setExpanded(g.rowOfId(id), true);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    GridItemModel* model = g.itemModel();
    // Makes sure the rows really are open in the view first; otherwise finding them closed later
    // would prove nothing.
    for (int id : {aId, childId, bId})
        ASSERT_TRUE(view->isExpanded(model->indexOfRow(g.rowOfId(id))));

    g.collapseAll();
    settle();
    for (int id : {aId, childId, bId}) {
        SCOPED_TRACE(id);
        // The grid's flag and the view's state are checked apart, as one could change without the
        // other.
        EXPECT_FALSE(g.isExpanded(g.rowOfId(id)));
        EXPECT_FALSE(view->isExpanded(model->indexOfRow(g.rowOfId(id))));
    }
    // fill(6) makes 7 rows, 6 members and one child, and three more were added here.
    EXPECT_EQ(g.rowCount(), 10); // the rows stay, folded away
}

// Opens editors by call instead of by click, first for a row's text and then for a cell, and
// checks that a row or column out of range throws.
TEST_F(GridViewTest, EditsARowTextOnRequest)
{
    fill(5);
    view->show();
    settle();
    Grid& g = view->grid();
    const int row = g.addRow(QStringLiteral("New Category"));
    QSignalSpy edited(&g, &Grid::cellEdited);
    view->editRowText(row);
    auto* line = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("New Category"));
    typeAndCommit(line, QStringLiteral("Sparring"));
    EXPECT_EQ(g.rowText(row), QStringLiteral("Sparring"));
    EXPECT_EQ(edited.count(), 1);
    // There are seven rows, 0 to 6: five members, the child of the first and the new category.
    EXPECT_THROW(view->editRowText(99), GridError);

    // A cell is put into editing with its own editor, though its edit start alone would wait
    // for a click on the current cell.
    view->editCell(row, Points);
    auto* spin = view->viewport()->findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    typeAndCommit(spin, QStringLiteral("12"));
    EXPECT_EQ(g.value(row, QStringLiteral("points")).toInt(), 12);
    EXPECT_EQ(edited.count(), 2);
    EXPECT_THROW(view->editCell(99, Points), GridError);
    // ColumnCount is one past the last column, so it is the smallest column number that must
    // throw.
    EXPECT_THROW(view->editCell(row, ColumnCount), GridError);
}

// Probes one point in each kind of area. hitTest takes twips and rowAt takes pixels, but both
// count from the corner of the view itself, not of its viewport.
TEST_F(GridViewTest, HitTestAndRowAtPointInTwips)
{
    fill(20);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    Grid& g = view->grid();
    // visualRect answers in viewport coordinates. The viewport starts below the header, so without
    // this step a point would be taken for one higher up.
    auto ownPoint = [&](const QPoint& viewportPoint) {
        return view->viewport()->mapTo(view.get(), viewportPoint);
    };
    const int row = g.topRow(4);
    QRect cell = view->visualRect(g.itemModel()->indexOfRow(row, First));
    // Six pixels in from the left edge lies on the text, which starts at the left.
    const QPoint text = ownPoint(cell.topLeft() + QPoint(6, cell.height() / 2));
    GridHit hit = view->hitTest(Twips::fromPixels(text.x()), Twips::fromPixels(text.y()));
    EXPECT_EQ(hit.code, GridHit::CellText);
    EXPECT_EQ(hit.row, row);
    EXPECT_EQ(hit.column, int(First));
    EXPECT_EQ(view->rowAt(text.x(), text.y()), row);

    // Three pixels before the right edge is past the end of a name as short as F000, so the point
    // is in the cell but not on its text.
    const QPoint blank = ownPoint(cell.topRight() + QPoint(-3, cell.height() / 2));
    EXPECT_EQ(view->hitTest(Twips::fromPixels(blank.x()), Twips::fromPixels(blank.y())).code,
              GridHit::Cell);
    cell = view->visualRect(g.itemModel()->indexOfRow(row, Active));
    const QPoint box = ownPoint(cell.topLeft() + QPoint(6, cell.height() / 2));
    EXPECT_EQ(view->hitTest(Twips::fromPixels(box.x()), Twips::fromPixels(box.y())).code,
              GridHit::CellCheckBox);

    // The header is a child of the view, so its geometry is in the view's coordinates already. At
    // 96 pixels to the inch the columns take 580 of the 900 pixels, so the middle lies on a
    // section.
    const QPoint header(view->header()->geometry().center());
    EXPECT_EQ(view->hitTest(Twips::fromPixels(header.x()), Twips::fromPixels(header.y())).code,
              GridHit::Header);
    // Needs the twenty rows to end above the bottom of the viewport; with more rows this point
    // would hit one.
    const QPoint below = ownPoint(QPoint(20, view->viewport()->height() - 2));
    EXPECT_EQ(view->rowAt(below.x(), below.y()), -1);
    EXPECT_EQ(view->hitTest(Twips::fromPixels(below.x()), Twips::fromPixels(below.y())).code,
              GridHit::Nowhere);
}

// A left and a right click are both announced, with positions in twips from the view's corner, but
// the right one changes no selection, not even with Shift held.
TEST_F(GridViewTest, MouseEventsComeInTwipsAndRightClicksLeaveTheSelection)
{
    fill(10);
    view->show();
    settle();
    Grid& g = view->grid();
    QSignalSpy down(view.get(), &GridView::mouseDown);
    QSignalSpy up(view.get(), &GridView::mouseUp);
    click(g.topRow(1), First);
    const QPoint p = centreOf(g.topRow(3), First);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::ShiftModifier, p);
    // One press from the left click and one from the right; the arguments read below are those of
    // the right one.
    ASSERT_EQ(down.count(), 2);
    const QList<QVariant> args = down.at(1);
    EXPECT_EQ(args.at(0).value<Qt::MouseButtons>(), Qt::MouseButtons(Qt::RightButton));
    EXPECT_EQ(args.at(1).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    const QPoint own = view->viewport()->mapTo(view.get(), p);
    EXPECT_DOUBLE_EQ(args.at(2).toDouble(), Twips::fromPixels(own.x()));
    EXPECT_DOUBLE_EQ(args.at(3).toDouble(), Twips::fromPixels(own.y()));
    EXPECT_EQ(up.count(), 2);
    EXPECT_EQ(g.selectedCount(), 1); // the right button's selection is the window's to make
    EXPECT_EQ(g.selectedRow(0), g.topRow(1));

    // Shift-click selects the range from the last plain click.
    click(g.topRow(4), First, Qt::ShiftModifier);
    // Top rows 1 to 4. Had the right click on row 3 moved the start of the range, only two rows
    // would be selected.
    EXPECT_EQ(g.selectedCount(), 4);
    EXPECT_EQ(g.currentRow(), g.topRow(4));
}

// Drags the right edge of a header section and checks the order of the two signals, and that the
// new width is written back to the column in twips.
TEST_F(GridViewTest, ResizeReportsTheWidthThenTheClickThatEndsIt)
{
    fill(3);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    QStringList events;
    // Both handlers write into one list, so the order in which the signals came can be checked.
    QObject::connect(view.get(), &GridView::columnResized, [&](GridLevel*, int column, int px) {
        events << QStringLiteral("resize %1 %2").arg(column).arg(px);
    });
    QObject::connect(view.get(), &GridView::headerClicked,
                     [&](GridLevel* level, int column, GridHeaderClick) {
                         events << QStringLiteral("click %1 %2").arg(column).arg(level->number());
                     });
    QHeaderView* header = view->header();
    // The last pixel of the section, where the header takes a press as the start of a resize and
    // not as a click.
    const int edge = header->sectionViewportPosition(First) + header->sectionSize(First) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    // Built by hand so that it reports the left button as held: a header gives up a resize when a
    // move comes with no button down.
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + 30, y),
                     header->viewport()->mapToGlobal(QPointF(edge + 30, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, y));
    settle();
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(events[0].startsWith(QStringLiteral("resize 2 ")));
    // The -1 is the number of the level that allLevels() gives. Dragging to a new width still ends
    // in a click on that column.
    EXPECT_EQ(events[1], QStringLiteral("click 2 -1"));
    EXPECT_DOUBLE_EQ(view->grid().allLevels().column(First).width(),
                     Twips::fromPixels(header->sectionSize(First)));
    EXPECT_GT(header->sectionSize(First), Twips::toPixels(1200));
}

// A row can be marked as having children that aren't there yet. It shows as expandable, and the
// window adds the children when rowExpanded comes.
TEST_F(GridViewTest, ExpandingARowMarkedCanExpandAsksForItsChildren)
{
    fill(5);
    Grid& g = view->grid();
    const int row = g.topRow(1);
    g.setChildState(row, Grid::ChildrenToLoad);
    const int id = g.rowId(row);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    // The mark is taken off before the children are added, and a row without it returns at once,
    // so expanding it again adds no second set.
    QObject::connect(view.get(), &GridView::rowExpanded, [&](int r) {
        if (g.childState(r) != Grid::ChildrenToLoad)
            return;
        g.setRedraw(false);
        g.setChildState(r, Grid::NoChildrenToLoad);
        for (const char* text : {"Gi", "Belt"})
            g.addChildRow(r, QString::fromLatin1(text));
        g.setRedraw(true);
    });
    const QModelIndex index = g.itemModel()->indexOfRow(row);
    // The view offers to expand a row when hasChildren says so, even though the count of children
    // is still 0. Without that there would be nothing to click.
    ASSERT_TRUE(g.itemModel()->hasChildren(index));
    EXPECT_EQ(g.itemModel()->rowCount(index), 0);
    const QRect cell = view->visualRect(index);
    // The cell's rectangle starts after the indentation, so half an indentation to its left is the
    // middle of the expand mark.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() - view->indentation() / 2, cell.center().y()));
    settle();
    // Looked up again by id, as rows have been added since.
    const int parent = g.rowOfId(id);
    EXPECT_TRUE(g.isExpanded(parent));
    EXPECT_EQ(g.childCount(parent), 2);
    const QModelIndex after = g.itemModel()->indexOfRow(parent);
    EXPECT_TRUE(view->isExpanded(after));
    EXPECT_EQ(view->model()->rowCount(after), 2);
}

// The view shows a row's children as they stand after each change: those added, then none once
// they are all removed, then one added again.
TEST_F(GridViewTest, TheViewShowsARowsChildrenAsTheyStandAfterEachChange)
{
    fill(5);
    Grid& g = view->grid();
    // The first top row has a child from fill, which would upset the counts; the second has none.
    const int id = g.rowId(g.topRow(1));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    const auto shownChildren = [&] {
        settle();
        return view->model()->rowCount(g.itemModel()->indexOfRow(g.rowOfId(id)));
    };
    for (const char* text : {"Gi", "Belt", "Patch"})
        g.addChildRow(g.rowOfId(id), QString::fromLatin1(text));
    g.setExpanded(g.rowOfId(id), true);
    EXPECT_EQ(shownChildren(), 3);
    // Removes the first child until none is left. Parent and child are looked up afresh on each
    // round because a removal can renumber rows.
    while (g.childCount(g.rowOfId(id)) > 0)
        g.removeRow(g.childRow(g.rowOfId(id), 0));
    EXPECT_EQ(shownChildren(), 0);
    g.addChildRow(g.rowOfId(id), QStringLiteral("Gi"));
    EXPECT_EQ(shownChildren(), 1);
}

// A member's children can have a level of their own, with other columns than the list. The view
// then puts a header row above them that takes clicks like the main header but is no row of the
// grid.
TEST_F(GridViewTest, ChildLevelRowsShowTheirOwnColumnsUnderTheirOwnHeader)
{
    fill(5);
    Grid& g = view->grid();
    const int member = g.topRow(2);
    const int memberId = g.rowId(member);
    GridLevel& orders = g.childLevel(member);
    orders.setColumnCount(3);
    // Hidden and of no width, so the Date column starts right at the indentation.
    orders.column(0).setWidth(0);
    orders.column(0).setVisible(false);
    orders.column(1).setKey(QStringLiteral("date"));
    orders.column(1).setCaption(QStringLiteral("Date"));
    orders.column(1).setWidth(1000);
    orders.column(2).setKey(QStringLiteral("desc"));
    orders.column(2).setCaption(QStringLiteral("Description"));
    orders.column(2).setWidth(2000);
    for (const char* desc : {"Gi", "Belt"}) {
        const int row = orders.addRow(QString());
        g.setValue(row, QStringLiteral("desc"), QString::fromLatin1(desc));
        g.setValue(row, QStringLiteral("date"), QStringLiteral("Nov 15 2024"));
    }
    g.setExpanded(g.rowOfId(memberId), true);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();

    GridItemModel* model = g.itemModel();
    const QModelIndex parent = model->indexOfRow(g.rowOfId(memberId));
    // The extra row makes the model's positions differ from the grid's: model row 0 is the header,
    // and the grid's child 0 is model row 1.
    ASSERT_EQ(model->rowCount(parent), 3); // the header row, then the two orders
    const QModelIndex header = model->index(0, 2, parent);
    EXPECT_EQ(model->data(header).toString(), QStringLiteral("Description"));
    EXPECT_EQ(model->flags(header), Qt::NoItemFlags);
    // With no flags the header row can't be selected or made current, and rowOf gives -1 so that
    // nobody takes it for data.
    EXPECT_EQ(model->rowOf(header), -1);

    const int belt = g.childRow(g.rowOfId(memberId), 1);
    const QModelIndex beltDesc = model->indexOfRow(belt, 2);
    const QRect rect = view->visualRect(beltDesc);
    const int indent = 2 * view->indentation(); // depth 1, under a decorated root
    // Description starts after the 1000 twips of Date, whatever the widths in the main list are.
    EXPECT_EQ(rect.left(), indent + Twips::toPixels(1000));
    EXPECT_EQ(rect.width(), Twips::toPixels(2000));
    // Turns the rectangle back into the index, as drawing and hit testing must agree on the child
    // columns.
    EXPECT_EQ(view->indexAt(rect.center()), beltDesc);
    EXPECT_EQ(model->data(beltDesc).toString(), QStringLiteral("Belt"));
    EXPECT_FALSE(view->grab().isNull()); // draws the level's rows without trouble

    QList<std::pair<GridLevel*, int>> clicks;
    QObject::connect(view.get(), &GridView::headerClicked,
                     [&](GridLevel* level, int column, GridHeaderClick) {
                         clicks.append({level, column});
                     });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(header).center());
    ASSERT_EQ(clicks.size(), 1);
    // The click names the child level, not the main one, so a window can sort just these rows.
    EXPECT_EQ(clicks[0].first, &orders);
    EXPECT_EQ(clicks[0].second, 2);
    EXPECT_EQ(g.selectedCount(), 0); // neither the header row nor the focus selects a row
    EXPECT_EQ(g.currentRow(), -1);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(g.selectedCount(), 1);
    EXPECT_EQ(g.selectedRow(0), belt);
    const QPoint own = view->viewport()->mapTo(view.get(), view->visualRect(header).center());
    EXPECT_EQ(view->hitTest(Twips::fromPixels(own.x()), Twips::fromPixels(own.y())).code,
              GridHit::Header);
    // hitTest sees a header at this point, while rowAt reports no row.
    EXPECT_EQ(view->rowAt(own.x(), own.y()), -1);
}

// Sends drag events straight to the viewport. The window's handler decides through *effect whether
// the data is welcome; highlight and acceptance follow from that.
TEST_F(GridViewTest, DragOverHighlightsTheRowAndDropReportsIt)
{
    fill(10);
    view->setAcceptsDrops(true);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    Grid& g = view->grid();
    g.setDropHighlight(Grid::HighlightDropRow);
    QList<GridView::DragPhase> states;
    // Only text sets an effect. For other data the handler leaves it as it came, which the refused
    // image below relies on.
    QObject::connect(view.get(), &GridView::dragOver,
                     [&](const QMimeData* data, Qt::DropAction* effect, Qt::MouseButtons,
                         Qt::KeyboardModifiers, double, double, GridView::DragPhase state) {
                         states << state;
                         if (data && data->hasText())
                             *effect = Qt::CopyAction;
                     });
    // QSignalSpy can record an argument only if its type is known to the meta-type system.
    qRegisterMetaType<const QMimeData*>();
    QSignalSpy dropped(view.get(), &GridView::dropped);
    QMimeData data;
    data.setText(QStringLiteral("1.5\tAnn"));
    const int row = g.topRow(2);
    const QPoint at = centreOf(row, First);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The highlight is kept as a row id, with 0 for none.
    EXPECT_EQ(view->dropHighlightId(), g.rowId(row));
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_EQ(view->dropHighlightId(), 0);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(2).value<Qt::MouseButtons>(), Qt::MouseButtons(Qt::LeftButton));
    const QPoint own = view->viewport()->mapTo(view.get(), at);
    EXPECT_EQ(view->rowAt(own.x(), own.y()), row);
    EXPECT_DOUBLE_EQ(dropped.at(0).at(4).toDouble(), Twips::fromPixels(own.x()));
    EXPECT_DOUBLE_EQ(dropped.at(0).at(5).toDouble(), Twips::fromPixels(own.y()));
    // The drop is reported by its own signal and doesn't come through dragOver a second time.
    EXPECT_EQ(states, QList<GridView::DragPhase>({GridView::DragPhase::Enter}));

    // Refused data: no highlight, not accepted.
    QMimeData image;
    // Holds an image and no text, so the handler sets no effect.
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    QDragEnterEvent refused(at, Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(view->dropHighlightId(), 0);
}

// startRowDrag comes back only when the drag is over, so the Escape that ends it has to be
// arranged beforehand, in the handler that also supplies the data.
TEST_F(GridViewTest, DragStartsOnlyOnRequestWithTheWindowsData)
{
    fill(4);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
    QString carried;
    QObject::connect(view.get(), &GridView::dragStarting,
                     [&](QDrag* drag, Qt::DropActions* allowed) {
                         // The drag already has its mime data when the signal comes; the handler
                         // only fills it. The text is copied out because the drag isn't there to
                         // ask afterwards.
                         drag->mimeData()->setText(QStringLiteral("a\tb"));
                         carried = drag->mimeData()->text();
                         *allowed = Qt::CopyAction;
                         // End the drag as a user pressing Escape would; a drag that ends
                         // on its own leaves the key to no later test, as the view goes.
                         QTimer::singleShot(0, view.get(), [this] {
                             QWidget* focus = QApplication::focusWidget();
                             QTest::keyClick(focus ? focus : view.get(), Qt::Key_Escape);
                         });
                     });
    QSignalSpy completed(view.get(), &GridView::dragCompleted);
    view->startRowDrag();
    EXPECT_EQ(carried, QStringLiteral("a\tb"));
    ASSERT_EQ(completed.count(), 1);
    // A cancelled drag is still announced as completed, with IgnoreAction, so the window can tell
    // that nothing was moved or copied.
    EXPECT_EQ(completed.at(0).at(0).value<Qt::DropAction>(), Qt::IgnoreAction);
}

// A cell too narrow for its text shows the whole of it in a tip, as it stands however it looks
// like markup, and a text too long for a tip cut.
TEST_F(GridViewTest, ATipShowsANarrowCellAsItStandsAndALongOneCut)
{
    fill(3);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QString values[] = {
        QStringLiteral("<b>Bold</b> <img width=30000 height=30000> Featherstonehaugh"),
        QStringLiteral("<table><tr><td>Cell</td></tr></table> Featherstonehaugh"),
        ShownAsText::megabyte()};
    for (const QString& value : values) {
        // Cut to 40 characters to keep the very long value out of the failure message.
        SCOPED_TRACE(value.left(40).toStdString());
        view->grid().setValue(view->grid().topRow(0), QStringLiteral("lastname"), value);
        settle();
        // Row 0 of the grid is the top row that was just given the value.
        const QPoint at = centreOf(0, Last);
        QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &hover);
        const QLabel* tip = ShownAsText::shownTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_FALSE(ShownAsText::readsAsMarkup(*tip));
        // In lines that fit the screen.
        EXPECT_LE(tip->sizeHint().width(), tip->screen()->availableGeometry().width());
        // Line breaks are put in to fit the screen; without them the tip must match the value
        // character for character.
        const QString shown = ShownAsText::shownBy(*tip).remove(QLatin1Char('\n'));
        if (value.size() <= ShownText::kTipCharacters) {
            EXPECT_EQ(shown, value);
        } else {
            // The one character more is the mark that shows the cut; what stands before it must be
            // the beginning of the value.
            EXPECT_EQ(shown.size(), ShownText::kTipCharacters + 1);
            EXPECT_TRUE(value.startsWith(shown.chopped(1)));
        }
        // Closed before the next value, or its search could find the old tip.
        ShownAsText::closeTips();
    }
}

// A grid can exist without a widget, and then viewOf gives null, so callers have to check.
TEST_F(GridViewTest, FindsItsWidgetFromTheGrid)
{
    EXPECT_EQ(GridView::viewOf(view->grid()), view.get());
    Grid loose;
    EXPECT_EQ(GridView::viewOf(loose), nullptr);
}

} // namespace

// Guards against painting that causes more painting: once the first paint is done, an untouched
// list has to stay quiet, and a change must still be painted.
TEST_F(GridViewTest, AnIdleFilledListPaintsNoMoreAfterItsFirstPaint)
{
    // Counts what the list and its header are asked to paint.
    class PaintCounter : public QObject
    {
    public:
        int paints = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    };
    fill(200);
    PaintCounter counter;
    // One counter watches both viewports, so a repaint of the header alone is counted too.
    view->viewport()->installEventFilter(&counter);
    view->header()->viewport()->installEventFilter(&counter);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    settle();

    counter.paints = 0;
    // Several turns, because a paint that asks for another one shows up only on a later turn of
    // the event loop.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    // A change still reaches the screen.
    view->grid().setValue(view->grid().topRow(0), QStringLiteral("firstname"), QStringLiteral("Z"));
    view->grid().cell(view->grid().topRow(0), First).style().bold = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
}

// contentWidth reads a sample of the rows, not all of them, so a long value counts only when its
// row is in the sample.
TEST_F(GridViewTest, ContentWidthCoversTheCaptionAndTheWidestValueOfItsSample)
{
    fill(10000);
    Grid& g = view->grid();
    const QFontMetrics cells(view->font());
    const QFontMetrics header(view->header()->font());
    const QString longName = QStringLiteral("Bartholomew-Alexander");
    // The caption is the least a column needs; first names here are shorter than "Firstname".
    EXPECT_GE(view->contentWidth(First), header.horizontalAdvance(QStringLiteral("Firstname")));
    EXPECT_LT(view->contentWidth(First), cells.horizontalAdvance(longName));

    // A long value on a row the sample of 500 rows passes over, then on one it reads.
    g.setValue(g.topRow(1), QStringLiteral("firstname"), longName);
    // 500 out of 10,000 is one row in twenty, which is why top row 20 is read and top row 1 isn't.
    // With a sample of 10,000 the long name on row 1 does count.
    EXPECT_LT(view->contentWidth(First, 500), cells.horizontalAdvance(longName));
    EXPECT_GT(view->contentWidth(First, 10000), cells.horizontalAdvance(longName));
    g.setValue(g.topRow(20), QStringLiteral("firstname"), longName);
    EXPECT_GT(view->contentWidth(First, 500), cells.horizontalAdvance(longName));
}

// Widths kept from an earlier fit are of the font they were measured in: once the list's font
// changes, a fit gives what a list that never had the old font gives.
TEST_F(GridViewTest, ContentWidthAfterAFontChangeIsOfTheNewFont)
{
    // Clears first, so both lists hold the same three names whatever was there before.
    // "Bartholomew-Alexander" is wider than the caption "Firstname", so the names decide the
    // width, not the header.
    const auto fillNames = [](Grid& g) {
        g.clear();
        for (const char* name : {"Bartholomew-Alexander", "Wilhelmina", "Bo"})
            g.setValue(g.addRow(QString()), QStringLiteral("firstname"), QString::fromLatin1(name));
    };
    struct Case
    {
        const char* name;
        void (*change)(QFont&);
    };
    // The second case leaves family and size as they are and changes only the spacing, so it
    // catches widths that are kept by size alone.
    const Case cases[] = {
        {"larger", [](QFont& font) { font.setPointSizeF(font.pointSizeF() * 2); }},
        {"spaced", [](QFont& font) { font.setLetterSpacing(QFont::AbsoluteSpacing, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillNames(view->grid());
        // Measured before the change, so that there are widths from the old font that could
        // wrongly be used again.
        const int before = view->contentWidth(First);
        QFont changed = view->font();
        c.change(changed);
        view->setFont(changed);

        // Never measured anything in the old font, so its width is the one to expect. The key is
        // all its column needs here.
        GridView fresh;
        fresh.setFont(changed);
        fresh.grid().allLevels().setColumnCount(ColumnCount);
        fresh.grid().allLevels().column(First).setKey(QStringLiteral("firstname"));
        fillNames(fresh.grid());
        EXPECT_EQ(view->contentWidth(First), fresh.contentWidth(First));
        EXPECT_GT(view->contentWidth(First), before);
        // Back to the default font, so the next case starts from the same widths.
        view->setFont(QFont());
    }
}

// A text that many rows share is measured once in the plain font, but a cell that shows it in a
// font of its own is measured in that font, wherever it stands among the plain ones.
TEST_F(GridViewTest, ContentWidthMeasuresASharedTextInTheFontOfEachCell)
{
    const QString shared = QStringLiteral("Bartholomew-Alexander");
    struct Case
    {
        const char* name;
        void (*setLook)(GridStyle&);
    };
    const Case cases[] = {
        {"bold", [](GridStyle& style) { style.bold = true; }},
        {"larger", [](GridStyle& style) { style.fontSize = 20; }},
    };
    Grid& g = view->grid();
    for (const Case& c : cases) {
        // The first, a middle and the last of fifty rows, so the cell comes before, among and
        // after those with the same text in the plain font.
        for (const int ownFontAt : {0, 25, 49}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(ownFontAt));
            g.clear();
            // A list with just this one cell gives the width to expect, measured in the cell's own
            // font with no plain row beside it.
            const int alone = g.addRow(QString());
            g.setValue(alone, QStringLiteral("firstname"), shared);
            c.setLook(g.cell(alone, First).style());
            const int ownFontWidth = view->contentWidth(First);

            g.clear();
            for (int i = 0; i < 50; ++i)
                g.setValue(g.addRow(QString()), QStringLiteral("firstname"), shared);
            // Taken before the look is set, so the shared text has already been measured in the
            // plain font when the cell with its own font is read.
            const int plainWidth = view->contentWidth(First);
            c.setLook(g.cell(g.topRow(ownFontAt), First).style());
            EXPECT_EQ(view->contentWidth(First), ownFontWidth);
            // Makes sure the look does widen the text; if both widths were equal, the check above
            // would pass without proving anything.
            EXPECT_GT(ownFontWidth, plainWidth);
        }
    }
}

// A picture beside a caption, centred or not, takes its own room: a section just wide enough for
// the caption alone cuts it rather than drawing the picture over it.
TEST_F(GridViewTest, AHeaderPictureStandsBesideItsCaptionNeverOverIt)
{
    view->show();
    settle();
    GridLevel& all = view->grid().allLevels();
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    const auto* header = static_cast<const GridHeader*>(view->header());
    // The room "Member" needs plus six pixels. The picture takes sixteen, so both can't fit at
    // this width.
    const int captionOnly =
        QFontMetrics(view->header()->font()).horizontalAdvance(QStringLiteral("Member")) + 6;
    for (const Qt::Alignment align : {Qt::Alignment(Qt::AlignCenter), Qt::Alignment(Qt::AlignLeft),
                                      Qt::Alignment(Qt::AlignRight)}) {
        SCOPED_TRACE(int(align));
        all.headerCell(Number).style().picture = QIcon(picture);
        all.headerCell(Number).style().pictureAlignment = align | Qt::AlignVCenter;
        view->header()->resizeSection(Number, captionOnly);
        // 0x2026 is the ellipsis that ends a shortened caption.
        EXPECT_TRUE(header->shownText(Number).endsWith(QChar(0x2026)))
            << header->shownText(Number).toStdString();
        // captionWidth counts the picture in, so at that width the caption is whole again, for all
        // three alignments.
        view->header()->resizeSection(Number, view->captionWidth(Number));
        EXPECT_EQ(header->shownText(Number), QStringLiteral("Member"));
    }
}
