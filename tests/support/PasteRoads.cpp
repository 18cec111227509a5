#include "tests/support/PasteRoads.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace PasteRoads {

const char* nameOf(Road road)
{
    switch (road) {
    case Road::CtrlV:
        return "Ctrl+V";
    case Road::ShiftInsert:
        return "Shift+Insert";
    case Road::ContextMenu:
        return "the context menu";
    case Road::Drop:
        return "a drop";
    }
    return "";
}

void paste(QWidget& target, Road road, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    switch (road) {
    case Road::CtrlV:
        QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
        break;
    case Road::ShiftInsert:
        QTest::keyClick(&target, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Road::ContextMenu: {
        QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, target.rect().center(),
                                    target.mapToGlobal(target.rect().center()));
        QCoreApplication::sendEvent(&target, &menuAsked);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* pasteAction = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().remove(u'&').startsWith(QStringLiteral("Paste")))
                pasteAction = action;
        }
        ASSERT_NE(pasteAction, nullptr);
        pasteAction->trigger();
        menu->close();
        break;
    }
    case Road::Drop: {
        QMimeData dragged;
        dragged.setText(text);
        QDragEnterEvent enter(target.rect().center(), Qt::CopyAction, &dragged, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &enter);
        QDropEvent drop(QPointF(target.rect().center()), Qt::CopyAction, &dragged, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &drop);
        break;
    }
    }
}

} // namespace PasteRoads
