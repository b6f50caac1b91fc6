/*
 * Converts between int and profile text. The parser strips outer blanks, then one sign, then a
 * hexadecimal prefix, and needs from_chars to use up all that is left: "-0x10" gives -16, "12a"
 * gives nothing.
 */
#include "settings/IniInteger.h"

#include <charconv>
#include <limits>

namespace settings {

std::optional<int> parseIniInteger(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is too short to count as a prefix, so it is read as decimal and fails at the
    // "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars takes no sign or prefix of its own here, so "0x-5" or "--5" stay no number.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    // Wider than int, so that 2147483648 fits before the sign makes it the lowest int; the range
    // is checked after that.
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::string iniIntegerText(int value)
{
    return std::to_string(value);
}

}  // namespace settings
