// The date picker that may hold no date: Null when unticked, when it raises its change signal,
// for values set by the program and by the user, and a typed text that is no day.
#include "platform/datepicker/ui/DatePicker.h"

#include "platform/datepicker/ui/DateBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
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
    EXPECT_FALSE(picker.findChild<DateBox*>()->isEnabled());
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
    auto* edit = picker.findChild<DateBox*>();

    tick->click();
    EXPECT_TRUE(picker.isNull());
    EXPECT_FALSE(edit->isEnabled());
    tick->click();
    EXPECT_EQ(picker.date(), kDay); // the day the box still shows
    edit->setDate(kDay.addDays(3));
    EXPECT_EQ(picker.date(), kDay.addDays(3));
    EXPECT_EQ(changes.count(), 3);
}

// What is typed is taken as typed: a day that does not exist is never made into another one.
TEST(DatePicker, ATypedTextThatIsNoDayIsKeptAsTypedAndNeverTaken)
{
    DatePicker picker;
    picker.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    picker.setDate(kDay);
    QSignalSpy changes(&picker, &DatePicker::changed);
    auto* text = picker.findChild<DateBox*>()->lineEdit();
    const auto type = [&](const char* digits) {
        text->selectAll();
        QTest::keyClicks(text, QLatin1String(digits));
    };

    type("31021985");
    EXPECT_EQ(text->text(), QStringLiteral("31/02/1985"));
    EXPECT_TRUE(picker.typedNotADate());
    EXPECT_EQ(picker.typedText(), QStringLiteral("31/02/1985"));
    EXPECT_EQ(picker.date(), kDay) << "the last day held stays";
    EXPECT_EQ(changes.count(), 1) << "the window weighs what is typed";
    EXPECT_EQ(text->palette().color(QPalette::Text), QColor(Qt::red));

    type("28021985");
    EXPECT_FALSE(picker.typedNotADate());
    EXPECT_EQ(picker.date(), QDate(1985, 2, 28));
    EXPECT_EQ(changes.count(), 2);

    type("3102");
    EXPECT_TRUE(picker.typedNotADate()) << "a day half typed is no day either";
    picker.setDate(kDay);
    EXPECT_EQ(text->text(), QStringLiteral("15/11/2024")) << "a day set shows again";
    EXPECT_FALSE(picker.typedNotADate());
}
