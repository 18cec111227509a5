// The date picker that may hold no date: Null when unticked, when it raises its change signal,
// for values set by the program and by the user, and a typed text that is no day; the date box
// it is built on, and the calendars days are picked from.
#include "platform/datepicker/ui/DatePicker.h"

#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/DayCalendar.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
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

// A date box alone: what it takes of a typed text, with a first day and with a blank allowed,
// and the day it holds meanwhile.
TEST(DateBox, TakesOnlyADayOfTheCalendarOnOrAfterItsFirstOrABlankWhereAllowed)
{
    struct Case
    {
        const char* typed; // digits, or "" for a cleared box
        QDate minimum;
        bool blankAllowed;
        DateBox::Refusal refusal;
        QDate held;
    };
    const QDate first(2027, 2, 10);
    const Case cases[] = {
        {"31022027", {}, false, DateBox::Refusal::NotADay, kDay},
        {"28022027", {}, false, DateBox::Refusal::Taken, QDate(2027, 2, 28)},
        {"09022027", first, false, DateBox::Refusal::BeforeMinimum, kDay},
        {"10022027", first, false, DateBox::Refusal::Taken, first},
        {"", {}, false, DateBox::Refusal::NotADay, kDay},
        {"", {}, true, DateBox::Refusal::Taken, QDate()},
        {"3102", {}, true, DateBox::Refusal::NotADay, kDay},
        // A day of the calendar no stored date can be, never taken as 2024.
        {"05030024", {}, false, DateBox::Refusal::YearNotKept, kDay},
        {"31120099", {}, true, DateBox::Refusal::YearNotKept, kDay},
        {"01010100", {}, false, DateBox::Refusal::Taken, QDate(100, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.blankAllowed ? " blank allowed" : ""));
        DateBox box;
        box.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        box.setDate(kDay);
        box.setMinimumDate(c.minimum);
        box.setBlankAllowed(c.blankAllowed);
        QSignalSpy changes(&box, &DateBox::dateChanged);
        box.lineEdit()->selectAll();
        if (*c.typed)
            QTest::keyClicks(box.lineEdit(), QLatin1String(c.typed));
        else
            QTest::keyClick(box.lineEdit(), Qt::Key_Delete);
        EXPECT_EQ(box.refusal(), c.refusal);
        EXPECT_EQ(box.date(), c.held);
        EXPECT_EQ(changes.count(), c.held == kDay ? 0 : 1);
        EXPECT_EQ(box.lineEdit()->palette().color(QPalette::Text) == QColor(Qt::red),
                  c.refusal != DateBox::Refusal::Taken);
    }
}

// An end box whose first day moves with the start: a day it refused is taken once the first day
// comes down to it, and a day it held turns wrong, not into another day, when the first passes it.
TEST(DateBox, ADayHeldOrTypedFollowsTheFirstDayWithoutMoving)
{
    DateBox box;
    box.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box.setDate(kDay);
    box.setMinimumDate(QDate(2024, 12, 1));
    EXPECT_EQ(box.refusal(), DateBox::Refusal::BeforeMinimum);
    EXPECT_EQ(box.date(), kDay) << "never moved to the first day";
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), QStringLiteral("20112024"));
    EXPECT_EQ(box.date(), kDay);
    QSignalSpy changes(&box, &DateBox::dateChanged);
    box.setMinimumDate(QDate(2024, 11, 1));
    EXPECT_EQ(box.refusal(), DateBox::Refusal::Taken);
    EXPECT_EQ(box.date(), QDate(2024, 11, 20));
    EXPECT_EQ(changes.count(), 1);
}

// Digits typed into a calendar staff pick from leave its day as it was: the calendar's own typed
// entry would land on another day. The date box's drop-down calendar is one of them.
TEST(DayCalendar, DigitsTypedIntoACalendarLeaveItsDay)
{
    const auto typeInto = [](QCalendarWidget& calendar) {
        auto* days = calendar.findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(days, nullptr);
        QTest::keyClicks(days, QStringLiteral("31022027"));
        QTest::keyClick(days, Qt::Key_Return);
        EXPECT_EQ(calendar.selectedDate(), kDay);
    };
    {
        QCalendarWidget own;
        own.setSelectedDate(kDay);
        DayCalendar::pickOnly(&own);
        own.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
        typeInto(own);
    }

    DateBox box;
    box.setDate(kDay);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.findChild<QToolButton*>(QStringLiteral("calendar"))->click();
    QPointer<QCalendarWidget> popup =
        box.findChild<QCalendarWidget*>(QStringLiteral("calendarPopup"));
    ASSERT_NE(popup, nullptr);
    typeInto(*popup);
    EXPECT_EQ(box.date(), kDay);
    if (popup)
        popup->close();
}

// A day typed short is the user's text while it is typed, taken as it is, and shown in the box's
// own form once the user leaves the box; leaving without typing changes nothing.
TEST(DateBox, ADayTypedShortIsTakenAndShownWholeOnLeaving)
{
    DateBox box;
    box.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box.setDate(kDay);
    QSignalSpy changes(&box, &DateBox::dateChanged);
    const auto leave = [&] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box.lineEdit(), &out);
    };
    leave();
    EXPECT_EQ(box.text(), QStringLiteral("15/11/2024"));
    EXPECT_EQ(changes.count(), 0);
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), QStringLiteral("4/3/2015"));
    EXPECT_EQ(box.date(), QDate(2015, 3, 4));
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 10) << "the text is not set again while typed";
    leave();
    EXPECT_EQ(box.text(), QStringLiteral("04/03/2015"));
    EXPECT_EQ(box.date(), QDate(2015, 3, 4));
    EXPECT_EQ(changes.count(), 1);
}
