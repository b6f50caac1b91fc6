// The date-time text of "time" and "who" under the formats of a 24-hour and a 12-hour locale,
// at midnight, and under the shapes other locales give their formats.
#include "server/DateTimeFormat.h"
#include "server/DateTimeText.h"

#include <gtest/gtest.h>

using server::CivilTime;
using server::TimeFormats;

namespace {

// Weekdays count from Sunday as 0, so the default 2 is Tuesday, which is right for 15 December
// 2026. Rows with other dates may keep it as long as their format prints no weekday name; 4 July
// 2026 passes 6 for Saturday.
CivilTime at(int year, int month, int day, int hour, int minute, int second, int weekday = 2)
{
    CivilTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.weekday = weekday;
    return t;
}

// As a German locale publishes them.
TimeFormats twentyFourHour()
{
    TimeFormats f;
    f.shortDate = "%d.%m.%Y";
    f.longTime = "%T";
    f.twelveHourTime = "";
    f.am = f.pm = "";
    return f;
}

// As a US English locale publishes them.
TimeFormats twelveHour()
{
    TimeFormats f;
    f.shortDate = "%m/%d/%Y";
    // The long time only names another format: %r leads to twelveHourTime, and its %p to am or pm,
    // so all these fields must be set for 13:02:03 to read "01:02:03 PM".
    f.longTime = "%r";
    f.twelveHourTime = "%I:%M:%S %p";
    f.am = "AM";
    f.pm = "PM";
    return f;
}

// Starts from the 12-hour formats so that a long time with %p or %r still finds its designators.
TimeFormats with(std::string shortDate, std::string longTime)
{
    TimeFormats f = twelveHour();
    f.shortDate = std::move(shortDate);
    f.longTime = std::move(longTime);
    return f;
}

}  // namespace

TEST(DateTimeText, TwentyFourAndTwelveHourClocks)
{
    struct Row {
        const char* name;
        TimeFormats formats;
        CivilTime time;
        const char* text;
    };
    // The time is dropped, with the space before it, only at exactly 00:00:00; one second past
    // midnight already shows it. On the 12-hour clock hour 0 reads 12 AM and hour 12 reads 12 PM.
    // A zone is left out together with the space that set it off, whether it stands first or last.
    const Row rows[] = {
        {"24h afternoon", twentyFourHour(), at(2026, 12, 15, 13, 2, 3), "15.12.2026 13:02:03"},
        {"24h early", twentyFourHour(), at(2026, 1, 5, 0, 0, 1), "05.01.2026 00:00:01"},
        {"24h midnight", twentyFourHour(), at(2026, 12, 15, 0, 0, 0), "15.12.2026"},
        {"12h afternoon", twelveHour(), at(2026, 12, 15, 13, 2, 3), "12/15/2026 01:02:03 PM"},
        {"12h morning", twelveHour(), at(2026, 12, 15, 9, 59, 59), "12/15/2026 09:59:59 AM"},
        {"12h past midnight", twelveHour(), at(2026, 12, 15, 0, 30, 0), "12/15/2026 12:30:00 AM"},
        {"12h noon", twelveHour(), at(2026, 12, 15, 12, 0, 0), "12/15/2026 12:00:00 PM"},
        {"12h one second to midnight", twelveHour(), at(2026, 12, 15, 23, 59, 59), "12/15/2026 11:59:59 PM"},
        {"12h midnight", twelveHour(), at(2026, 12, 15, 0, 0, 0), "12/15/2026"},
        {"C locale", TimeFormats{}, at(2026, 3, 7, 8, 9, 10), "03/07/26 08:09:10"},
        {"hour without leading zero", with("%-m/%-d/%y", "%l:%M:%S %p"), at(2026, 3, 7, 8, 9, 10), "3/7/26 8:09:10 AM"},
        {"designator first", with("%Y-%m-%d", "%p %I:%M:%S"), at(2026, 3, 7, 20, 9, 10), "2026-03-07 PM 08:09:10"},
        {"zone left out", with("%d/%m/%y", "%I:%M:%S %p %Z"), at(2026, 3, 7, 20, 9, 10), "07/03/26 08:09:10 PM"},
        {"zone first left out", with("%d/%m/%y", "%Z %I:%M:%S %p"), at(2026, 3, 7, 20, 9, 10), "07/03/26 08:09:10 PM"},
        {"names", with("%A %d %b %Y", "%T"), at(2026, 12, 15, 13, 2, 3, 2), "Tuesday 15 Dec 2026 13:02:03"},
        {"dots", with("%d.%m.%Y.", "%H.%M.%S"), at(2026, 12, 15, 13, 2, 3), "15.12.2026. 13.02.03"},
        {"alternative digits read plainly", with("%Oy/%Om/%Od", "%OH:%OM:%OS"), at(2026, 12, 15, 13, 2, 3), "26/12/15 13:02:03"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(server::dateTimeText(row.time, row.formats), row.text);
    }
}

TEST(DateTimeText, FormatPieces)
{
    const TimeFormats f = twelveHour();
    const CivilTime t = at(2026, 7, 4, 5, 6, 7, 6);
    struct Row {
        const char* format;
        const char* text;
    };
    // A flag overrides the conversion's own padding: %e pads with a space but %0e gives "04", %m
    // pads with a zero but %_m gives " 7", and a minus drops the padding. A width pads further, so
    // %5d gives "00004". An unknown conversion and a lone percent sign at the end come out as
    // written.
    const Row rows[] = {
        {"%e|%k|%l", " 4| 5| 5"}, {"%_m|%0e|%-H", " 7|04|5"}, {"%D", "07/04/26"},     {"%F", "2026-07-04"},
        {"%R", "05:06"},          {"%C%y", "2026"},           {"%a %B %h", "Sat July Jul"}, {"%^a", "SAT"},
        {"%P", "am"},             {"%%|%n|%t", "%|\n|\t"},    {"%Q", "%Q"},           {"50%", "50%"},
        {"%5d", "00004"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(server::formatCivilTime(row.format, t, f), row.text) << row.format;
}

TEST(DateTimeText, FormatsThatNameEachOtherEndWithoutLooping)
{
    // The short date expands to itself, so an expansion without a limit would recurse until the
    // stack ran out. The call has to return, and with no text.
    TimeFormats f;
    f.shortDate = "%x";
    f.longTime = "%X";
    EXPECT_EQ(server::formatCivilTime("%x", at(2026, 1, 1, 1, 1, 1), f), "");
}

TEST(DateTimeText, TimeSeparatorOfTheLongTime)
{
    struct Row {
        const char* longTime;
        const char* separator;
    };
    // The separator is whatever stands between the hour and the minute, be it several bytes or " h
    // " with its spaces; the space after a leading zone does not count. With nothing between them,
    // or no hour at all, it falls back to a colon.
    const Row rows[] = {
        {"%T", ":"},          {"%r", ":"},           {"%H.%M.%S", "."},         {"%Z %l:%M:%S %p", ":"},
        {"%H\xE9\xBB\x9E%M\xE5\x88\x86%S\xE7\xA7\x92", "\xE9\xBB\x9E"},  // hour mark, minute mark, second mark
        {"%H%M%S", ":"},      {"%S", ":"},           {"%p %I h %M min", " h "},
    };
    for (const Row& row : rows)
        EXPECT_EQ(server::timeSeparator(with("%x", row.longTime)), row.separator) << row.longTime;
}

TEST(DurationText, TakesTheSeparatorGiven)
{
    // 25 h 3 min 4.6 s, or 90184600 ms. The full day drops out of the hours, leaving 01, and the
    // 600 ms are cut, not rounded up to 05. The negative value gives the same digits without a
    // sign.
    const std::int64_t ms = ((25 * 60 + 3) * 60 + 4) * 1000 + 600;
    EXPECT_EQ(server::durationText(ms), "01:03:04");
    EXPECT_EQ(server::durationText(-ms, "."), "01.03.04");
}
