// The pace of a view of counts, by a clock the test moves: at most one refresh per quarter
// second however many changes, none while nothing changes, and looks at that pace while asked.
#include "base/PacedRefresh.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

class PacedRefreshTest : public testing::Test {
protected:
    testsupport::ManualScheduler clock;
    std::vector<std::int64_t> refreshedAt;  // ms since the clock was made
    std::unique_ptr<base::PacedRefresh> paced =
        std::make_unique<base::PacedRefresh>(clock, [this] { refreshedAt.push_back(clock.elapsedMs()); });
};

TEST_F(PacedRefreshTest, ChangesWithinAQuarterSecondRefreshOnceAtItsEnd)
{
    clock.advance(1000ms);
    paced->changed();
    for (int i = 0; i < 5; ++i) {
        clock.advance(40ms);
        paced->changed();
    }
    clock.advance(49ms);
    EXPECT_EQ(refreshedAt, std::vector<std::int64_t>{});
    clock.advance(1ms);
    EXPECT_EQ(refreshedAt, std::vector<std::int64_t>{1250});
    // Nothing more changed: nothing more is drawn.
    clock.advance(2000ms);
    EXPECT_EQ(refreshedAt, std::vector<std::int64_t>{1250});
}

TEST_F(PacedRefreshTest, AChangeAfterARefreshAsksForTheNextOne)
{
    paced->changed();
    clock.advance(250ms);
    paced->changed();
    clock.advance(100ms);
    paced->changed();
    clock.advance(1000ms);
    EXPECT_EQ(refreshedAt, (std::vector<std::int64_t>{250, 500}));
}

TEST_F(PacedRefreshTest, LooksEveryQuarterSecondOnlyWhileAsked)
{
    paced->keepLooking(true);
    clock.advance(1000ms);
    EXPECT_EQ(refreshedAt, (std::vector<std::int64_t>{250, 500, 750, 1000}));
    paced->changed();  // rides on the next look
    paced->keepLooking(false);
    clock.advance(1000ms);
    EXPECT_EQ(refreshedAt, (std::vector<std::int64_t>{250, 500, 750, 1000, 1250}));
}

TEST_F(PacedRefreshTest, ARefreshDueAfterItsViewHasGoneIsDropped)
{
    paced->changed();
    paced.reset();
    clock.advance(1000ms);
    EXPECT_EQ(refreshedAt, std::vector<std::int64_t>{});
}

}  // namespace
