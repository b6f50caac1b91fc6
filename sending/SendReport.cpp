#include "sending/SendReport.h"

#include <cstdio>

namespace sending {
namespace {

std::string oneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

std::string sizeText(std::uint64_t bytes)
{
    // Below 1024 the count is exact and needs no decimal; only 1 takes the singular, so 0 gives "0
    // bytes".
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 5242880 bytes start as 5120 KiB and one more division makes them "5.0 MiB". The second
    // condition stops at the last unit, so 2048 TiB is shown as "2048.0 TiB" rather than reading
    // past the array.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return oneDecimal(value) + " " + units[unit];
}

std::string exactSizeText(std::uint64_t bytes)
{
    // sizeText is already exact here, and the count would only appear twice.
    if (bytes < 1024)
        return sizeText(bytes);
    return sizeText(bytes) + " (" + std::to_string(bytes) + " bytes)";
}

std::string fileProgressLine(std::string_view name, std::uint64_t sent, std::uint64_t size)
{
    // The views are copied into strings because + does not join a std::string and a string_view.
    return "Sending " + std::string(name) + ": " + sizeText(sent) + " of " + sizeText(size);
}

std::string fileHandedLine(std::string_view name, std::uint64_t size, bool several)
{
    return "Sending " + std::string(name) + ": " + sizeText(size) +
           (several ? " handed to the connections, waiting for the peers" : " handed to the connection, waiting for the peer");
}

std::string fileArrivingLine(std::string_view name, std::uint64_t reached, std::uint64_t size, bool several)
{
    return "Sending " + std::string(name) + (several ? ": each peer has at least " : ": the peer has ") +
           sizeText(reached) + " of " + sizeText(size);
}

std::string fileSpreadProgressLine(std::string_view name, std::size_t hadAll, std::size_t began, std::uint64_t size,
                                   std::string_view behind, std::uint64_t behindHas, std::size_t lacking)
{
    std::string line = "Sending " + std::string(name) + ": " + std::to_string(hadAll) + " of " + std::to_string(began) +
                       (began == 1 ? " session" : " sessions") + (hadAll == 1 ? " has all " : " have all ") +
                       sizeText(size) + "; ";
    if (lacking > 1)
        return line + "the furthest behind, " + std::string(behind) + ", has " + sizeText(behindHas);
    return line + std::string(behind) + " has " + sizeText(behindHas);
}

std::string fileDoneLine(std::string_view name, std::uint64_t sent, double seconds, std::uint64_t datagrams)
{
    std::string line = "Sent " + std::string(name) + ": " + sizeText(sent);
    // A count of 0, the default, leaves this part out, as for a file sent over a stream.
    if (datagrams > 0)
        line += " (" + std::to_string(datagrams) + (datagrams == 1 ? " datagram)" : " datagrams)");
    return line + " in " + oneDecimal(seconds) + " s";
}

std::string fileHandedOverLine(std::string_view name, std::uint64_t sent, double seconds)
{
    return "Sent " + std::string(name) + ": " + sizeText(sent) + " handed to the connection in " + oneDecimal(seconds) +
           " s";
}

std::string fileSentToSomeLine(std::string_view name, std::size_t hadAll, std::size_t began, std::uint64_t sent,
                               double seconds, bool acknowledged)
{
    return "Sent " + std::string(name) + " to " + std::to_string(hadAll) + " of " + std::to_string(began) +
           (began == 1 ? " session: " : " sessions: ") + sizeText(sent) +
           (acknowledged ? " in " : " handed to the connections in ") + oneDecimal(seconds) + " s";
}

std::string fileEveryoneEndedLine(std::string_view path, std::uint64_t most)
{
    return "Sending " + std::string(path) + " stopped: every session ended; the most any had was " + exactSizeText(most);
}

std::string fileStoppedLine(std::string_view path, std::uint64_t sent, std::string_view why)
{
    return "Sending " + std::string(path) + " stopped after " + exactSizeText(sent) + ": " + std::string(why);
}

std::string repeatDoneLine(std::uint64_t sent)
{
    return "Repeat done: " + std::to_string(sent) + " sent";
}

std::string repeatStoppedLine(std::uint64_t sent, std::string_view why)
{
    return "Repeat stopped after " + std::to_string(sent) + " sent: " + std::string(why);
}

std::string notSentDuringFileLine(std::string_view name)
{
    return "Not sent: " + std::string(name) + " is still being sent";
}

std::string repeatNotStartedDuringFileLine(std::string_view name)
{
    return "Repeat not started: " + std::string(name) + " is still being sent";
}

std::string fileNotStartedDuringRepeatLine(std::string_view path)
{
    return "Sending " + std::string(path) + " not started: a repeat is running";
}

std::string closeWaitsLine(std::string_view who, std::uint64_t onTheirWay, int seconds, std::string_view again)
{
    return std::string(who) + " closes once the peer has the " + sizeText(onTheirWay) + " still on its way (at most " +
           std::to_string(seconds) + " s; " + std::string(again) + " to close at once)";
}

std::string closedBeforeDeliveryLine(std::string_view who, std::string_view when, std::uint64_t left, bool acknowledged)
{
    // `acknowledged` tells which kind of remainder `left` counts: bytes sent but not confirmed by
    // the peer, or bytes that had not gone out, as in "with 512 bytes not yet sent".
    return std::string(who) + " closed " + std::string(when) + " with " + exactSizeText(left) +
           (acknowledged ? " the peer had not acknowledged" : " not yet sent");
}

}  // namespace sending
