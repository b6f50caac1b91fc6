#include "server/LocalDateTime.h"

#include <langinfo.h>
#include <locale.h>

namespace server {

TimeFormats timeFormatsOfLocale(const char* localeName)
{
    TimeFormats formats;
    // A locale object of our own: the process's global locale is neither read nor changed.
    const locale_t locale = ::newlocale(LC_TIME_MASK, localeName, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return formats;
    auto item = [locale](nl_item which) { return std::string(::nl_langinfo_l(which, locale)); };
    formats.shortDate = item(D_FMT);
    // T_FMT already holds the AM/PM designator (often as %r) where the locale keeps a 12-hour clock.
    formats.longTime = item(T_FMT);
    formats.twelveHourTime = item(T_FMT_AMPM);
    formats.am = item(AM_STR);
    formats.pm = item(PM_STR);
    const nl_item days[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    const nl_item shortDays[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    for (std::size_t i = 0; i < 7; ++i) {
        formats.weekdayNames[i] = item(days[i]);
        formats.weekdayAbbreviations[i] = item(shortDays[i]);
    }
    const nl_item months[] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6, MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    const nl_item shortMonths[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                   ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    for (std::size_t i = 0; i < 12; ++i) {
        formats.monthNames[i] = item(months[i]);
        formats.monthAbbreviations[i] = item(shortMonths[i]);
    }
    ::freelocale(locale);
    return formats;
}

}  // namespace server
