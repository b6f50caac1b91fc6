/*
 * Keeps at most one timer outstanding: changed() starts it, due() refreshes and, while looking,
 * starts the next.
 */
#include "base/PacedRefresh.h"

#include <utility>

namespace base {

PacedRefresh::PacedRefresh(Scheduler& timers, std::function<void()> refresh)
    : timers_(timers), refresh_(std::move(refresh))
{
}

void PacedRefresh::changed()
{
    if (pending_)
        return;
    pending_ = true;
    timers_.after(kInterval, [this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired())
            due();
    });
}

void PacedRefresh::keepLooking(bool on)
{
    looking_ = on;
    if (on)
        changed();
}

void PacedRefresh::due()
{
    // Cleared first, so that a change told during refresh_ starts a new timer.
    pending_ = false;
    refresh_();
    if (looking_)
        changed();
}

}  // namespace base
