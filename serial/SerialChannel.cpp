/*
 * Stands between the page and one attached device: bytes read and sent pass through to the device
 * and are tallied on the way. The device's news comes back through wrappers that count first, then
 * call the page's handlers. Attaching a device or opening a port starts the tallies from zero, and
 * without a device each call answers with a failure, zero or nothing done.
 */
#include "serial/SerialChannel.h"

#include "panes/LogPane.h"

#include <algorithm>

namespace serial {

SerialChannel::SerialChannel(panes::LogPane& pane) : pane_(pane) {}

void SerialChannel::attach(SerialDevice* device)
{
    // The old device's handlers point into this channel; left set, its late news would be counted
    // for the new device.
    if (device_ != nullptr)
        device_->setHandlers({});
    device_ = device;
    counts_ = {};
    handed_ = 0;
    relayHandlers();
}

void SerialChannel::setHandlers(SerialDevice::Handlers handlers)
{
    handlers_ = std::move(handlers);
    relayHandlers();
}

void SerialChannel::relayHandlers()
{
    if (device_ == nullptr)
        return;
    device_->setHandlers({
        [this] {
            if (handlers_.readable)
                handlers_.readable();
        },
        [this](std::uint64_t bytes) {
            counts_.sent += bytes;
            // Of a port that has closed, only the count: nothing more can be written to it.
            if (handlers_.taken && isOpen())
                handlers_.taken(bytes);
        },
        [this](const std::string& why) {
            if (handlers_.gone)
                handlers_.gone(why);
        },
    });
}

bool SerialChannel::open(const std::string& path, const PortSettings& settings, std::string& why)
{
    counts_ = {};
    handed_ = 0;
    baud_ = settings.baud;
    endedText_ = "the port closed";
    if (device_ == nullptr) {
        why = "no device";
        return false;
    }
    return device_->open(path, settings, why);
}

bool SerialChannel::apply(const PortSettings& settings, std::string& why)
{
    if (device_ == nullptr) {
        why = "the port is not open";
        return false;
    }
    if (!device_->apply(settings, why))
        return false;
    // Only after the device agreed: a refused change leaves mostWaiting at the old rate.
    baud_ = settings.baud;
    return true;
}

std::size_t SerialChannel::mostWaiting() const
{
    // Ten bits a byte: a start bit, eight data bits, a stop bit.
    constexpr std::size_t kLeast = 256;
    // At 115200 baud this gives 11520 bytes; at 1200 the 120 is raised to 256, as is a rate of
    // zero or below.
    return std::max(kLeast, static_cast<std::size_t>(baud_ > 0 ? baud_ : 0) / 10);
}

void SerialChannel::close()
{
    if (device_ != nullptr)
        device_->close();
}

SerialChannel::Counts SerialChannel::counts() const
{
    Counts counts = counts_;
    // With 1000 handed over, 300 still waiting and 500 told, 700 were sent. Once closed, waiting
    // is no guide to what was taken, so the told sum stands. The inner min keeps the unsigned
    // subtraction from wrapping.
    if (isOpen())
        counts.sent = std::max<std::uint64_t>(counts.sent, handed_ - std::min<std::uint64_t>(handed_, device_->waiting()));
    return counts;
}

std::size_t SerialChannel::read(char* room, std::size_t size)
{
    if (device_ == nullptr)
        return 0;
    const std::size_t got = device_->read(room, size);
    counts_.received += got;
    return got;
}

bool SerialChannel::send(std::string_view bytes, std::string& why)
{
    if (!isOpen()) {
        why = "the port is not open";
        return false;
    }
    if (!device_->write(bytes, why))
        return false;
    handed_ += bytes.size();
    return true;
}

std::size_t SerialChannel::waiting() const
{
    return isOpen() ? device_->waiting() : 0;
}

net::Delivery SerialChannel::delivery() const
{
    // The device tells what it took, never what the far end received.
    return {handed_, counts().sent, false, !isOpen()};
}

void SerialChannel::report(const std::string& line)
{
    pane_.appendBounded(line);
}

}  // namespace serial
