#pragma once
// The line the "UDP" page shows for a received datagram.
#include <string>
#include <string_view>

namespace udp {

// FromIP, ", Port ", the port in decimal, "[", the data bytes unchanged (NUL and controls
// included), "]".
std::string datagramLine(std::string_view fromIp, int port, std::string_view data);

}  // namespace udp
