#pragma once
// The user's date and time formats and the local clock, as the server's texts need them.
#include "server/DateTimeFormat.h"

#include <chrono>
#include <string>

namespace server {

// The date and time formats and names of a locale; "" names the user's. On Linux those of its
// LC_TIME category ("" : LC_ALL, LC_TIME or LANG), a locale that is not installed giving the C
// locale's; on Windows those of its regional settings ("de-DE"; "": the user's), one that is not
// known giving the defaults. One interface, a twin per system (LocalDateTime_posix.cpp, _win.cpp).
TimeFormats timeFormatsOfLocale(const char* localeName);

// The user's, read once: they do not change while the program runs.
const TimeFormats& userTimeFormats();

// A moment on the local clock, broken down in the local time zone.
CivilTime localCivilTime(std::chrono::system_clock::time_point moment);

// The date-time text of a moment, in the user's formats.
std::string localDateTimeText(std::chrono::system_clock::time_point moment);

}  // namespace server
