#pragma once
// What the serial page's send field sends through: the port, and the page's pane for the lines
// of a repeat or a file send. The port's news passes through it, so that it counts what the
// port received and what the device took since the port was opened.
#include "sending/SendChannel.h"
#include "serial/SerialDevice.h"

#include <cstdint>

namespace panes {
class LogPane;
}

namespace serial {

class SerialChannel : public sending::SendChannel {
public:
    SerialChannel(SerialDevice& device, panes::LogPane& pane);

    // The page's handlers, told after the channel has counted what they tell. The channel holds
    // the device's handlers: the page sets its own here, never on the device.
    void setHandlers(SerialDevice::Handlers handlers);
    // Opens the port through the channel, whose counts start again from nothing.
    bool open(const std::string& path, const PortSettings& settings, std::string& why);
    void close();
    // A changed set-up, applied through the channel, which paces a file send by the rate.
    bool apply(const PortSettings& settings, std::string& why);
    // What has arrived, counted as received.
    std::size_t read(char* room, std::size_t size);

    struct Counts {
        std::uint64_t received = 0;
        std::uint64_t sent = 0;  // taken by the device
        bool operator==(const Counts&) const = default;
    };
    Counts counts() const;

    bool send(std::string_view bytes, std::string& why) override;
    std::size_t waiting() const override;
    net::Delivery delivery() const override;
    void report(const std::string& line) override;
    std::string endedText() const override { return "the port closed"; }
    // About a second of the line at its rate: a file send stopped at 115200 baud ends within
    // two seconds, not after half a minute of what it had queued.
    std::size_t mostWaiting() const override;

private:
    SerialDevice& device_;
    panes::LogPane& pane_;
    SerialDevice::Handlers handlers_;
    // What the device was told of; while it is open, what it no longer holds is what it took,
    // also before it tells.
    Counts counts_;
    std::uint64_t handed_ = 0;
    std::int32_t baud_ = PortSettings{}.baud;
};

}  // namespace serial
