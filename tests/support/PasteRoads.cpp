/*
 * Sends a widget the events that a user's paste would cause, so that one test can check the same
 * text over each road. The clipboard is set first, whichever road is taken. The keys and the menu
 * leave the widget to fetch the text itself, while a drop carries its own copy in mime data. The
 * menu road copes with a menu that blocks in a loop of its own and with one that is merely shown.
 */
#include "tests/support/PasteRoads.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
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
        bool chosen = false;
        // Called from the timer and again once the event has been handled; `chosen` makes the
        // later call do nothing after a menu was answered.
        const auto choosePaste = [&chosen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (chosen || !menu)
                return;
            chosen = true;
            for (QAction* action : menu->actions()) {
                // The mnemonic mark goes first, so "&Paste" and "Paste\tCtrl+V" both match; the
                // first match is taken.
                if (action->text().remove(u'&').startsWith(QStringLiteral("Paste"))) {
                    action->trigger();
                    break;
                }
            }
            // Closing the menu also ends the loop of a blocking one, which lets sendEvent below
            // return.
            menu->close();
        };
        // A menu run in a loop of its own is answered from inside that loop.
        QTimer inside;
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, choosePaste);
        inside.start(0);
        QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, target.rect().center(),
                                    target.mapToGlobal(target.rect().center()));
        QCoreApplication::sendEvent(&target, &menuAsked);
        // A menu that does not block is still open here, and the zero-ms timer has had no loop to
        // fire in.
        choosePaste();
        EXPECT_TRUE(chosen) << "no menu came up";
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
