#include "udp/DatagramLine.h"

#include <charconv>

namespace udp {

std::string datagramLine(std::string_view fromIp, int port, std::string_view data)
{
    char portText[12];
    const auto converted = std::to_chars(std::begin(portText), std::end(portText), port);
    const std::string_view portPart(portText, static_cast<std::size_t>(converted.ptr - portText));

    static constexpr std::string_view kPortLabel = ", Port ";
    std::string line;
    line.reserve(fromIp.size() + kPortLabel.size() + portPart.size() + data.size() + 2);
    line.append(fromIp).append(kPortLabel).append(portPart);
    line += '[';
    line.append(data);
    line += ']';
    return line;
}

std::string droppedDatagramsLine(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " datagram" : " datagrams") + " dropped (receive queue full)";
}

}  // namespace udp
