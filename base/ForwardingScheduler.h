#pragma once
// The scheduler the window holds at each moment: parts made with the window keep this one, and a
// test that puts its own clock in the window's place after they were made still moves theirs. Pure.
#include "base/Scheduler.h"

#include <memory>
#include <utility>

namespace base {

class ForwardingScheduler : public Scheduler {
public:
    explicit ForwardingScheduler(const std::shared_ptr<Scheduler>* held) : held_(held) {}
    TimePoint now() const override { return (*held_)->now(); }
    void after(std::chrono::milliseconds delay, std::function<void()> due) override { (*held_)->after(delay, std::move(due)); }

private:
    const std::shared_ptr<Scheduler>* held_;
};

}  // namespace base
