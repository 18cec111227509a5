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

// Opens the cell's editor in the view and types the text into it key by key, leaving the editor
// open; null (and a failure) when no text editor opened.
inline QLineEdit* typeIntoOpenEditor(GridView& view, int row, const QString& key,
                                     const QString& text)
{
    const int column = view.grid().columnLevelOfRow(row).columnIndex(key);
    EXPECT_GE(column, 0) << key.toStdString();
    if (column < 0)
        return nullptr;
    view.editCell(row, column);
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : view.viewport()->findChildren<QLineEdit*>())
        if (open->isVisible() || !editor)
            editor = open;
    EXPECT_NE(editor, nullptr) << key.toStdString();
    if (!editor)
        return nullptr;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    return editor;
}

// Ends the edit of an open editor with Return, so that the window's own edit handling runs.
inline void commitEditor(QLineEdit* editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The closed editor goes now, so that the next edit finds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void typeIntoCell(GridView& view, int row, const QString& key, const QString& text)
{
    QLineEdit* editor = typeIntoOpenEditor(view, row, key, text);
    ASSERT_NE(editor, nullptr);
    commitEditor(editor);
}

// Whether an open editor shows its text in the bad-amount look (bold, in the refused red).
inline bool looksRefused(const QLineEdit& editor)
{
    return editor.font().bold() && editor.palette().color(QPalette::Text) == QColor(255, 0, 0);
}

// Leaves an editor opened by typeIntoOpenEditor without keeping what was typed.
inline void cancelEditor(QLineEdit* editor)
{
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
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
