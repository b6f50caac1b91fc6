// The formats read from installed locales (Windows: regional settings): a 24-hour one, a 12-hour
// one and the default give the texts their users know. scripts/deps.sh generates the two named
// Linux locales.
#include "server/LocalDateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <locale.h>

namespace {

bool installed(const char* name)
{
#ifdef _WIN32
    (void)name;
    return true;
#else
    const locale_t l = ::newlocale(LC_TIME_MASK, name, static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr))
        return false;
    ::freelocale(l);
    return true;
#endif
}

server::CivilTime afternoon()
{
    return {.year = 2026, .month = 12, .day = 15, .hour = 13, .minute = 2, .second = 3, .weekday = 2};
}

}  // namespace

TEST(LocalDateTime, InstalledLocales)
{
    struct Row {
        const char* locale;
        const char* text;
        const char* separator;
    };
#ifdef _WIN32
    const Row rows[] = {
        {"de-DE", "15.12.2026 13:02:03", ":"},
        {"en-US", "12/15/2026 1:02:03 PM", ":"},
        {"xx_NOWHERE.UTF-8", "12/15/26 13:02:03", ":"},  // not known: the defaults
    };
#else
    const Row rows[] = {
        {"C", "12/15/26 13:02:03", ":"},
        {"de_DE.UTF-8", "15.12.2026 13:02:03", ":"},
        {"en_US.UTF-8", "12/15/2026 01:02:03 PM", ":"},
        {"xx_NOWHERE.UTF-8", "12/15/26 13:02:03", ":"},  // not installed: the C locale's
    };
#endif
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        if (std::string(row.locale) != "xx_NOWHERE.UTF-8" && !installed(row.locale)) {
            ADD_FAILURE() << row.locale << " is not installed; run scripts/deps.sh";
            continue;
        }
        const server::TimeFormats formats = server::timeFormatsOfLocale(row.locale);
        EXPECT_EQ(server::dateTimeText(afternoon(), formats), row.text);
        EXPECT_EQ(server::timeSeparator(formats), row.separator);
    }
}

TEST(LocalDateTime, BreaksTheClockDownInTheLocalZone)
{
#ifdef _WIN32
    ::_putenv_s("TZ", "UTC0");
    ::_tzset();
#else
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
#endif
    // 2026-12-15 13:02:03.900 UTC, a Tuesday, day 348 of the year.
    const auto moment = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797339723900LL));
    const server::CivilTime t = server::localCivilTime(moment);
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 2);
    EXPECT_EQ(t.second, 3);  // cut, not rounded
    EXPECT_EQ(t.weekday, 2);
    EXPECT_EQ(t.yearDay, 348);
}
