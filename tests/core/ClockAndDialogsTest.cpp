#include "core/Dialogs.h"
#include "core/RecordingDialogs.h"
#include "core/clock/Clock.h"
#include "tests/support/TalvoraTest.h"

using namespace Dialogs;

class CoreTest : public TalvoraTest
{
};

TEST_F(CoreTest, ClockIsFixedAndMoves)
{
    EXPECT_EQ(Clock::now(), QDateTime(QDate(2024, 11, 15), QTime(14, 30)));
    Clock::advance(90);
    EXPECT_EQ(Clock::now().time(), QTime(14, 31, 30));
    EXPECT_EQ(Clock::today(), QDate(2024, 11, 15));
}
