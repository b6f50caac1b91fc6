#pragma once
// The page's clock and its timers in one: what falls due later (a pulse's end, the next look at
// the modem lines or for a device that went away) is asked of it, so that tests move the time
// instead of waiting for it. Pure.
#include <chrono>
#include <functional>

namespace base {

class Scheduler {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Scheduler() = default;
    virtual TimePoint now() const = 0;
    // Runs `due` once, `delay` from now, on the thread that asked.
    virtual void after(std::chrono::milliseconds delay, std::function<void()> due) = 0;
};

}  // namespace base
