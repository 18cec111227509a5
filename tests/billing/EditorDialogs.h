// The price book's editors as the tests drive them: typing into boxes, picking combo entries
// and clicking buttons of a real dialog found by the controls' names, and the fees that a
// payment option is recorded as.
#pragma once

#include "core/RecordingDialogs.h"
#include "core/ui/ComboItems.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

template <class Control> Control* control(const QWidget& dialog, const char* name)
{
    auto* found = dialog.findChild<Control*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no control " << name;
    return found;
}

inline void type(const QWidget& dialog, const char* box, const QString& text)
{
    control<QLineEdit>(dialog, box)->setText(text);
}

inline void click(const QWidget& dialog, const char* button)
{
    control<QAbstractButton>(dialog, button)->click();
}

inline void pick(const QWidget& dialog, const char* combo, const QString& key)
{
    ASSERT_TRUE(ComboItems::selectKey(control<QComboBox>(dialog, combo), key))
        << combo << key.toStdString();
}

inline QString keyOf(const QWidget& dialog, const char* combo)
{
    return ComboItems::currentKey(control<QComboBox>(dialog, combo));
}

// Closing a dialog whose box `box` holds `typed`, which its rule refuses: the one message names
// the box's `caption` and the text, Cancel keeps the dialog open with the text, and OK closes it.
inline void expectClosingSaysWhatCannotBeSaved(QWidget& dialog, Dialogs::RecordingDialogs& dialogs,
                                               const char* box, const char* caption,
                                               const QString& typed)
{
    dialogs.clear();
    dialogs.answer(Dialogs::Cancel);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(dialogs.messages().size(), 1);
    const Dialogs::Message said = dialogs.messages()[0];
    EXPECT_EQ(said.title, QStringLiteral("Close Without Saving"));
    EXPECT_TRUE(said.text.contains(QLatin1String(caption))) << said.text.toStdString();
    EXPECT_TRUE(said.text.contains(QLatin1Char('"') + typed + QLatin1Char('"')))
        << said.text.toStdString();
    EXPECT_EQ(control<QLineEdit>(dialog, box)->text(), typed);

    dialogs.answer(Dialogs::Ok);
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}
