#pragma once
// What the serial page's send field sends through: the port, and the page's pane for the lines
// of a repeat or a file send. The port's news passes through it, so that it counts what the
// port received and what the device took since the port was opened. The field keeps one channel
// for its life, while the page makes a device for each open: the channel carries the one attached.
#include "sending/SendChannel.h"
#include "serial/SerialDevice.h"

#include <cstdint>
#include <string>
#include <utility>

namespace panes {
class LogPane;
}

namespace serial {

class SerialChannel : public sending::SendChannel {
public:
    explicit SerialChannel(panes::LogPane& pane);

    // The device the channel carries from now on, or none; the one before it tells nothing more.
    void attach(SerialDevice* device);

    // The page's handlers, told after the channel has counted what they tell. The channel holds
    // the device's handlers: the page sets its own here, never on the device.
    void setHandlers(SerialDevice::Handlers handlers);
    // Opens the port through the channel, whose counts start again from nothing.
    bool open(const std::string& path, const PortSettings& settings, std::string& why);
    void close();
    // The port has ended, for this reason: a repeat or a file send that it stopped says it.
    void ended(std::string why) { endedText_ = std::move(why); }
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
    std::string endedText() const override { return endedText_; }
    // About a second of the line at its rate: a file send stopped at 115200 baud ends within
    // two seconds, not after half a minute of what it had queued.
    std::size_t mostWaiting() const override;

private:
    bool isOpen() const { return device_ != nullptr && device_->isOpen(); }
    void relayHandlers();

    SerialDevice* device_ = nullptr;
    panes::LogPane& pane_;
    SerialDevice::Handlers handlers_;
    // What the device was told of; while it is open, what it no longer holds is what it took,
    // also before it tells.
    Counts counts_;
    std::uint64_t handed_ = 0;
    std::int32_t baud_ = PortSettings{}.baud;
    std::string endedText_ = "the port closed";
};

}  // namespace serial
