#pragma once
// A send repeated every interval, a number of times or until stopped, through a channel. Sends
// fall due by the schedule counted from the start, so a busy window neither loses ticks nor lets
// them drift; they wait while the connection still holds an earlier one, so a repeat never gets
// more than one send ahead of the socket.
#include "sending/RepeatSchedule.h"
#include "sending/SendChannel.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sending {

class Repeater : public QObject {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // sent: how many have gone; done: the repeat ended, with the line that says so.
    Repeater(SendChannel& channel, std::function<void(std::uint64_t sent)> onSent,
             std::function<void(const std::string& line)> onEnded, QObject* parent = nullptr);

    // Sends the bytes at once and then every interval, count times in all (0: until stopped).
    void start(std::string bytes, std::chrono::milliseconds interval, std::uint64_t count);
    // Ends a running repeat, saying why in the pane.
    void stop(const std::string& why);
    bool active() const { return schedule_.has_value(); }
    std::uint64_t sent() const { return sent_; }

    // The connection took what it held: sends that fell due meanwhile go now.
    void dataTaken();
    void setClock(Clock clock) { clock_ = std::move(clock); }

private:
    void tick();
    void end(const std::string& line);

    SendChannel& channel_;
    std::function<void(std::uint64_t)> onSent_;
    std::function<void(const std::string&)> onEnded_;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    QTimer timer_;
    std::optional<RepeatSchedule> schedule_;
    std::string bytes_;
    std::uint64_t sent_ = 0;
    bool sending_ = false;  // a send may run the event loop (a name lookup), and ticks with it
};

}  // namespace sending
