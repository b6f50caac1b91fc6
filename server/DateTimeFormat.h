#pragma once
// The date-time text of the server's replies ("time", "who"): the short date, then a space and
// the long time unless the time is midnight to the second. Formats and names come from the
// user's locale (read elsewhere) in the strftime notation that locales publish them in; this
// formats them by itself so that the result depends on nothing but its inputs.
#include <array>
#include <string>
#include <string_view>

namespace server {

// A local date and time, broken down.
struct CivilTime {
    int year = 1970;
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 = Sunday
    int yearDay = 0;  // 0..365
};

// A locale's date and time formats, strftime notation.
struct TimeFormats {
    std::string shortDate = "%m/%d/%y";
    std::string longTime = "%H:%M:%S";
    std::string twelveHourTime = "%I:%M:%S %p";  // what %r stands for
    std::string am = "AM";
    std::string pm = "PM";
    std::array<std::string, 7> weekdayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    std::array<std::string, 7> weekdayAbbreviations{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 12> monthNames{"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 12> monthAbbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};

// One format applied to one time. Time zones show as nothing: the texts this serves have none.
std::string formatCivilTime(std::string_view format, const CivilTime& time, const TimeFormats& formats);

// The short date, then, unless hours, minutes and seconds are all zero, one space and the long
// time; each part without blanks at its ends (a zone left out or a blank-padded hour leaves some).
std::string dateTimeText(const CivilTime& time, const TimeFormats& formats);

// What the long time puts between hours and minutes; ":" where it says nothing.
std::string timeSeparator(const TimeFormats& formats);

}  // namespace server
