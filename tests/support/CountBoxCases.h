// A box of counts tried with the texts staff get wrong: letters, nothing, a negative, a fraction,
// an exponent, a number with a word after it and a number above the box's range, each typed as
// the user types it, the box left and the window's OK (or Apply) pressed. A refused text shows
// in the bad-amount look as it is typed, stays as typed when the box is left, is named in one
// message and stores nothing; an accepted one shows, once the box is left, the number it stores.
#pragma once

#include "core/RecordingDialogs.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

struct CountBoxCase
{
    const char* typed;
    const char* stored;          // as the database gives it back ("" for Null); nullptr: refused
    const char* shown = nullptr; // what the box shows once left, when not what was typed
};

struct CountBox
{
    QString caption;                  // the box as the refusal names it
    std::function<QLineEdit*()> open; // the window opened afresh on the stored record: its box
    std::function<void()> ok;         // OK or Apply
    std::function<QVariant()> stored; // what the box is saved to, as stored
    // Where the window tells a refusal when not in a message: a disabled OK's tip.
    std::function<QString()> told = {};
};

inline void expectCountBox(const CountBox& box, std::initializer_list<CountBoxCase> cases,
                           Dialogs::RecordingDialogs& dialogs)
{
    for (const CountBoxCase& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        QLineEdit* edit = box.open();
        ASSERT_NE(edit, nullptr);
        const QString before = box.stored().toString();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->font().bold(), c.stored == nullptr) << "the bad-amount look as typed";
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &left);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown ? c.shown : c.typed))
            << "what the box shows once left";
        box.ok();
        if (c.stored) {
            EXPECT_TRUE(dialogs.messages().isEmpty());
            EXPECT_EQ(box.stored().toString(), QString::fromUtf8(c.stored));
            continue;
        }
        QString told;
        if (box.told) {
            told = box.told();
        } else {
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.messages().first().icon, Dialogs::Icon::Warning);
            told = dialogs.messages().first().text;
        }
        EXPECT_TRUE(told.startsWith(QStringLiteral("\"%1\" ").arg(box.caption)))
            << told.toStdString();
        EXPECT_EQ(box.stored().toString(), before) << "nothing saved";
    }
}
