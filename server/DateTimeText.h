#pragma once
// Date, time and duration texts of the server's log lines and replies.
#include <cstdint>
#include <string>

namespace server {

// A session's duration: milliseconds taken as an absolute value, whole days dropped, shown as
// "hh:nn:ss" with the seconds cut and each ":" replaced by the locale's time separator.
std::string durationText(std::int64_t milliseconds, const std::string& timeSeparator = ":");

}  // namespace server
