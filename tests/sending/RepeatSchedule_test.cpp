/*
 * Checks a schedule that works out the ticks due from elapsed time alone, so a late caller learns
 * how many it owes, and that a count of 0 never finishes.
 */
#include "sending/RepeatSchedule.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using sending::RepeatSchedule;

TEST(RepeatSchedule, CountsTicksFromTheStartWhateverTheTimerDid)
{
    const RepeatSchedule::TimePoint start{100s};
    const RepeatSchedule every100ms(100ms, 0, start);
    struct Row {
        std::chrono::milliseconds after;
        std::uint64_t due;
    };
    // The first at once; a timer late by 250 ms owes two more at once, none lost.
    for (const Row& row : {Row{0ms, 1}, Row{99ms, 1}, Row{100ms, 2}, Row{350ms, 4}, Row{10'000ms, 101}})
        EXPECT_EQ(every100ms.dueBy(start + row.after), row.due) << row.after.count() << " ms";
    EXPECT_EQ(every100ms.dueBy(start - 1ms), 0u);
    // Ticks are numbered from 0, so tick 3 is the fourth and falls 3 * 100 ms after the start.
    EXPECT_EQ(every100ms.dueAt(3), start + 300ms);
    EXPECT_FALSE(every100ms.finished(1'000'000));
}

TEST(RepeatSchedule, StopsAtItsCount)
{
    const RepeatSchedule::TimePoint start{};
    const RepeatSchedule tenTimes(1ms, 10, start);
    EXPECT_EQ(tenTimes.dueBy(start + 5ms), 6u);
    // An hour would hold 3,600,001 ticks; the count caps them at 10.
    EXPECT_EQ(tenTimes.dueBy(start + 1h), 10u);
    EXPECT_FALSE(tenTimes.finished(9));
    EXPECT_TRUE(tenTimes.finished(10));
}
