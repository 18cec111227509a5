#include "lists/ui/ColumnFit.h"

#include "lists/cformdefault.h"
#include "platform/base/Twips.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"

#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace ListCode {

void fitcolumns(GridView& list, const cformdefault* layout, const QList<int>& columns,
                int slotOffset)
{
    GridLevel& level = list.grid().headerLevel();
    const QList<qint32> stored = layout ? layout->colwidtharray() : QList<qint32>();
    const int limit = Twips::toPixels(kFitLimitTwips);
    for (int column : columns) {
        if (column < 0 || column >= level.columnCount() || stored.value(column + slotOffset) >= 1)
            continue;
        const int pixels = std::min(list.contentWidth(column), limit);
        GridColumn& fitted = level.column(column);
        if (pixels > Twips::toPixels(fitted.width()))
            fitted.setWidth(Twips::fromPixels(pixels));
    }
}

void fitwindow(QWidget& window, const GridView& list)
{
    if (window.layout())
        window.layout()->activate();
    const GridLevel& level = list.grid().headerLevel();
    int columns = 0;
    for (int c = 0; c < level.columnCount(); ++c) {
        const GridColumn& column = level.column(c);
        if (column.isVisible())
            columns += Twips::toPixels(column.width());
    }
    const int scrollBar = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    const int needed = columns + 2 * list.frameWidth() + scrollBar;
    int width = window.width() + needed - list.width();
    if (const QScreen* screen = window.screen())
        width = std::min(width, screen->availableGeometry().width());
    if (width > window.width())
        window.resize(width, window.height());
}

} // namespace ListCode
