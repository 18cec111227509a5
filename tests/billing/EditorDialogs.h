// The price book's editors as the tests drive them: typing into boxes, picking combo entries
// and clicking buttons of a real dialog found by the controls' names, and the fees that a
// payment option is recorded as.
#pragma once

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
