/*
 * Hands bytes to the open device and counts them against those it reports taken, which is what
 * delivery() tells. opened() starts the counts anew; after ended(), sends are refused with the
 * reason it was given.
 */
#include "serial/PortChannel.h"

#include "panes/LogPane.h"
#include "serial/SerialDevice.h"

#include <utility>

namespace serial {

PortChannel::PortChannel(std::function<SerialDevice*()> device, panes::LogPane& pane)
    : device_(std::move(device)), pane_(pane)
{
}

bool PortChannel::send(std::string_view bytes, std::string& why)
{
    SerialDevice* device = device_();
    if (ended_ || device == nullptr || !device->isOpen()) {
        why = endedText_;
        return false;
    }
    if (!device->write(bytes, why))
        return false;
    // Counted only once write() has accepted the bytes, so a refused send does not raise the
    // total.
    handed_ += bytes.size();
    return true;
}

std::size_t PortChannel::waiting() const
{
    SerialDevice* device = device_();
    return ended_ || device == nullptr ? 0 : device->waiting();
}

net::Delivery PortChannel::delivery() const
{
    return {handed_, reached_, false, ended_};
}

void PortChannel::report(const std::string& line)
{
    pane_.appendBounded(line);
}

void PortChannel::opened()
{
    handed_ = reached_ = 0;
    ended_ = false;
    endedText_ = "the port is not open";
}

// The counts stay as they are, so delivery() still tells how far the bytes got until the next
// opened().
void PortChannel::ended(std::string why)
{
    ended_ = true;
    endedText_ = std::move(why);
}

}  // namespace serial
