#pragma once
// When the sends of a repeat fall due: the first at once, then one every interval from the
// start, `count` in all (0: until stopped). Ticks are counted from the start, not from the last
// send, so a timer that fires late neither loses ticks nor lets the rest drift. Pure.
#include <chrono>
#include <cstdint>

namespace sending {

class RepeatSchedule {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    RepeatSchedule(std::chrono::nanoseconds interval, std::uint64_t count, TimePoint start);

    // How many sends should have gone by `now`, at most count.
    std::uint64_t dueBy(TimePoint now) const;
    // When the send after the first `sent` falls due.
    TimePoint dueAt(std::uint64_t sent) const { return start_ + interval_ * static_cast<std::int64_t>(sent); }
    bool finished(std::uint64_t sent) const { return count_ != 0 && sent >= count_; }
    std::uint64_t count() const { return count_; }

private:
    std::chrono::nanoseconds interval_;
    std::uint64_t count_;
    TimePoint start_;
};

}  // namespace sending
