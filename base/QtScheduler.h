#pragma once
// The page's scheduler on the event loop: single-shot timers that go with their owner.
#include "base/Scheduler.h"

class QObject;

namespace base {

class QtScheduler : public Scheduler {
public:
    explicit QtScheduler(QObject* owner) : owner_(owner) {}
    TimePoint now() const override;
    void after(std::chrono::milliseconds delay, std::function<void()> due) override;

private:
    QObject* owner_;
};

}  // namespace base
