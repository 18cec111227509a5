// A right click on a member window list, with its context menu answered by the test.
#pragma once

#include "tests/lists/GridPoints.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace ListMenus {

// Right-clicks the list at a point of its viewport. While the menu is up, each item is read as
// its caption, marked " (off)" when disabled, and the enabled item captioned `choose` is chosen
// ("" chooses none). Returns the items read; none when no menu came up.
inline QStringList rightClick(GridView& view, const QPoint& at, const QString& choose = {})
{
    QStringList items;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                const QString caption = action->text().remove(QLatin1Char('&'));
                items << caption + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
                if (caption == choose && action->isEnabled())
                    chosen = action;
            }
            if (chosen) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        }
        // Never leave the test waiting on a menu.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    GridPoints::mouse(view, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    GridPoints::mouse(view, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    return items;
}

// A point of the list below its rows.
inline QPoint belowRows(GridView& view)
{
    return QPoint(5, view.viewport()->height() - 5);
}

} // namespace ListMenus
