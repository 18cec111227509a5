// Moving, resizing and deleting the current interval with the keys.
#include "tests/controls/spanbar/SpanbarFixture.h"

class SpanbarKeysTest : public SpanbarFixture
{
protected:
    void SetUp() override
    {
        bar = makeBar(750);
        // Logging starts once the bar is set up, so events from the setup itself don't show in the
        // log.
        logEvents(*bar, log);
    }
    std::unique_ptr<Spanbar> bar;
    QStringList log;
};

TEST_F(SpanbarKeysTest, KeysMoveAndResizeTheSelectedInterval)
{
    ASSERT_TRUE(bar->AddInterval(at(10), at(12), -1));
    ASSERT_TRUE(bar->SetCurSel(0));
    // SetCurSel has just logged a select event; the log is to hold only what the keys cause.
    log.clear();
    // Each step goes on from the result of the one before. Up and Down move by 15 minutes, and
    // with Shift they move the end alone. End keeps the 2 h length and puts the end at 24:00,
    // giving 22:00; Shift+Home stretches the start to 00:00.
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* result;
    } steps[] = {
        {Qt::Key_Up, Qt::NoModifier, "09:45-11:45"},
        {Qt::Key_Down, Qt::ShiftModifier, "09:45-12:00"},
        {Qt::Key_Up, Qt::ShiftModifier, "09:45-11:45"},
        {Qt::Key_End, Qt::NoModifier, "22:00-+00:00"},
        {Qt::Key_Down, Qt::NoModifier, "22:00-+00:00"},
        {Qt::Key_Home, Qt::ShiftModifier, "00:00-+00:00"},
        {Qt::Key_End, Qt::ShiftModifier, "00:00-+00:00"},
        {Qt::Key_Home, Qt::NoModifier, "00:00-+00:00"},
        {Qt::Key_Up, Qt::NoModifier, "00:00-+00:00"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.result);
        key(*bar, step.key, step.modifiers);
        EXPECT_EQ(intervalsOf(*bar), QStringList{QString::fromLatin1(step.result)});
    }
    // Nine keys give five events: a key that leaves both times as they were, such as Down at
    // 24:00, fires nothing.
    EXPECT_EQ(
        log, QStringList({"change(0,09:45,11:45)", "change(0,09:45,12:00)", "change(0,09:45,11:45)",
                          "change(0,22:00,+00:00)", "change(0,00:00,+00:00)"}));
}

TEST_F(SpanbarKeysTest, KeysRefuseTooShortAndOverlappingIntervals)
{
    ASSERT_TRUE(bar->AddInterval(at(0), at(1), -1));
    ASSERT_TRUE(bar->AddInterval(at(2), at(2, 15), -1));
    ASSERT_TRUE(bar->SetCurSel(1));
    log.clear();
    // Shift+Up would take the last 15 minutes and leave 02:00-02:00, an interval without length.
    key(*bar, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(intervalsOf(*bar), QStringList({"00:00-01:00", "02:00-02:15"}));
    // Home would give it the other one's start.
    key(*bar, Qt::Key_Home);
    EXPECT_EQ(intervalsOf(*bar), QStringList({"00:00-01:00", "02:00-02:15"}));
    // Now it touches the first interval, which is allowed. Up would make it 00:45-01:15 and run
    // into 00:00-01:00, so it is refused.
    ASSERT_TRUE(bar->ChangeInterval(1, at(1), at(1, 30), -1));
    key(*bar, Qt::Key_Up);
    EXPECT_EQ(intervalsOf(*bar), QStringList({"00:00-01:00", "01:00-01:30"}));
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();
}

TEST_F(SpanbarKeysTest, DeleteRemovesTheSingleIntervalOnce)
{
    Spanbar single(barDay(), clock24NoZero());
    QStringList events;
    logEvents(single, events);
    // With a single interval the keys need no selection: Down moves it from 08:00-17:00 although
    // nothing was selected.
    key(single, Qt::Key_Down);
    EXPECT_EQ(intervalsOf(single), QStringList{"08:15-17:15"});
    key(single, Qt::Key_Delete);
    EXPECT_TRUE(intervalsOf(single).isEmpty());
    // The list is empty now, so another Delete and a move find nothing to act on and add no
    // events.
    key(single, Qt::Key_Delete);
    key(single, Qt::Key_Up);
    EXPECT_EQ(events, QStringList({"change(0,08:15,17:15)", "remove(08:15,17:15)"}));
}

TEST_F(SpanbarKeysTest, WithoutASelectionKeysDoNothing)
{
    // Several intervals are allowed here and adding one does not select it, so the keys have no
    // target.
    ASSERT_TRUE(bar->AddInterval(at(10), at(12), -1));
    key(*bar, Qt::Key_Down);
    key(*bar, Qt::Key_Delete);
    EXPECT_EQ(intervalsOf(*bar), QStringList{"10:00-12:00"});
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SpanbarKeysTest, TheBarKeepsItsKeysFromShortcutsAndTheDialog)
{
    for (int k : {Qt::Key_Escape, Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down}) {
        // Qt sends ShortcutOverride before it looks for shortcuts. If the widget accepts it, the
        // key comes back as an ordinary key press instead of triggering a shortcut.
        QKeyEvent event(QEvent::ShortcutOverride, k, Qt::NoModifier);
        // A new key event starts out accepted, so without this the check would pass even if the
        // bar did nothing.
        event.ignore();
        QCoreApplication::sendEvent(bar.get(), &event);
        EXPECT_TRUE(event.isAccepted()) << k;
    }
    QKeyEvent tab(QEvent::ShortcutOverride, Qt::Key_Tab, Qt::NoModifier);
    tab.ignore();
    QCoreApplication::sendEvent(bar.get(), &tab);
    // Tab is left alone, so it stays free for moving the focus.
    EXPECT_FALSE(tab.isAccepted());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    escape.ignore();
    QCoreApplication::sendEvent(bar.get(), &escape);
    // An ignored key press would go on to the parent, where Escape closes a dialog; accepting it
    // stops it at the bar.
    EXPECT_TRUE(escape.isAccepted());
}
