#pragma once
// The user's date and time formats and the local clock, as the server's texts need them.
#include "server/DateTimeFormat.h"

#include <chrono>
#include <string>

namespace server {

// The date and time formats and names of a locale's LC_TIME category; "" names the user's
// (LC_ALL, LC_TIME or LANG). A locale that is not installed gives the C locale's.
TimeFormats timeFormatsOfLocale(const char* localeName);

// The user's, read once: they do not change while the program runs.
const TimeFormats& userTimeFormats();

// A moment on the local clock, broken down in the local time zone.
CivilTime localCivilTime(std::chrono::system_clock::time_point moment);

// The date-time text of a moment, in the user's formats.
std::string localDateTimeText(std::chrono::system_clock::time_point moment);

}  // namespace server
