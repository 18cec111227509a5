// The alarm at a moment of the time of day: it rings once, at its moment and not before, at once
// for a moment passed, and only at the last moment it was given.
#include "platform/base/WallClockAlarm.h"

#include "tests/support/TalvoraTest.h"

#include <QTest>

namespace {

class WallClockAlarmTest : public TalvoraTest
{
protected:
    // The alarm rings within a generous wait of its moment.
    bool ringsWithin(int count)
    {
        return QTest::qWaitFor([&] { return rings == count; }, 5000);
    }

    WallClockAlarm alarm;
    int rings = 0;
    QDateTime rangAt;

    void SetUp() override
    {
        TalvoraTest::SetUp();
        QObject::connect(&alarm, &WallClockAlarm::rang, [this] {
            ++rings;
            rangAt = QDateTime::currentDateTime();
        });
    }
};

TEST_F(WallClockAlarmTest, RingsOnceAtItsMomentAtOnceForOnePassedAndOnlyAtTheLastGiven)
{
    const QDateTime soon = QDateTime::currentDateTime().addMSecs(300);
    alarm.setAt(soon);
    EXPECT_TRUE(alarm.isSet());
    EXPECT_EQ(alarm.moment(), soon);
    ASSERT_TRUE(ringsWithin(1));
    EXPECT_GE(rangAt, soon) << "not before its moment";
    EXPECT_FALSE(alarm.isSet());
    EXPECT_FALSE(alarm.moment().isValid());

    alarm.setAt(QDateTime::currentDateTime().addSecs(-5));
    ASSERT_TRUE(ringsWithin(2));

    // Given an hour on, then a moment soon: it rings once, at the second.
    alarm.setAt(QDateTime::currentDateTime().addSecs(3600));
    const QDateTime instead = QDateTime::currentDateTime().addMSecs(200);
    alarm.setAt(instead);
    ASSERT_TRUE(ringsWithin(3));
    EXPECT_GE(rangAt, instead);

    // Stopped, it does not ring at its moment; set again, it does.
    alarm.setAt(QDateTime::currentDateTime().addMSecs(100));
    alarm.stop();
    EXPECT_FALSE(alarm.isSet());
    const QDateTime later = QDateTime::currentDateTime().addMSecs(400);
    alarm.setAt(later);
    ASSERT_TRUE(ringsWithin(4));
    EXPECT_GE(rangAt, later) << "the stopped moment did not ring";
}

} // namespace
