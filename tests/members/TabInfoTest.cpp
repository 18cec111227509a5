// The member window's per-tab flags: growing on demand, clearing edits, refusing tabs below 1.
#include "core/RunTimeError.h"
#include "members/ctabinfo.h"

#include <gtest/gtest.h>

TEST(TabInfo, AskingBeyondTheLastTabGrowsTheListAndAnswersFalse)
{
    ctabinfo tabs;
    EXPECT_EQ(tabs.count(), 5);
    // Reading tab 12 of a 5-tab list extends it to exactly 12, so a read changes count(); the new
    // flags start false.
    EXPECT_FALSE(tabs.inited(12));
    EXPECT_EQ(tabs.count(), 12);
    EXPECT_FALSE(tabs.changed(12));
    tabs.setInited(3, true);
    EXPECT_FALSE(tabs.inited(7)); // a tab inside the list: nothing grows
    EXPECT_EQ(tabs.count(), 12);
    EXPECT_TRUE(tabs.inited(3));
}

TEST(TabInfo, ClearingEditsKeepsFilledPagesAndDoesNotGrow)
{
    ctabinfo tabs;
    tabs.setInited(1, true);
    tabs.setChanged(1, true);
    tabs.setChanged(4, true);
    EXPECT_TRUE(tabs.anychanged());

    tabs.setAnychanged(false);
    EXPECT_FALSE(tabs.anychanged());
    EXPECT_FALSE(tabs.changed(1));
    EXPECT_FALSE(tabs.changed(4));
    EXPECT_TRUE(tabs.inited(1));
    EXPECT_EQ(tabs.count(), 5);

    tabs.setAnychanged(true);
    // Tab 5 was not touched before, so setting the summary flag reaches untouched tabs too, and it
    // leaves inited alone.
    EXPECT_TRUE(tabs.changed(5));
    EXPECT_FALSE(tabs.inited(5));
}

TEST(TabInfo, TabsBelowOneAreOutOfRange)
{
    for (int tab : {0, -1}) {
        SCOPED_TRACE(tab);
        // A fresh list for each value keeps the count of 5 meaningful: both refused calls must
        // throw before the list is resized.
        ctabinfo tabs;
        try {
            tabs.inited(tab);
            FAIL() << "no error";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), 9);
        }
        EXPECT_THROW(tabs.setChanged(tab, true), RunTimeError);
        EXPECT_EQ(tabs.count(), 5);
    }
}
