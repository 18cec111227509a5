// What a list cuts: its shown columns narrower than their caption or a row's text.
#pragma once

#include "platform/grid/ui/GridView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>

// The captions of the view's shown columns that are too narrow for the caption as the header
// draws it, or for the text a row shows in the column in its own font.
inline QStringList cutColumns(const GridView& view)
{
    const QAbstractItemModel* model = view.model();
    QStringList cut;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view.isColumnHidden(c) || view.columnWidth(c) == 0)
            continue;
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        int needed = view.header()->fontMetrics().horizontalAdvance(caption);
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex cell = model->index(r, c);
            const QVariant font = cell.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view.font());
            needed = std::max(needed, metrics.horizontalAdvance(cell.data().toString()));
        }
        if (view.columnWidth(c) <= needed)
            cut << caption;
    }
    return cut;
}

// The width of the view's shown columns together.
inline int shownColumnsWidth(const GridView& view)
{
    int width = 0;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        if (!view.isColumnHidden(c))
            width += view.columnWidth(c);
    return width;
}
