// The class-time editor's time bar: it shows the class from its start for its length, and the
// start time, the duration and the bar follow each other.
#include "controls/spanbar/Spanbar.h"
#include "controls/spanbar/SpanbarScale.h"
#include "controls/spanbar/SpanbarTestAccess.h"
#include "platform/datepicker/ui/TimeBox.h"
#include "platform/pickers/ui/ColourPicker.h"
#include "platform/pickers/ui/DurationEdit.h"
#include "tests/schedule/ClassEditorFixture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSpinBox>

namespace {

// The bar's one interval as "HH:mm-HH:mm", a next-day end as "+HH:mm".
QString shown(Spanbar& bar)
{
    QDateTime from, to;
    // Any count but one, or a failed read, gives text such as "0 intervals", so a comparison fails
    // with a readable reason and the unset times are never used.
    if (bar.GetIntervalsCount() != 1 || !bar.GetInterval(0, &from, &to, nullptr))
        return QStringLiteral("%1 intervals").arg(bar.GetIntervalsCount());
    return from.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') +
           (to.date() == from.date() ? QString() : QStringLiteral("+")) +
           to.toString(QStringLiteral("HH:mm"));
}

// Sends one mouse event at the height where the bar draws the given time. The event is delivered
// before the function returns, so the bar can be read straight afterwards.
void mouse(Spanbar& bar, QEvent::Type type, QTime time, Qt::MouseButton button,
           Qt::MouseButtons buttons)
{
    const SpanbarScale& scale = SpanbarTestAccess::scale(bar);
    // The x is the middle of the column; the y comes from minutes after midnight, so 19:00 is
    // looked up as 1140. Seconds are ignored.
    const QPointF point((scale.columnLeft() + scale.columnRight()) / 2,
                        scale.TimeToY(scale.at(time.hour() * 60 + time.minute())));
    QMouseEvent event(type, point, bar.mapToGlobal(point), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &event);
}

// The user takes the interval at one time of the bar and lets it go at another.
void dragInterval(Spanbar& bar, QTime from, QTime to)
{
    mouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // In Qt a move names no causing button but lists the held ones, while a release names its
    // button and no longer lists it as held.
    mouse(bar, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(bar, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

// Opens the editor through the schedule window and compares the bar with the start and length
// controls after each change. The tests set a control's value and, where needed, emit the signal
// that the user's action would send.
class ClassEditorBarTest : public ClassEditorFixture
{
protected:
    // The editor on a Monday class at 18:30 for an hour.
    dlgClassName* openEvening()
    {
        // The class time is written before the timetable is shown. 11 November 2024 is a Monday,
        // matching day 1; editLesson() finds the lesson by that date.
        classTime({.day = 1, .start = 18 * 60 + 30, .duration = 60});
        dlgClassName* editor = editNorthside(QDate(2024, 11, 11));
        if (editor)
            editor->show();
        return editor;
    }
};

TEST_F(ClassEditorBarTest, TheBarShowsTheClassAndFollowsTheStartAndTheLength)
{
    dlgClassName* editor = openEvening();
    ASSERT_TRUE(editor);
    Spanbar* bar = child<Spanbar>(editor, "interval");
    TimeBox* start = child<TimeBox>(editor, "starttime");
    DurationEdit* length = child<DurationEdit>(editor, "dur");
    EXPECT_EQ(shown(*bar), "18:30-19:30");
    EXPECT_EQ(editor->cdur(), 3600);
    // The starting point for the check after the drag, which means nothing if the editor already
    // counts as changed.
    ASSERT_FALSE(editor->changed());
    EXPECT_EQ(bar->IntervalColor(), 255u) << "the class colour";
    // With neither several selections nor merging, the bar keeps to the single interval that
    // shown() expects.
    EXPECT_FALSE(bar->MultiplySelection());
    EXPECT_FALSE(bar->MergingIsAllowed());

    // The press lands half an hour into the class and the pointer moves one hour, so the whole
    // interval shifts from 18:30 to 19:30; its start does not jump to 20:00.
    dragInterval(*bar, QTime(19, 0), QTime(20, 0));
    EXPECT_EQ(shown(*bar), "19:30-20:30");
    EXPECT_EQ(start->time(), QTime(19, 30));
    EXPECT_EQ(length->TotalSeconds(), 3600);
    EXPECT_EQ(editor->cstart(), QTime(19, 30));
    EXPECT_EQ(editor->cdur(), 3600);
    EXPECT_FALSE(editor->changed()) << "the bar alone marks nothing changed";

    // The start stays put and the end moves: 19:30 plus 90 minutes is 21:00, or 5400 seconds.
    length->minutesBox()->setValue(90);
    EXPECT_EQ(shown(*bar), "19:30-21:00");
    EXPECT_EQ(editor->cdur(), 5400);

    start->setTime(QTime(23, 0));
    emit start->timeTyped(QTime(23, 0));
    // 23:00 plus 120 minutes ends at 01:00 the next day, which shown() marks with a plus.
    length->minutesBox()->setValue(120);
    EXPECT_EQ(shown(*bar), "23:00-+01:00") << "taken, and drawn down to 24:00";
    EXPECT_EQ(editor->cstart(), QTime(23, 0));
    EXPECT_TRUE(editor->changed());

    child<ColourPicker>(editor, "clrclass")->setColour(0x00ff00);
    emit child<ColourPicker>(editor, "clrclass")->colourChanged(0x00ff00);
    EXPECT_EQ(bar->IntervalColor(), 0x00ff00u);
}

TEST_F(ClassEditorBarTest, ANewClassTimeTakesItsClassColourAsItIsChosen)
{
    dlgClassName* editor = open("add");
    ASSERT_TRUE(editor);
    Spanbar* bar = child<Spanbar>(editor, "interval");
    // No class is chosen yet, so the bar must agree with the picker rather than with a fixed
    // colour. The cast matches the unsigned type of IntervalColor().
    EXPECT_EQ(bar->IntervalColor(), uint(child<ColourPicker>(editor, "clrclass")->colour()))
        << "the bar shows the colour the editor shows";
    choose(editor, "cmbloc", "Northside");
    choose(editor, "cmbname", "Junior");
    EXPECT_EQ(bar->IntervalColor(), 255u);
    // Going on to a second class shows that the colour follows each choice and not just the first;
    // 65280 is 0x00ff00.
    choose(editor, "cmbloc", "Southside");
    choose(editor, "cmbname", "Teens");
    EXPECT_EQ(bar->IntervalColor(), 65280u);
}

TEST_F(ClassEditorBarTest, TheDeleteKeyNeverLeavesTheBarWithoutTheClass)
{
    dlgClassName* editor = openEvening();
    ASSERT_TRUE(editor);
    Spanbar* bar = child<Spanbar>(editor, "interval");
    // The event goes directly to the bar, so the test does not depend on which control has the
    // focus.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &del);
    EXPECT_EQ(shown(*bar), "18:30-19:30");

    // Moving the start after the key press shows that the hour's length survived as well: 17:00
    // plus 60 minutes is 18:00.
    TimeBox* start = child<TimeBox>(editor, "starttime");
    start->setTime(QTime(17, 0));
    emit start->timeTyped(QTime(17, 0));
    EXPECT_EQ(shown(*bar), "17:00-18:00") << "not the bar's own 08:00 to 17:00";
    EXPECT_EQ(editor->cdur(), 3600);
}
