#include "udp/UdpChannel.h"

#include "base/Exceptions.h"
#include "net/TNMUDP.h"
#include "panes/LogPane.h"

namespace udp {

bool UdpChannel::send(std::string_view bytes, std::string& why)
{
    try {
        endpoint_.SendBuffer(bytes.data(), static_cast<int>(bytes.size()));
    } catch (const Exception& e) {
        why = e.Message();
        return false;
    }
    return true;
}

void UdpChannel::report(const std::string& line)
{
    pane_.appendBounded(line);
}

std::optional<std::string> UdpChannel::aim()
{
    try {
        const auto endpoint = endpoint_.RemoteEndpoint();
        if (!endpoint)
            return std::string("the host lookup was given up");
        // Reached only after a successful lookup; a failed one leaves the earlier address in
        // place.
        aimedAt_ = *endpoint;
    } catch (const Exception& e) {
        return e.Message();
    }
    // Nothing means success; a string is the reason for the failure.
    return std::nullopt;
}

int UdpChannel::sendOne(std::string_view datagram)
{
    return endpoint_.SendTo(aimedAt_, datagram);
}

}  // namespace udp
