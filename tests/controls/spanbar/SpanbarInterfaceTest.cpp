// What a host reads and sets: the methods, which fire no events of their own.
#include "tests/controls/spanbar/SpanbarFixture.h"

#include <QApplication>
#include <QTimer>

TEST_F(SpanbarFixture, AFreshBarRefusesAddingAndRemoving)
{
    Spanbar bar(barDay(), clock24NoZero());
    EXPECT_EQ(bar.GetIntervalsCount(), 1);
    EXPECT_FALSE(bar.AddInterval(at(18), at(19), 0));
    EXPECT_FALSE(bar.RemoveInterval(0));
    // With several intervals off this leaves the default interval in place; it neither empties the
    // list nor reports anything.
    bar.RemoveAllIntervals();
    EXPECT_EQ(intervalsOf(bar), QStringList{"08:00-17:00"});
    // Changing the single interval needs several intervals allowed around the call.
    EXPECT_FALSE(bar.ChangeInterval(0, at(18), at(19), 0));
    bar.setMultiplySelection(true);
    EXPECT_TRUE(bar.ChangeInterval(0, at(18, 30), at(19, 30), 0));
    // Turning several intervals off with just one in the list keeps it, so the changed times stay
    // and 08:00-17:00 does not come back.
    bar.setMultiplySelection(false);
    EXPECT_EQ(intervalsOf(bar), QStringList{"18:30-19:30"});
}

TEST_F(SpanbarFixture, AddIntervalPlacesTheTimesOnTheBarsDay)
{
    const auto bar = makeBar();
    QStringList log;
    logEvents(*bar, log);
    // Only the clock reading counts: the 2031 date, the local time spec and the 40 seconds are
    // dropped, and 9:15:40 becomes 9:15 on the bar's day.
    const QDateTime otherDay(QDate(2031, 2, 3), QTime(9, 15, 40), Qt::LocalTime);
    EXPECT_TRUE(bar->AddInterval(otherDay, otherDay.addSecs(3600), 4));
    // A class late in the evening runs on to the 24:00 line.
    EXPECT_TRUE(bar->AddInterval(at(23), at(25), 0));
    EXPECT_EQ(intervalsOf(*bar), QStringList({"09:15-10:15", "23:00-+01:00"}));
    QDateTime from, to;
    short status = 0;
    ASSERT_TRUE(bar->GetInterval(0, &from, &to, &status));
    EXPECT_EQ(from, at(9, 15));
    EXPECT_EQ(to, at(10, 15));
    EXPECT_EQ(status, 4);
    const QRect late =
        SpanbarTestAccess::scale(*bar).GetIntervalRect(*SpanbarTestAccess::intervals(*bar).at(1));
    // The list keeps the end at 01:00 of the next day, but the rectangle is cut at the 24:00 line,
    // which lies at 747 in a bar 750 high. top() + height() is used because QRect::bottom() is one
    // less.
    EXPECT_EQ(late.top() + late.height(), 747);

    // All but the last overlap the 09:15-10:15 interval in some way; the last is refused for its
    // own order of times, as nothing lies between 11:00 and 12:00.
    const struct
    {
        const char* what;
        QDateTime from, to;
    } refused[] = {
        {"inside", at(9, 30), at(9, 45)},     {"around", at(9), at(11)},
        {"into the start", at(9), at(9, 30)}, {"into the end", at(10), at(11)},
        {"same start", at(9, 15), at(9, 30)}, {"same end", at(9, 30), at(10, 15)},
        {"equal", at(9, 15), at(10, 15)},     {"ending before it starts", at(12), at(11)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(bar->AddInterval(c.from, c.to, 0));
    }
    // Starting exactly where another ends is no overlap, so this one fits between 10:15 and 23:00.
    EXPECT_TRUE(bar->AddInterval(at(10, 15), at(11), 0));
    EXPECT_EQ(bar->GetIntervalsCount(), 3);
    EXPECT_FALSE(bar->GetInterval(3, &from, &to, &status));
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();
}

TEST_F(SpanbarFixture, ChangeIntervalKeepsTheOldIntervalWhenTheNewOneDoesNotFit)
{
    const auto bar = makeBar();
    ASSERT_TRUE(bar->AddInterval(at(8), at(9), 1));
    ASSERT_TRUE(bar->AddInterval(at(12), at(13), 2));
    // The list stays in start order, so the changed interval moves behind the other one: what was
    // index 0 is index 1 from here on.
    EXPECT_TRUE(bar->ChangeInterval(0, at(14), at(15), 3));
    EXPECT_EQ(intervalsOf(*bar), QStringList({"12:00-13:00", "14:00-15:00"}));

    // 12:30-13:30 would overlap 12:00-13:00. The next call names index 2, one past the last. Both
    // must leave times and order alone.
    EXPECT_FALSE(bar->ChangeInterval(1, at(12, 30), at(13, 30), 5));
    EXPECT_FALSE(bar->ChangeInterval(2, at(16), at(17), 5));
    EXPECT_EQ(intervalsOf(*bar), QStringList({"12:00-13:00", "14:00-15:00"}));
    QDateTime from, to;
    short status = 0;
    ASSERT_TRUE(bar->GetInterval(1, &from, &to, &status));
    // Still 3 and not 5: a refused change does not write its status either.
    EXPECT_EQ(status, 3);

    EXPECT_TRUE(bar->SetIntervalStatus(1, 7));
    ASSERT_TRUE(bar->GetInterval(1, &from, &to, &status));
    EXPECT_EQ(status, 7);
    EXPECT_FALSE(bar->SetIntervalStatus(2, 7));
}

TEST_F(SpanbarFixture, SelectionByIndexAndRemoval)
{
    const auto bar = makeBar();
    QStringList log;
    logEvents(*bar, log);
    ASSERT_TRUE(bar->AddInterval(at(8), at(9), 0));
    ASSERT_TRUE(bar->AddInterval(at(12), at(13), 0));
    ASSERT_TRUE(bar->AddInterval(at(15), at(16), 0));
    EXPECT_EQ(bar->GetCurSel(), -1);
    EXPECT_FALSE(bar->SetCurSel(3));
    EXPECT_TRUE(bar->SetCurSel(2));
    EXPECT_EQ(bar->GetCurSel(), 2);
    EXPECT_TRUE(bar->RemoveInterval(0));
    // Removing an earlier interval shifts the selection from 2 to 1, so it stays on the 15:00
    // interval. No event tells of the new index.
    EXPECT_EQ(bar->GetCurSel(), 1);
    EXPECT_TRUE(bar->RemoveInterval(1));
    EXPECT_FALSE(bar->RemoveInterval(1));
    EXPECT_TRUE(bar->SetCurSel(0));
    bar->RemoveAllIntervals();
    EXPECT_EQ(bar->GetCurSel(), -1);
    EXPECT_EQ(bar->GetIntervalsCount(), 0);
    // Removing the selected interval fires select(-1). RemoveAllIntervals also clears the
    // selection but fires nothing, so select(0) is the last entry.
    EXPECT_EQ(log, QStringList({"select(2)", "select(-1)", "select(0)"}));
}

TEST_F(SpanbarFixture, AboutBoxOpensModal)
{
    Spanbar bar(barDay(), clock24NoZero());
    QString title;
    // AboutBox() blocks in its own event loop. The timer is set before the call and fires inside
    // that loop, where it reads the title and closes the box; without this the call below would
    // not return.
    QTimer::singleShot(0, &bar, [&title] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            title = box->windowTitle();
            box->close();
        }
    });
    bar.AboutBox();
    EXPECT_EQ(title, QStringLiteral("About Spanbar Control"));
}
