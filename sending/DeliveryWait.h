#pragma once
// A connection about to close while bytes the user sent are still on their way to the peer: the
// close, which resets the connection and so throws away what the peer has not acknowledged,
// waits until the peer has them or a time is up, and says so in the pane. Asked to close again
// meanwhile, it closes at once.
#include "sending/SendChannel.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace sending {

class DeliveryWait : public QObject {
public:
    static constexpr std::chrono::seconds kLongest{10};

    DeliveryWait(SendChannel& channel, Clock clock, QObject* parent = nullptr);

    // A close of the connection is asked for. When bytes are on their way and no close is being
    // made now, the close waits: true, with a line in the pane naming `who` and what closes at
    // once (`again`), and `close` runs once the wait ends (also when the connection ends
    // meanwhile). Otherwise false: close now.
    bool holdClose(std::function<void()> close, std::string_view who, std::string_view again);
    bool holding() const { return !closers_.empty(); }
    // A second request: the held close is made now.
    void closeNow();
    // The connection ended by itself: nothing is on its way any more.
    void connectionEnded();
    void setClock(Clock clock) { clock_ = std::move(clock); }

private:
    void look();
    void release(const std::string& line);

    SendChannel& channel_;
    Clock clock_;
    QTimer timer_;
    std::chrono::steady_clock::time_point deadline_{};
    std::string who_;
    std::vector<std::function<void()>> closers_;
    bool releasing_ = false;
};

}  // namespace sending
