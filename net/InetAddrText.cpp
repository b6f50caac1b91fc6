#include "net/InetAddrText.h"

#include <array>
#include <charconv>
#include <cstddef>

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

void formatIpv4(std::uint32_t a, char (&out)[16])
{
    // Written for every line a session logs, so without the format parser of printf.
    char* p = out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        p = std::to_chars(p, out + sizeof out, (a >> shift) & 0xFFu).ptr;
        *p++ = shift > 0 ? '.' : '\0';
    }
}

}  // namespace net
