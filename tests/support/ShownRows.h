// What a list view shows, row by row, each cell's text and tick: for tests that compare what two
// windows display.
#pragma once

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QModelIndex>
#include <QString>
#include <QStringList>

// The events due are run first, so that the view shows what its grid holds.
inline QStringList shownRows(const QAbstractItemModel& model)
{
    QCoreApplication::processEvents();
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex cell = model.index(r, c);
            cells << cell.data().toString() + QLatin1Char('/') +
                         cell.data(Qt::CheckStateRole).toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}
