// Types into a grid cell as staff do: opens the cell's editor in the view, replaces its text key by
// key and commits it with Return, so that the window's own edit handling runs.
#pragma once

#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

inline void typeIntoCell(GridView& view, int row, const QString& key, const QString& text)
{
    const int column = view.grid().columnLevelOfRow(row).columnIndex(key);
    ASSERT_GE(column, 0) << key.toStdString();
    view.editCell(row, column);
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : view.viewport()->findChildren<QLineEdit*>())
        if (open->isVisible() || !editor)
            editor = open;
    ASSERT_NE(editor, nullptr) << key.toStdString();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The closed editor goes now, so that the next edit finds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The text the view shows in a cell, through its format.
inline QString shownInCell(GridView& view, int row, const QString& key)
{
    Grid& grid = view.grid();
    grid.flushView();
    const int column = grid.columnLevelOfRow(row).columnIndex(key);
    return grid.itemModel()->data(grid.itemModel()->indexOfRow(row, column)).toString();
}
