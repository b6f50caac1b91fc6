#pragma once
// A 10 ms timer that notes how late it fires while it runs: the longest the window kept the user
// waiting.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace bench {

class TimerLateness {
public:
    TimerLateness()
    {
        ticker_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            worstMs_ = std::max(worstMs_, since_.nsecsElapsed() / 1e6 - 10);
            since_.start();
        });
        since_.start();
        ticker_.start(10);
    }
    double worstMs() const { return worstMs_; }
    void stop() { ticker_.stop(); }

private:
    QTimer ticker_;
    QElapsedTimer since_;
    double worstMs_ = 0;
};

}  // namespace bench
