/*
 * Fills the formats from the Windows locale settings, with pictures translated by
 * strftimeOfPicture. The built-in defaults stand first and a setting replaces its field only when
 * it has a value, so a missing one leaves something usable.
 */
#include "server/LocalDateTime.h"

#include "server/DatePicture.h"
#include "text/AnsiCodePage.h"

#include <windows.h>

#include <string>

namespace server {

namespace {

// One item of the locale's settings, in the program's code page; nothing when it has none.
std::string item(const std::wstring& locale, LCTYPE which)
{
    wchar_t buffer[256] = {};
    const int length = ::GetLocaleInfoEx(locale.empty() ? LOCALE_NAME_USER_DEFAULT : locale.c_str(), which, buffer, 256);
    // The length includes the terminating null: 0 means failure and 1 an empty value.
    if (length <= 1)
        return {};
    std::u16string characters(buffer, buffer + length - 1);
    return text::bytesOf(characters);
}

}  // namespace

TimeFormats timeFormatsOfLocale(const char* localeName)
{
    TimeFormats formats;
    std::wstring locale;
    // Makes a Windows name of a POSIX one: "de_DE.UTF-8" becomes "de-DE". The pointer must not be
    // null.
    for (const char* c = localeName; *c != '\0' && *c != '.'; ++c)
        locale += *c == '_' ? L'-' : static_cast<wchar_t>(*c);
    // An empty name skips this check, because item() takes it as the user's own locale.
    if (!locale.empty() && ::IsValidLocaleName(locale.c_str()) == 0)
        return formats;
    const auto set = [&](std::string& field, LCTYPE which) {
        if (std::string value = item(locale, which); !value.empty())
            field = std::move(value);
    };
    std::string picture;
    set(picture, LOCALE_SSHORTDATE);
    if (!picture.empty())
        formats.shortDate = strftimeOfPicture(picture);
    // set() leaves its target alone when there is no value; without this, the date picture would
    // then be used as the time format.
    picture.clear();
    set(picture, LOCALE_STIMEFORMAT);
    // The one time picture serves %r as well, whether it has a 12-hour or a 24-hour clock.
    if (!picture.empty())
        formats.longTime = formats.twelveHourTime = strftimeOfPicture(picture);
    set(formats.am, LOCALE_S1159);
    set(formats.pm, LOCALE_S2359);
    // Windows counts the days from Monday, the formats from Sunday.
    for (int i = 0; i < 7; ++i) {
        set(formats.weekdayNames[static_cast<std::size_t>((i + 1) % 7)], LOCALE_SDAYNAME1 + static_cast<LCTYPE>(i));
        set(formats.weekdayAbbreviations[static_cast<std::size_t>((i + 1) % 7)],
            LOCALE_SABBREVDAYNAME1 + static_cast<LCTYPE>(i));
    }
    for (int i = 0; i < 12; ++i) {
        set(formats.monthNames[static_cast<std::size_t>(i)], LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(i));
        set(formats.monthAbbreviations[static_cast<std::size_t>(i)], LOCALE_SABBREVMONTHNAME1 + static_cast<LCTYPE>(i));
    }
    return formats;
}

}  // namespace server
