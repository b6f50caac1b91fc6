/*
 * Builds the UDP page's lines by appending to strings. The overload that takes an address first
 * makes the sender text and passes it to the other, so both give the same format.
 */
#include "udp/DatagramLine.h"

#include <charconv>

namespace udp {

std::string datagramSender(std::string_view fromIp, int port)
{
    // The longest int, -2147483648, takes 11 characters, so the conversion always fits and its
    // error code needs no check.
    char portText[12];
    const auto converted = std::to_chars(std::begin(portText), std::end(portText), port);
    static constexpr std::string_view kPortLabel = ", Port ";
    std::string sender;
    sender.reserve(fromIp.size() + kPortLabel.size() + 12);
    sender.append(fromIp).append(kPortLabel).append(portText, static_cast<std::size_t>(converted.ptr - portText));
    return sender;
}

std::string datagramLine(std::string_view sender, std::string_view data)
{
    std::string line;
    // The 2 is for the brackets.
    line.reserve(sender.size() + data.size() + 2);
    line.append(sender);
    line += '[';
    line.append(data);
    line += ']';
    return line;
}

std::string datagramLine(std::string_view fromIp, int port, std::string_view data)
{
    return datagramLine(datagramSender(fromIp, port), data);
}

std::string droppedDatagramsLine(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " datagram" : " datagrams") + " dropped (receive queue full)";
}

}  // namespace udp
