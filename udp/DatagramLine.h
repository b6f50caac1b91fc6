#pragma once
// The line the "UDP" page shows for a received datagram.
#include <cstdint>
#include <string>
#include <string_view>

namespace udp {

// FromIP, ", Port ", the port in decimal, "[", the data bytes unchanged (NUL and controls
// included), "]".
std::string datagramLine(std::string_view fromIp, int port, std::string_view data);
// The same, from its start already made by datagramSender.
std::string datagramLine(std::string_view sender, std::string_view data);

// The line's start that names the sender: FromIP, ", Port ", the port in decimal.
std::string datagramSender(std::string_view fromIp, int port);

// The line that says datagrams were lost because they came faster than they could be taken in:
// "1 datagram dropped (receive queue full)", "12 datagrams dropped (receive queue full)".
std::string droppedDatagramsLine(std::uint64_t count);

}  // namespace udp
