#pragma once
// What the serial send field sends through: the open port, and the serial pane for the lines
// of a repeat or a file send. How far the bytes have got is what the device has taken: a serial
// line acknowledges nothing.
#include "sending/SendChannel.h"

#include <cstdint>
#include <functional>
#include <string>

namespace panes {
class LogPane;
}

namespace serial {

class SerialDevice;

class PortChannel : public sending::SendChannel {
public:
    // `device` gives the open port, or null while none is open.
    PortChannel(std::function<SerialDevice*()> device, panes::LogPane& pane);

    bool send(std::string_view bytes, std::string& why) override;
    std::size_t waiting() const override;
    net::Delivery delivery() const override;
    void report(const std::string& line) override;
    std::string endedText() const override { return endedText_; }

    // A port was opened: nothing handed to it yet.
    void opened();
    // The device took this many more bytes.
    void taken(std::uint64_t bytes) { reached_ += bytes; }
    // It closed or went away, for this reason (the end of a repeat or a file send says it).
    void ended(std::string why);
    std::uint64_t reached() const { return reached_; }

private:
    std::function<SerialDevice*()> device_;
    panes::LogPane& pane_;
    std::uint64_t handed_ = 0;
    std::uint64_t reached_ = 0;
    bool ended_ = true;
    std::string endedText_ = "the port is not open";
};

}  // namespace serial
