#include "net/InetAddrText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <string>

namespace net {
namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitIn(char c, unsigned base)
{
    int value = 16;
    if (isDecimalDigit(c))
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return static_cast<unsigned>(value) < base ? value : -1;
}

struct Part {
    std::uint64_t value = 0;
    bool ok = false;
};

// One number in C notation starting at text[i]; i is left after it. A part must start with a
// decimal digit; "0x" with no hexadecimal digit after it reads as the 0 alone. A number above
// 32 bits is read to its end and refused.
Part readPart(std::string_view text, std::size_t& i)
{
    if (i >= text.size() || !isDecimalDigit(text[i]))
        return {};
    unsigned base = 10;
    if (text[i] == '0') {
        base = 8;
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && digitIn(text[i + 2], 16) >= 0) {
            base = 16;
            i += 2;
        }
    }
    Part part{0, true};
    for (; i < text.size(); ++i) {
        const int digit = digitIn(text[i], base);
        if (digit < 0)
            break;
        if (part.ok)
            part.value = part.value * base + static_cast<unsigned>(digit);
        part.ok = part.ok && part.value <= 0xFFFFFFFFu;
    }
    return part;
}

}  // namespace

std::optional<std::uint32_t> parseInetAddr(std::string_view text)
{
    std::array<std::uint32_t, 3> leading{};
    std::size_t leadingCount = 0;
    std::size_t i = 0;
    std::uint64_t last = 0;
    for (;;) {
        const Part part = readPart(text, i);
        if (!part.ok)
            return std::nullopt;
        if (i < text.size() && text[i] == '.') {
            if (leadingCount == leading.size() || part.value > 0xFF)
                return std::nullopt;
            leading[leadingCount++] = static_cast<std::uint32_t>(part.value);
            ++i;
            continue;
        }
        last = part.value;
        break;
    }
    if (i < text.size() && !isWhiteSpace(text[i]))
        return std::nullopt;

    // The last part fills the bytes that the leading parts left.
    const unsigned lastBits = 32 - 8 * static_cast<unsigned>(leadingCount);
    if (lastBits < 32 && last >> lastBits != 0)
        return std::nullopt;
    std::uint32_t address = static_cast<std::uint32_t>(last);
    for (std::size_t k = 0; k < leadingCount; ++k)
        address |= leading[k] << (24 - 8 * k);
    return address;
}

namespace {

// "a.b.c.d" at p, at most 15 characters; the end. Written for every line a session logs, so
// without the format parser of printf.
char* writeIpv4(char* p, std::uint32_t a)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        p = std::to_chars(p, p + 3, (a >> shift) & 0xFFu).ptr;
        if (shift > 0)
            *p++ = '.';
    }
    return p;
}

}  // namespace

void formatIpv4(std::uint32_t a, char (&out)[16])
{
    *writeIpv4(out, a) = '\0';
}

}  // namespace net

// IPv6 is read and written here too, rather than by inet_pton() and inet_ntop(): the zone, the
// brackets and the compressed form must read and look the same on every system, and a pure unit
// can be fuzzed against the system's own reading.
namespace net {
namespace {

constexpr std::size_t kGroups = 8;

// Exactly four decimal parts of at most 255 without leading zeros, as inet_pton() reads the
// IPv4 tail of an IPv6 address; the four bytes go to out.
bool readIpv4Tail(std::string_view text, std::uint8_t* out)
{
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.')
                return false;
            text.remove_prefix(1);
        }
        std::size_t digits = 0;
        unsigned value = 0;
        while (digits < text.size() && isDecimalDigit(text[digits])) {
            if (digits > 0 && value == 0)
                return false;  // a leading zero
            value = value * 10 + static_cast<unsigned>(text[digits] - '0');
            if (value > 255)
                return false;
            ++digits;
        }
        if (digits == 0)
            return false;
        out[part] = static_cast<std::uint8_t>(value);
        text.remove_prefix(digits);
    }
    return text.empty();
}

std::optional<IpAddress::Ipv6Bytes> readIpv6(std::string_view text)
{
    IpAddress::Ipv6Bytes bytes{};
    std::size_t filled = 0;                   // bytes written so far
    std::optional<std::size_t> gap;           // where "::" stands, in bytes
    std::size_t i = 0;
    if (text.size() >= 2 && text[0] == ':' && text[1] == ':') {
        gap = 0;
        i = 2;
    } else if (!text.empty() && text[0] == ':') {
        return std::nullopt;
    }
    while (i < text.size()) {
        const std::size_t start = i;
        unsigned group = 0;
        while (i < text.size() && digitIn(text[i], 16) >= 0 && i - start < 5) {
            group = group * 16 + static_cast<unsigned>(digitIn(text[i], 16));
            ++i;
        }
        if (i < text.size() && text[i] == '.') {
            // The dotted tail fills the last four bytes and ends the text.
            if (filled + 4 > bytes.size() || !readIpv4Tail(text.substr(start), bytes.data() + filled))
                return std::nullopt;
            filled += 4;
            i = text.size();
            break;
        }
        if (i == start || i - start > 4 || filled + 2 > bytes.size())
            return std::nullopt;
        bytes[filled++] = static_cast<std::uint8_t>(group >> 8);
        bytes[filled++] = static_cast<std::uint8_t>(group & 0xFF);
        if (i == text.size())
            break;
        if (text[i] != ':')
            return std::nullopt;
        ++i;
        if (i < text.size() && text[i] == ':') {
            if (gap)
                return std::nullopt;
            gap = filled;
            ++i;
        } else if (i == text.size()) {
            return std::nullopt;  // a single colon at the end
        }
    }
    if (gap) {
        // "::" stands for at least one zero group: the groups after it move to the end.
        if (filled == bytes.size())
            return std::nullopt;
        const std::size_t tail = filled - *gap;
        std::copy_backward(bytes.begin() + static_cast<std::ptrdiff_t>(*gap),
                           bytes.begin() + static_cast<std::ptrdiff_t>(filled), bytes.end());
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(*gap), bytes.size() - tail - *gap, std::uint8_t{0});
    } else if (filled != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

// A zone by number: decimal digits only, at most 32 bits.
std::optional<std::uint32_t> readZoneNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!isDecimalDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

char* writeHexGroup(char* p, unsigned group)
{
    return std::to_chars(p, p + 4, group, 16).ptr;
}

char* writeIpv6(char* p, const IpAddress::Ipv6Bytes& bytes)
{
    std::array<unsigned, kGroups> groups{};
    for (std::size_t k = 0; k < kGroups; ++k)
        groups[k] = static_cast<unsigned>(bytes[2 * k]) << 8 | bytes[2 * k + 1];
    if (IpAddress::ipv6(bytes).unmapped().isIpv4()) {
        static constexpr std::string_view kMapped = "::ffff:";
        p = std::copy(kMapped.begin(), kMapped.end(), p);
        return writeIpv4(p, IpAddress::ipv6(bytes).unmapped().ipv4());
    }
    // The longest run of two or more zero groups, the first of equal ones, becomes "::".
    std::size_t runStart = kGroups;
    std::size_t runLength = 1;
    for (std::size_t k = 0; k < kGroups;) {
        std::size_t end = k;
        while (end < kGroups && groups[end] == 0)
            ++end;
        if (end - k > runLength) {
            runStart = k;
            runLength = end - k;
        }
        k = end > k ? end : k + 1;
    }
    for (std::size_t k = 0; k < kGroups; ++k) {
        if (k == runStart) {
            *p++ = ':';
            *p++ = ':';
            k += runLength - 1;
            continue;
        }
        if (k > 0 && k != runStart + runLength)
            *p++ = ':';
        p = writeHexGroup(p, groups[k]);
    }
    return p;
}

}  // namespace

std::optional<IpAddress> parseIpv6(std::string_view text)
{
    if (!text.empty() && text.front() == '[') {
        if (text.size() < 2 || text.back() != ']')
            return std::nullopt;
        text = text.substr(1, text.size() - 2);
    }
    std::uint32_t zone = 0;
    if (const std::size_t percent = text.find('%'); percent != std::string_view::npos) {
        const std::optional<std::uint32_t> number = readZoneNumber(text.substr(percent + 1));
        if (!number)
            return std::nullopt;
        zone = *number;
        text = text.substr(0, percent);
    }
    const std::optional<IpAddress::Ipv6Bytes> bytes = readIpv6(text);
    if (!bytes)
        return std::nullopt;
    return IpAddress::ipv6(*bytes, zone);
}

std::string_view withoutBrackets(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']' && text.find(':') != std::string_view::npos)
        return text.substr(1, text.size() - 2);
    return text;
}

AddressText formatAddress(const IpAddress& address, std::string_view zoneName)
{
    AddressText out;
    char* p = out.chars;
    if (address.isIpv4()) {
        p = writeIpv4(p, address.ipv4());
    } else {
        p = writeIpv6(p, address.ipv6());
        if (address.zone() != 0) {
            *p++ = '%';
            char* const end = out.chars + sizeof out.chars;
            if (!zoneName.empty() && zoneName.size() <= static_cast<std::size_t>(end - p))
                p = std::copy(zoneName.begin(), zoneName.end(), p);
            else
                p = std::to_chars(p, end, address.zone()).ptr;
        }
    }
    out.size = static_cast<std::uint8_t>(p - out.chars);
    return out;
}

std::string addressWithPort(std::string_view address, std::string_view port)
{
    const bool bracketed = address.find(':') != std::string_view::npos;
    std::string text;
    text.reserve(address.size() + port.size() + 3);
    if (bracketed)
        text += '[';
    text.append(address);
    if (bracketed)
        text += ']';
    text += ':';
    text.append(port);
    return text;
}

}  // namespace net
