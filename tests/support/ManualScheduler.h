#pragma once
// The serial page's scheduler as a test drives it: time stands still until the test moves it,
// and what falls due meanwhile runs in the order it is due (in the order asked, at one time).
#include "base/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace testsupport {

class ManualScheduler : public base::Scheduler {
public:
    TimePoint now() const override { return now_; }
    void after(std::chrono::milliseconds delay, std::function<void()> due) override
    {
        pending_.emplace(std::pair{now_ + delay, next_++}, std::move(due));
    }

    // Moves the time on by `by`, running what falls due on the way, each at its own time;
    // also what those ask for within the step.
    void advance(std::chrono::milliseconds by)
    {
        const TimePoint end = now_ + by;
        while (!pending_.empty() && pending_.begin()->first.first <= end) {
            auto first = pending_.begin();
            now_ = first->first.first;
            std::function<void()> due = std::move(first->second);
            pending_.erase(first);
            due();
        }
        now_ = end;
    }
    // Milliseconds since the scheduler was made.
    std::int64_t elapsedMs(TimePoint at) const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(at - start_).count();
    }
    std::int64_t elapsedMs() const { return elapsedMs(now_); }

private:
    const TimePoint start_ = TimePoint{} + std::chrono::hours(1);
    TimePoint now_ = start_;
    std::uint64_t next_ = 0;
    std::multimap<std::pair<TimePoint, std::uint64_t>, std::function<void()>> pending_;
};

}  // namespace testsupport
