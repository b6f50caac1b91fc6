/*
 * Pending timers are not cancelled: each request or stop raises a shared count, and a timer acts
 * only if its captured number still matches.
 */
#include "clients/Reconnector.h"

#include <chrono>
#include <utility>

namespace clients {

Reconnector::Reconnector(base::Scheduler& timers, std::function<void()> tryAgain)
    : timers_(timers), tryAgain_(std::move(tryAgain))
{
}

void Reconnector::setInterval(int seconds)
{
    seconds_ = seconds;
    if (!on())
        stop();
}

bool Reconnector::tryLater()
{
    // Read before the flag is set, so later calls in the same round return false.
    const bool begins = !active_;
    active_ = true;
    schedule();
    return begins;
}

void Reconnector::stop()
{
    active_ = false;
    ++*asked_;
}

void Reconnector::schedule()
{
    const unsigned ask = ++*asked_;
    // Weak, because an owning copy would keep the count alive and let a late timer use a destroyed
    // object.
    std::weak_ptr<unsigned> asked = asked_;
    timers_.after(std::chrono::seconds(seconds_), [this, asked, ask] {
        const std::shared_ptr<unsigned> still = asked.lock();
        if (still && *still == ask && active_)
            tryAgain_();
    });
}

}  // namespace clients
