// A box of counts tried with the texts staff get wrong: letters, nothing, a negative, a number
// with a word after it and a number above the box's range, each typed as the user types it and
// the window's OK (or Apply) pressed. A refused text shows in the bad-amount look as it is
// typed, is named in one message and stores nothing; an accepted one stores what it reads.
#pragma once

#include "core/RecordingDialogs.h"

#include <QLineEdit>
#include <QTest>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

struct CountBoxCase
{
    const char* typed;
    const char* stored; // as the database gives it back ("" for Null); nullptr: refused
};

struct CountBox
{
    QString caption;                  // the box as the refusal names it
    std::function<QLineEdit*()> open; // the window opened afresh on the stored record: its box
    std::function<void()> ok;         // OK or Apply
    std::function<QVariant()> stored; // what the box is saved to, as stored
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
        box.ok();
        if (c.stored) {
            EXPECT_TRUE(dialogs.messages().isEmpty());
            EXPECT_EQ(box.stored().toString(), QString::fromUtf8(c.stored));
            continue;
        }
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(
            dialogs.messages().first().text.startsWith(QStringLiteral("\"%1\" ").arg(box.caption)))
            << dialogs.messages().first().text.toStdString();
        EXPECT_EQ(box.stored().toString(), before) << "nothing saved";
    }
}
