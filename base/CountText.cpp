/*
 * Turns counts into text, either exact with commas between thousands or cut to at most three
 * figures with a decimal unit. The texts for a received and sent pair are built from the
 * single-count functions.
 */
#include "base/CountText.h"

#include <iterator>

namespace base {

std::string groupedCount(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Goes by the digits still to come: 1234567 gets commas with six and three left, and 123
        // none in front.
        if (i != 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string countOf(std::uint64_t count, const char* noun)
{
    return groupedCount(count) + ' ' + noun + (count == 1 ? "" : "s");
}

std::string receivedAndSentText(std::uint64_t received, std::uint64_t sent)
{
    return countOf(received, "byte") + " received and " + groupedCount(sent) + " sent";
}

// Further figures are cut, not rounded: 1999 gives 1.99 kB, and 999999 gives 999 kB.
std::string shortByteCount(std::uint64_t bytes)
{
    static constexpr const char* kUnits[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
    std::size_t unit = 0;
    std::uint64_t scale = 1;
    // Stopping at the last unit keeps scale within 64 bits; the largest count gives 18.4 EB.
    while (unit + 1 < std::size(kUnits) && bytes / scale >= 1000) {
        scale *= 1000;
        ++unit;
    }
    const std::uint64_t whole = bytes / scale;
    std::string text = std::to_string(whole);
    if (unit != 0 && whole < 100) {
        // Three figures in all: two after the point below 10, one below 100.
        const std::uint64_t step = whole < 10 ? scale / 100 : scale / 10;
        const std::uint64_t fraction = (bytes % scale) / step;
        const std::string figures = std::to_string(fraction);
        text += '.';
        // Puts back leading zeros: 1050 has fraction 5 and gives 1.05 kB.
        text += std::string((whole < 10 ? 2 : 1) - figures.size(), '0') + figures;
    }
    return text + ' ' + kUnits[unit];
}

std::string shortInOutText(std::uint64_t received, std::uint64_t sent)
{
    return "In " + shortByteCount(received) + ", out " + shortByteCount(sent);
}

}  // namespace base
