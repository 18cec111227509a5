// The stock library window: its tree of folders, items and families as the list shows it,
// sizes read when a family is opened, rebuilds that keep what was open and selected, and the
// window's place kept between logins.
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/cWindowDefaults.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "stock/ui/StockWindows.h"
#include "stock/ui/frmStockLibrary.h"
#include "tests/stock/StockSchool.h"

#include <QAbstractItemModel>
#include <memory>

namespace {

// Each row the list shows, indented two blanks a level, with the texts of its columns 1 to 5
// joined by "|".
void collect(const GridView& view, const QModelIndex& parent, int depth, QStringList& lines)
{
    const QAbstractItemModel& model = *view.model();
    for (int r = 0; r < model.rowCount(parent); ++r) {
        QStringList cells;
        for (int c = 1; c < frmStockLibrary::kColumns; ++c)
            cells << model.index(r, c, parent).data(Qt::DisplayRole).toString();
        lines << QString(depth * 2, QLatin1Char(' ')) + cells.join(u'|');
        // By the convention of Qt's models, children hang on column 0 of their parent's row, so
        // that index is the one to follow.
        const QModelIndex index = model.index(r, 0, parent);
        // Only open rows are followed, so a closed family adds its own line and none for its
        // sizes.
        if (view.isExpanded(index))
            collect(view, index, depth + 1, lines);
    }
}

QStringList shown(const frmStockLibrary& window)
{
    QStringList lines;
    collect(*window.tlstIcons(), {}, 0, lines);
    return lines;
}

} // namespace

class StockLibraryTest : public StockSchool
{
protected:
    void SetUp() override
    {
        StockSchool::SetUp();
        // The tests compare the whole list, so they start without any folder and make the ones
        // they expect.
        db().execNative("delete from [item categories]");
    }
    void TearDown() override
    {
        closeOpenWindows();
        StockSchool::TearDown();
    }
    // The caller owns the window. Held in a local variable, it is gone when the test body ends,
    // before TearDown() closes what is left.
    std::unique_ptr<frmStockLibrary> open()
    {
        auto window = std::make_unique<frmStockLibrary>();
        window->show();
        return window;
    }
    static int rowNamed(const Grid& grid, const QString& name, int depth)
    {
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.rowDepth(row) == depth && grid.text(row, QStringLiteral("name")) == name)
                return row;
        return -1;
    }
    // Opens a row as a click on its expand button does.
    static void expand(frmStockLibrary& window, int row)
    {
        // The row is turned into an index of the view's model, since expand() belongs to the view
        // and not to the grid. The row must exist: a -1 is not caught here.
        window.grid().refresh();
        window.tlstIcons()->expand(window.grid().itemModel()->indexOfRow(row));
        window.grid().refresh();
    }
};

TEST_F(StockLibraryTest, ADatabaseWithoutFoldersShowsAnEmptyList)
{
    const auto window = open();
    EXPECT_EQ(shown(*window), QStringList());
}

TEST_F(StockLibraryTest, FoldersShowTheirItemsAndFamiliesWithSizesReadOnlyWhenOpened)
{
    taxGroup(QStringLiteral("HQ.gst"), 0.1);
    const int uniforms = folder(QStringLiteral("Uniforms"));
    folder(QStringLiteral("Empty"));
    // Keys follow the order given here, so size 2 is HQ.gi.1, size 0 is HQ.gi.2 and size 1 is
    // HQ.gi.3. The 4 received below therefore show at size 2, and the two member orders at size 1.
    family(QStringLiteral("HQ.gi"), QStringLiteral("Dobok's"), uniforms, {"2", "0", "1"}, 40.0);
    item({.k = QStringLiteral("HQ.bag"),
          .name = QStringLiteral("Bag"),
          .parent = uniforms,
          .sell = 20.0,
          .taxgroup = QStringLiteral("HQ.gst")});
    member(QStringLiteral("HQ.m1"), QStringLiteral("Ana"), QStringLiteral("Ito"));
    receive(QStringLiteral("HQ.gi.1"), 4);
    memberOrder(QStringLiteral("HQ.gi.3"), QStringLiteral("HQ.m1"));
    memberOrder(QStringLiteral("HQ.gi.3"), QStringLiteral("HQ.m1"));

    // Counting starts before the window is made, so a read during the opening would be noticed
    // too.
    StatementCounter sizeReads(db(), QStringLiteral("from [item types and sizes] where"));
    const auto window = open();
    window->grid().refresh();
    const QString bagPrice = QLocale().toCurrencyString(22.0);
    // Bag sells at 20.00 plus 10 % tax, which makes 22.00. The closed family already shows the 2
    // orders that wait for one of its sizes. Empty stands before Uniforms although it was made
    // after it.
    EXPECT_EQ(shown(*window), (QStringList{"Empty||||", "Uniforms||||",
                                           "  Bag||" + bagPrice + "|0|", "  Dobok's||||2"}));
    EXPECT_EQ(sizeReads.count(), 0) << "a closed family's sizes are not read";

    Grid& grid = window->grid();
    const int family = rowNamed(grid, QStringLiteral("Dobok's"), 1);
    ASSERT_GE(family, 0);
    EXPECT_EQ(grid.text(family, QStringLiteral("is")), QStringLiteral("StockFamily"));
    EXPECT_TRUE(grid.hasChildrenToShow(family));
    expand(*window, family);
    const QString price = QLocale().toCurrencyString(40.0);
    EXPECT_EQ(shown(*window),
              (QStringList{"Empty||||", "Uniforms||||", "  Bag||" + bagPrice + "|0|",
                           "  Dobok's||||2", "    Dobok's|0|" + price + "|0|",
                           "    Dobok's|1|" + price + "|0|2", "    Dobok's|2|" + price + "|4|"}));
    // One read fills all three size rows.
    EXPECT_EQ(sizeReads.count(), 1);
}

TEST_F(StockLibraryTest, ARebuildKeepsOpenFoldersAndFamiliesAndTheSelection)
{
    const int uniforms = folder(QStringLiteral("Uniforms"));
    const int belts = folder(QStringLiteral("Belts"));
    family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), uniforms, {"1", "2"});
    family(QStringLiteral("HQ.pants"), QStringLiteral("Pants"), uniforms, {"1", "2"});
    family(QStringLiteral("HQ.belt"), QStringLiteral("Belt"), belts, {"1", "2"});
    const auto window = open();
    Grid& grid = window->grid();
    expand(*window, rowNamed(grid, QStringLiteral("Gi"), 1));
    // With this the list holds each state the rebuild has to keep: Gi open, Pants closed and the
    // folder Belts closed. One size of Gi is selected below.
    grid.setExpanded(rowNamed(grid, QStringLiteral("Belts"), 0), false);
    const int size = grid.childRow(rowNamed(grid, QStringLiteral("Gi"), 1), 1);
    grid.clearSelection();
    grid.setRowSelected(size, true);
    grid.setCurrentRow(size);
    grid.refresh();
    const QStringList before = shown(*window);
    // The families above name no price, so this has to match the default of the family() helper;
    // otherwise the line searched for below is not found.
    const QString price = QLocale().toCurrencyString(50.0);

    // A sale elsewhere: the stock changes and the library is told.
    receive(QStringLiteral("HQ.gi.2"), 3);
    // broadcast() returns how many listeners it reached, here the one open library.
    EXPECT_EQ(WindowFactory::broadcast<ItemTreeListener>(
                  [](ItemTreeListener& library) { library.updatehierarchy(); }),
              1);
    grid.refresh();

    // The expected list is the old one with a single line changed, from 0 to 3 on hand, so a
    // folder or family that opened or closed would fail the comparison.
    QStringList after = before;
    const qsizetype changed =
        after.indexOf(QStringLiteral("    Gi|2|") + price + QStringLiteral("|0|"));
    ASSERT_GE(changed, 0) << before.join(u'\n').toStdString();
    after[changed] = QStringLiteral("    Gi|2|") + price + QStringLiteral("|3|");
    EXPECT_EQ(shown(*window), after);
    ASSERT_EQ(grid.selectedCount(), 1);
    const int selected = grid.selectedRow(0);
    // The id is checked rather than the row number, because what must survive the rebuild is the
    // size and not its place.
    EXPECT_EQ(grid.text(selected, QStringLiteral("id")), QStringLiteral("HQ.gi.2"));
    EXPECT_EQ(grid.currentRow(), selected);
}

TEST_F(StockLibraryTest, AGroupOfOneIsAnItemRightUnderItsFolder)
{
    const int id = folder(QStringLiteral("Uniforms"));
    // The single size is 3, but its key ends in 1 because it is the first in the group. The checks
    // on id and size can therefore not be confused.
    family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), id, {"3"});
    const auto window = open();
    const Grid& grid = window->grid();
    const int row = rowNamed(grid, QStringLiteral("Gi"), 1);
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid.text(row, QStringLiteral("is")), QStringLiteral("StockItem"));
    EXPECT_EQ(grid.text(row, QStringLiteral("id")), QStringLiteral("HQ.gi.1"));
    EXPECT_EQ(grid.text(row, QStringLiteral("size")), QStringLiteral("3"));
    EXPECT_FALSE(grid.hasChildrenToShow(row));
}

TEST_F(StockLibraryTest, ThePositionComesBackAtTheNextOpeningAndAFirstOpeningKeepsItsOwn)
{
    newSession(QStringLiteral("HQ.1"));
    {
        auto first = std::make_unique<frmStockLibrary>();
        const QPoint unplaced = first->pos();
        first->show();
        EXPECT_EQ(first->pos(), unplaced) << "nothing stored: the window stays where it opens";
        first->move(Twips::toPixels(3000), Twips::toPixels(1500));
        // The unique_ptr gives up the window before close() is called, so it does not delete it
        // afterwards.
        EXPECT_TRUE(first.release()->close());
    }
    // The position has to be saved before the second session begins for the same member, because
    // the next window takes its place from what was stored.
    ListCode::gWinDefaults().savedefaults();
    newSession(QStringLiteral("HQ.1"));
    const auto again = open();
    EXPECT_EQ(again->pos(), QPoint(Twips::toPixels(3000), Twips::toPixels(1500)));
}

TEST_F(StockLibraryTest, TheOpenersMakeOneLibraryAndReportsAreNotNarrowedByIt)
{
    Stock::registerWindows();
    QWidget* made = WindowFactory::create(StockLibraryKind);
    forgetStockWindows();
    ASSERT_NE(qobject_cast<frmStockLibrary*>(made), nullptr);
    EXPECT_NE(qobject_cast<CategoryTree*>(made), nullptr);
    const auto* source = qobject_cast<ReportParameterSource*>(made);
    ASSERT_NE(source, nullptr);
    // The condition compares the key with itself, which holds for each record whose key is not
    // null, so the library's selection takes nothing out of a report.
    EXPECT_EQ(source->makesqlparam(QStringLiteral("Student"), QStringLiteral("m.k")),
              QStringLiteral("((m.k) = (m.k))"));
    delete made;
}
