// The interval list: start order, and which overlaps are conflicts of which kind.
#include "controls/spanbar/SpanbarIntervalList.h"

#include "tests/controls/spanbar/SpanbarFixture.h"

namespace {

// The caller owns the result until it is moved into InsertSorted; FindConflict takes it by
// reference and leaves it with the caller.
std::unique_ptr<CSpanbarInterval> interval(QDateTime start, QDateTime end)
{
    auto made = std::make_unique<CSpanbarInterval>();
    made->start = start;
    made->end = end;
    return made;
}

} // namespace

class SpanbarIntervalListTest : public SpanbarFixture
{
protected:
    SpanbarIntervalList list;
};

TEST_F(SpanbarIntervalListTest, EveryOverlapIsAConflictAndTouchingIsNone)
{
    list.InsertSorted(interval(at(10), at(11)));
    CSpanbarInterval* r = list.at(0);
    using K = SpanbarIntervalList::ConflictKind;
    // Kinds are seen from the new interval against 10:00-11:00. Starting before 10:00 and ending
    // after it, up to 11:00 inclusive, is EndRunsInto. Starting from 10:00 on but before 11:00,
    // and ending after 11:00, is StartRunsInto. Any other shared time, inside, around or equal, is
    // Overlaps.
    const struct
    {
        const char* what;
        QDateTime start, end;
        K kind;
    } cases[] = {
        {"ends where it starts", at(9), at(10), K::NoConflict},
        {"starts where it ends", at(11), at(12), K::NoConflict},
        {"inside", at(10, 15), at(10, 45), K::Overlaps},
        {"around", at(9, 30), at(11, 30), K::Overlaps},
        {"end runs into", at(9, 30), at(10, 30), K::EndRunsInto},
        {"start runs into", at(10, 30), at(11, 30), K::StartRunsInto},
        {"same start, ends inside", at(10), at(10, 30), K::Overlaps},
        {"same end, starts inside", at(10, 30), at(11), K::Overlaps},
        {"equal", at(10), at(11), K::Overlaps},
        {"same start, ends after", at(10), at(11, 30), K::StartRunsInto},
        {"same end, starts before", at(9, 30), at(11), K::EndRunsInto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // x is never inserted, so each case meets the same single interval in the list.
        const auto x = interval(c.start, c.end);
        const SpanbarIntervalList::Conflict conflict = list.FindConflict(*x);
        EXPECT_EQ(conflict.kind, c.kind);
        EXPECT_EQ(conflict.other, c.kind == K::NoConflict ? nullptr : r);
    }
}

TEST_F(SpanbarIntervalListTest, AnIntervalInTheListIsNoConflictWithItself)
{
    list.InsertSorted(interval(at(10), at(11)));
    list.InsertSorted(interval(at(12), at(13)));
    // A separate interval with equal times counts as Overlaps, so it is the object itself that is
    // skipped, not its times.
    EXPECT_EQ(list.FindConflict(*list.at(0)).kind, SpanbarIntervalList::NoConflict);
    // Stretching the end in place leaves the start order intact, so no Resort is needed before the
    // next search; 12:15 now lies inside 12:00-13:00.
    list.at(0)->end = at(12, 15);
    EXPECT_EQ(list.FindConflict(*list.at(0)).other, list.at(1));
}

TEST_F(SpanbarIntervalListTest, InsertAndResortKeepStartOrder)
{
    EXPECT_EQ(list.InsertSorted(interval(at(12), at(13))), 0);
    EXPECT_EQ(list.InsertSorted(interval(at(8), at(9))), 0);
    EXPECT_EQ(list.InsertSorted(interval(at(10), at(11))), 1);
    // The return value is the index the interval got: with 8:00, 10:00 and 12:00 in the list,
    // 20:00 goes to the end, index 3.
    EXPECT_EQ(list.InsertSorted(interval(at(20), at(21))), 3);

    CSpanbarInterval* first = list.at(0);
    // Changing a start through the pointer breaks the order until Resort is called. Going from
    // 8:00 to 14:00 moves the interval from index 0 to 2, and the pointer still refers to it
    // afterwards.
    first->start = at(14);
    first->end = at(15);
    EXPECT_EQ(list.Resort(first), 2);
    const QDateTime expected[] = {at(10), at(12), at(14), at(20)};
    ASSERT_EQ(list.count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.at(i)->start, expected[i]) << i;
    EXPECT_EQ(list.indexOf(first), 2);
}
