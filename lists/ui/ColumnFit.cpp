#include "lists/ui/ColumnFit.h"

#include "lists/cformdefault.h"
#include "platform/base/Twips.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace ListCode {
namespace {

// The pixels the visible columns of the list's header level take together.
int fitColumnsWidth(const GridView& list)
{
    const GridLevel& level = list.grid().headerLevel();
    int width = 0;
    for (int c = 0; c < level.columnCount(); ++c) {
        const GridColumn& column = level.column(c);
        if (column.isVisible())
            width += Twips::toPixels(column.width());
    }
    return width;
}

// The width the list shows its columns in, its window laid out at the size it has now.
int fitListRoom(const GridView& list)
{
    if (QWidget* window = list.window(); window && window->layout())
        window->layout()->activate();
    const int scrollBar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    return list.width() - 2 * list.frameWidth() - scrollBar;
}

struct FitGrowth
{
    int column;
    int floor; // the width it keeps: before the fit, and its caption
    int width;
};

// Takes `excess` pixels off the widest grown columns, never below their floor: the long
// columns end as wide as each other.
void fitGiveBack(QList<FitGrowth>& grown, int excess)
{
    while (excess > 0) {
        FitGrowth* widest = nullptr;
        for (FitGrowth& fit : grown)
            if (fit.width > fit.floor && (!widest || fit.width > widest->width))
                widest = &fit;
        if (!widest)
            return;
        int next = widest->floor;
        for (const FitGrowth& other : std::as_const(grown))
            if (other.width > other.floor && other.width < widest->width)
                next = std::max(next, other.width);
        const int step = std::min(excess, std::max(1, widest->width - next));
        widest->width -= step;
        excess -= step;
    }
}

} // namespace

void fitcolumns(GridView& list, const cformdefault* layout, const QList<int>& columns,
                int slotOffset, FitRoom room)
{
    GridLevel& level = list.grid().headerLevel();
    const QList<qint32> stored = layout ? layout->colwidtharray() : QList<qint32>();
    const int limit = Twips::toPixels(kFitLimitTwips);
    QList<FitGrowth> grown;
    int growth = 0;
    for (int column : columns) {
        if (column < 0 || column >= level.columnCount() || stored.value(column + slotOffset) >= 1)
            continue;
        const int before = Twips::toPixels(level.column(column).width());
        // A click on the header sorts by the column and sets the sort picture beside the
        // caption: the caption keeps room for it.
        const int sortedCaption = list.captionWidth(column, true);
        const int pixels = std::min(std::max(list.contentWidth(column), sortedCaption), limit);
        if (pixels <= before)
            continue;
        const int caption = std::min(sortedCaption, pixels);
        const bool visible = level.column(column).isVisible();
        grown.append({column, visible ? std::max(before, caption) : pixels, pixels});
        if (visible)
            growth += pixels - before;
    }
    if (room == FitRoom::WithinList && growth > 0) {
        const int excess = fitColumnsWidth(list) + growth - fitListRoom(list);
        fitGiveBack(grown, excess);
    }
    for (const FitGrowth& fit : std::as_const(grown))
        if (fit.width > Twips::toPixels(level.column(fit.column).width()))
            level.column(fit.column).setWidth(Twips::fromPixels(fit.width));
}

void fitshowncolumns(GridView& list, const cformdefault* layout, FitRoom room)
{
    const GridLevel& level = list.grid().headerLevel();
    QList<int> columns;
    for (int c = 0; c < level.columnCount(); ++c) {
        // A tree column without a caption only holds the tree; the row's text in it is no value
        // of the list to show.
        if (c == 0 && list.grid().headerView(0).text.isEmpty())
            continue;
        if (level.column(c).isVisible() && level.column(c).width() > 0)
            columns << c;
    }
    fitcolumns(list, layout, columns, 0, room);
}

void fitwindow(QWidget& window, const GridView& list)
{
    if (window.layout())
        window.layout()->activate();
    const int scrollBar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    const int needed = fitColumnsWidth(list) + 2 * list.frameWidth() + scrollBar;
    int width = window.width() + needed - list.width();
    if (const QScreen* screen = window.screen())
        width = std::min(width, screen->availableGeometry().width());
    if (width > window.width())
        window.resize(width, window.height());
}

} // namespace ListCode
