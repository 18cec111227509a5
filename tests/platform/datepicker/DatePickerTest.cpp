// The date picker that may hold no date: Null when unticked, and when it raises its change
// signal, for values set by the program and by the user.
#include "platform/datepicker/ui/DatePicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
const QDate kDay(2024, 11, 15);
}

TEST(DatePicker, ANewPickerHoldsNoDate)
{
    DatePicker picker;
    EXPECT_TRUE(picker.isNull());
    EXPECT_TRUE(picker.value().isNull());
    EXPECT_FALSE(picker.findChild<QCheckBox*>()->isChecked());
    EXPECT_FALSE(picker.findChild<QDateEdit*>()->isEnabled());
}

// The program setting a value raises the change signal exactly when the value differs, as the
// user's own change does: handlers that must tell the two apart do so themselves.
TEST(DatePicker, ValuesSetByTheProgramRaiseTheChangeSignalWhenTheyDiffer)
{
    struct Case
    {
        const char* name;
        QVariant from;
        QVariant to;
        QVariant result;
        int raised;
    };
    const Case cases[] = {
        {"Null to a date", QVariant(), kDay, kDay, 1},
        {"a date to another", kDay, kDay.addDays(1), kDay.addDays(1), 1},
        {"the same date again", kDay, kDay, kDay, 0},
        {"a date to Null", kDay, QVariant(), QVariant(), 1},
        {"Null to Null", QVariant(), QVariant(), QVariant(), 0},
        {"a date and time keeps its day", QVariant(), QDateTime(kDay, QTime(9, 30)), kDay, 1},
        {"an invalid date is Null", kDay, QDate(), QVariant(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatePicker picker;
        picker.setValue(c.from);
        QSignalSpy changes(&picker, &DatePicker::changed);
        picker.setValue(c.to);
        EXPECT_EQ(changes.count(), c.raised);
        EXPECT_EQ(picker.value(), c.result);
        EXPECT_EQ(picker.findChild<QCheckBox*>()->isChecked(), !c.result.isNull());
    }
}

TEST(DatePicker, TheUserTicksUnticksAndPicks)
{
    DatePicker picker;
    picker.setDate(kDay);
    QSignalSpy changes(&picker, &DatePicker::changed);
    auto* tick = picker.findChild<QCheckBox*>();
    auto* edit = picker.findChild<QDateEdit*>();

    tick->click();
    EXPECT_TRUE(picker.isNull());
    EXPECT_FALSE(edit->isEnabled());
    tick->click();
    EXPECT_EQ(picker.date(), kDay); // the day the box still shows
    edit->setDate(kDay.addDays(3));
    EXPECT_EQ(picker.date(), kDay.addDays(3));
    EXPECT_EQ(changes.count(), 3);
}
