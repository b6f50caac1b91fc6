/*
 * Turns a span of milliseconds into a clock-like text.
 */
#include "server/DateTimeText.h"

#include <cstdio>

namespace server {

std::string durationText(std::int64_t milliseconds, const std::string& separator)
{
    // Negated as unsigned so that the most negative value does not overflow.
    std::uint64_t ms = milliseconds < 0 ? 0 - static_cast<std::uint64_t>(milliseconds)
                                        : static_cast<std::uint64_t>(milliseconds);
    constexpr std::uint64_t kDay = 24ull * 60 * 60 * 1000;
    // Dropping the days first keeps the hours at 23 or less, so two digits and the terminator fill
    // each buffer exactly. 90061500 ms leaves 3661500, or 3661 seconds: "01:01:01".
    ms %= kDay;
    const unsigned seconds = static_cast<unsigned>(ms / 1000);
    char hh[3], nn[3], ss[3];
    std::snprintf(hh, sizeof hh, "%02u", seconds / 3600);
    std::snprintf(nn, sizeof nn, "%02u", seconds / 60 % 60);
    std::snprintf(ss, sizeof ss, "%02u", seconds % 60);
    return std::string(hh) + separator + nn + separator + ss;
}

}  // namespace server
