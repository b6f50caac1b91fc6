#include "base/QtScheduler.h"

#include "base/Guarded.h"

#include <QTimer>

#include <utility>

namespace base {

Scheduler::TimePoint QtScheduler::now() const { return std::chrono::steady_clock::now(); }

void QtScheduler::after(std::chrono::milliseconds delay, std::function<void()> due)
{
    // A pulse of 10 ms is meant as 10 ms, not the coarse timer's 5 % more or less.
    QTimer::singleShot(delay, Qt::PreciseTimer, owner_, [due = std::move(due)] { base::runGuarded(due); });
}

}  // namespace base
