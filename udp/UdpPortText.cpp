/*
 * Reads a port text in one pass: spaces, then a sign or a hexadecimal prefix, then digits up to
 * the first misfit.
 */
#include "udp/UdpPortText.h"

#include <cstddef>

namespace udp {
namespace {

int digitValue(char c, unsigned base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // The base check turns "a" away in decimal, where its value 10 is too large.
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

}  // namespace

std::int32_t udpPortValue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;

    bool negative = false;
    unsigned base = 10;
    // A sign rules out a prefix, so "+$10" stops at the "$" and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    } else if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }

    // Unsigned arithmetic wraps modulo 2^32, which is what keeps the low 16 bits exact.
    std::uint32_t value = 0;
    // "70000" gives 70000, which portOf cuts to 4464.
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            break;
        value = value * base + static_cast<std::uint32_t>(digit);
    }
    // Stopping early leaves i short of the end, so "-12a" gives 12 while "-12" gives -12, port
    // 65524.
    if (negative && i == text.size())
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

}  // namespace udp
