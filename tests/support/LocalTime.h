#pragma once
// Moments on the local clock, written out by hand and converted by the C library alone, so that
// the date-time texts a test expects never come from the code that makes them.
#include <chrono>
#include <ctime>

namespace testsupport {

inline std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                       int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;  // whatever the zone says for that day
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

}  // namespace testsupport
