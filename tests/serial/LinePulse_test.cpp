// A reset pulse or a break: its end comes once its length has passed, one at a time, and never
// after the port has closed.
#include "serial/LinePulse.h"

#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;

TEST(LinePulse, EndComesAfterTheLengthAndASecondPressWaits)
{
    testsupport::ManualScheduler clock;
    serial::LinePulse pulse(clock);
    std::string seen;
    EXPECT_TRUE(pulse.start(100ms, [&] { seen += "down "; }, [&] { seen += "up "; }));
    EXPECT_EQ(seen, "down ");
    EXPECT_FALSE(pulse.start(100ms, [&] { seen += "again "; }, [&] { seen += "again-up "; }));
    clock.advance(99ms);
    EXPECT_EQ(seen, "down ");
    EXPECT_TRUE(pulse.running());
    clock.advance(1ms);
    EXPECT_EQ(seen, "down up ");
    EXPECT_FALSE(pulse.running());
    EXPECT_TRUE(pulse.start(250ms, [&] { seen += "down "; }, [&] { seen += "up"; }));
    clock.advance(250ms);
    EXPECT_EQ(seen, "down up down up");
}

TEST(LinePulse, ACanceledPulseNeverEndsNorHoldsTheNextOne)
{
    testsupport::ManualScheduler clock;
    std::string seen;
    {
        serial::LinePulse pulse(clock);
        pulse.start(100ms, [] {}, [&] { seen += "first "; });
        pulse.cancel();
        EXPECT_FALSE(pulse.running());
        pulse.start(300ms, [] {}, [&] { seen += "second "; });
        clock.advance(100ms);
        EXPECT_EQ(seen, "");
        clock.advance(200ms);
        EXPECT_EQ(seen, "second ");
        pulse.start(100ms, [] {}, [&] { seen += "gone"; });
    }
    // The pulse has gone before its end fell due.
    clock.advance(100ms);
    EXPECT_EQ(seen, "second ");
}
