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
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return oneDecimal(value) + " " + units[unit];
}

std::string fileProgressLine(std::string_view name, std::uint64_t sent, std::uint64_t size)
{
    return "Sending " + std::string(name) + ": " + sizeText(sent) + " of " + sizeText(size);
}

std::string fileDoneLine(std::string_view name, std::uint64_t sent, double seconds, std::uint64_t datagrams)
{
    std::string line = "Sent " + std::string(name) + ": " + sizeText(sent);
    if (datagrams > 0)
        line += " (" + std::to_string(datagrams) + (datagrams == 1 ? " datagram)" : " datagrams)");
    return line + " in " + oneDecimal(seconds) + " s";
}

std::string fileStoppedLine(std::string_view name, std::uint64_t sent, std::string_view why)
{
    return "Sending " + std::string(name) + " stopped after " + sizeText(sent) + ": " + std::string(why);
}

std::string repeatDoneLine(std::uint64_t sent)
{
    return "Repeat done: " + std::to_string(sent) + " sent";
}

std::string repeatStoppedLine(std::uint64_t sent, std::string_view why)
{
    return "Repeat stopped after " + std::to_string(sent) + " sent: " + std::string(why);
}

}  // namespace sending
