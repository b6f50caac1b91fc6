/*
 * Breaks a moment down in the local time zone and formats it with the user's formats, which are
 * read at the first request and shared by later ones.
 */
#include "server/LocalDateTime.h"

#include <ctime>

namespace server {

const TimeFormats& userTimeFormats()
{
    static const TimeFormats formats = timeFormatsOfLocale("");
    return formats;
}

CivilTime localCivilTime(std::chrono::system_clock::time_point moment)
{
    // Rounds towards the past: half a second before 1970 belongs to second -1, not 0.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(moment));
    std::tm tm{};
#ifdef _WIN32
    ::localtime_s(&tm, &seconds);
#else
    ::localtime_r(&seconds, &tm);
#endif
    CivilTime t;
    // std::tm counts years from 1900 and months from 0.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.weekday = tm.tm_wday;
    t.yearDay = tm.tm_yday;
    return t;
}

std::string localDateTimeText(std::chrono::system_clock::time_point moment)
{
    return dateTimeText(localCivilTime(moment), userTimeFormats());
}

}  // namespace server
