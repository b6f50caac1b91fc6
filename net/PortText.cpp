/*
 * Reads setting texts byte by byte, with plain comparisons that no locale can change. Only
 * assignSetting trims, through trimSetting; the port and address parsers take the text as it
 * comes, so a leading blank turns a port into a service name and makes an address unreadable.
 */
#include "net/PortText.h"

namespace net {

std::string trimSetting(std::string_view text)
{
    // Without the cast, bytes from 128 up would be negative where char is signed, and count as
    // blank.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool assignSetting(std::string& setting, std::string_view value, bool closed)
{
    std::string trimmed = trimSetting(value);
    if (trimmed == setting)
        return true;
    if (!closed)
        return false;
    setting = std::move(trimmed);
    return true;
}

TcpPortText classifyTcpPort(std::string_view text)
{
    if (text.empty())
        return {TcpPortText::Kind::Empty, 0};
    if (text.size() > kLongestPortText)
        return {TcpPortText::Kind::TooLong, 0};
    if (text.front() >= '0' && text.front() <= '9') {
        // Kept modulo 65536 as we go, so no number of digits overflows.
        std::uint32_t value = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                break;
            // For "65537" the value runs 6, 65, 655, 6553, then 65537 % 65536 = 1; "80x" stops at
            // the x with 80.
            value = (value * 10 + static_cast<std::uint32_t>(c - '0')) % 65536u;
        }
        return {TcpPortText::Kind::Number, static_cast<std::uint16_t>(value)};
    }
    return {TcpPortText::Kind::ServiceName, 0};
}

std::optional<std::uint32_t> parseDottedQuad(std::string_view text)
{
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            value = value * 10 + static_cast<std::uint32_t>(text[digits] - '0');
            // Checked at each digit, so value never passes 2559 and cannot overflow, however long
            // the run; leading zeros stay decimal, "010" being 10.
            if (value > 255)
                return std::nullopt;
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        text.remove_prefix(digits);
        address = (address << 8) | value;
    }
    if (!text.empty())
        return std::nullopt;
    return address;
}

}  // namespace net
