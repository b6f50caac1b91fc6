#pragma once
// When a client tries its connection again: one interval after the connection ended or a try
// failed, for as long as the user wants it connected. It says when a round of tries begins, so
// that the pane tells it once, not once a try. Pure but for the scheduler it is given.
#include "base/Scheduler.h"

#include <functional>
#include <memory>

namespace clients {

class Reconnector {
public:
    Reconnector(base::Scheduler& timers, std::function<void()> tryAgain);

    // Seconds between tries; 0 for none. A round going on takes the new interval from its next try.
    void setInterval(int seconds);
    int interval() const { return seconds_; }
    bool on() const { return seconds_ > 0; }
    // Between an end and the next connection.
    bool active() const { return active_; }

    // The connection ended, a try failed, or a try has begun that may never be answered: the
    // next try is due one interval from now, and only that one. True when this begins a round.
    bool tryLater();
    // A try connected, or the user no longer wants it connected: no try is made any more.
    void stop();

private:
    void schedule();

    base::Scheduler& timers_;
    std::function<void()> tryAgain_;
    int seconds_ = 0;
    bool active_ = false;
    // Counts the tries asked for, so that only the latest is made; gone with this object, so that a
    // timer that outlives it does nothing.
    std::shared_ptr<unsigned> asked_ = std::make_shared<unsigned>(0);
};

}  // namespace clients
