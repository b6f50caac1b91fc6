#pragma once
// A timed change of the port's lines, a reset pulse or a break: `begin` now, `end` once the
// length has passed, one at a time. Pure, over the page's scheduler.
#include "base/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace serial {

class LinePulse {
public:
    explicit LinePulse(base::Scheduler& scheduler);
    ~LinePulse();
    LinePulse(const LinePulse&) = delete;
    LinePulse& operator=(const LinePulse&) = delete;

    // False, doing nothing, while one is still running: a second press would cut it short.
    bool start(std::chrono::milliseconds length, std::function<void()> begin, std::function<void()> end);
    // The port closed: its end is not run.
    void cancel();
    bool running() const { return state_->running; }

private:
    struct State {
        bool running = false;
        std::uint64_t generation = 0;
    };
    base::Scheduler& scheduler_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace serial
