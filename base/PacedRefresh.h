#pragma once
// What changes with every read and every send (a connection's counts) is shown a few times a
// second at most, however fast it changes, and not at all while it does not: the first change
// asks for one refresh a quarter of a second later, and the changes until then ride on it. A
// change nobody tells of (a send the connection took at once) is found by looking at the same
// pace while there may be one. Through the window's scheduler, so that tests move the time. Pure.
#include "base/Scheduler.h"

#include <chrono>
#include <functional>
#include <memory>

namespace base {

class PacedRefresh {
public:
    static constexpr std::chrono::milliseconds kInterval{250};

    PacedRefresh(Scheduler& timers, std::function<void()> refresh);
    PacedRefresh(const PacedRefresh&) = delete;
    PacedRefresh& operator=(const PacedRefresh&) = delete;

    // Something shown has changed: refreshed once, kInterval after the first such news.
    void changed();
    // While on, a refresh every kInterval as well; the refresh itself tells whether anything
    // changed, so that an idle view is not drawn again.
    void keepLooking(bool on);

private:
    void due();

    Scheduler& timers_;
    std::function<void()> refresh_;
    bool pending_ = false;
    bool looking_ = false;
    // Gone with this object, so that a refresh that falls due after it is dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace base
