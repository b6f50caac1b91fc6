#include "serial/BaudText.h"

namespace serial {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

BaudText refused(std::string_view rule, std::string_view text)
{
    return {0, "baud rate must be " + std::string(rule) + ": '" + std::string(text) + "'"};
}

}  // namespace

BaudText parseBaud(std::string_view text)
{
    const std::string_view digits = trimmed(text);
    if (digits.empty())
        return refused("a positive whole number", text);
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return refused("a positive whole number", text);
        value = value * 10 + (c - '0');
        // Past the ceiling no more digits are read, so the number cannot overflow.
        if (value > kHighestBaud)
            return refused("at most " + std::to_string(kHighestBaud), text);
    }
    if (value == 0)
        return refused("a positive whole number", text);
    return {static_cast<std::int32_t>(value), {}};
}

}  // namespace serial
