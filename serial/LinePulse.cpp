#include "serial/LinePulse.h"

#include <utility>

namespace serial {

LinePulse::LinePulse(base::Scheduler& scheduler) : scheduler_(scheduler) {}

LinePulse::~LinePulse() { cancel(); }

bool LinePulse::start(std::chrono::milliseconds length, std::function<void()> begin, std::function<void()> end)
{
    if (state_->running)
        return false;
    state_->running = true;
    const std::uint64_t generation = ++state_->generation;
    // Its end may come after the pulse itself has gone: it then finds no state and does nothing.
    std::weak_ptr<State> weak = state_;
    scheduler_.after(length, [weak, generation, end = std::move(end)] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->generation != generation || !state->running)
            return;
        state->running = false;
        end();
    });
    begin();
    return true;
}

void LinePulse::cancel()
{
    state_->running = false;
    ++state_->generation;
}

}  // namespace serial
