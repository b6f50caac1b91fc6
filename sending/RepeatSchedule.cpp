/*
 * Counts due sends by dividing the time since the start by the interval, which is held at 1 ns or
 * more so the division never meets zero.
 */
#include "sending/RepeatSchedule.h"

#include <algorithm>

namespace sending {

RepeatSchedule::RepeatSchedule(std::chrono::nanoseconds interval, std::uint64_t count, TimePoint start)
    : interval_(std::max(interval, std::chrono::nanoseconds(1))), count_(count), start_(start)
{
}

std::uint64_t RepeatSchedule::dueBy(TimePoint now) const
{
    if (now < start_)
        return 0;
    // The 1 is the send at the start itself: 250 ms in, at 100 ms each, gives 2 + 1 = 3.
    const auto due = static_cast<std::uint64_t>((now - start_) / interval_) + 1;
    return count_ == 0 ? due : std::min(due, count_);
}

}  // namespace sending
