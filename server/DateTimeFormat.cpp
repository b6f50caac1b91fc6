/*
 * Applies strftime formats to a broken-down time without asking the system for locale or clock.
 * forEachPiece cuts a format into literal runs and single conversions and follows composites into
 * the formats they stand for. formatCivilTime renders these pieces and joins them, while
 * timeSeparator watches the same pieces for the text between hour and minute, so a long time of
 * "%T" or "%r" works for both.
 */
#include "server/DateTimeFormat.h"

#include "base/Ascii.h"

#include <cstdio>
#include <functional>
#include <optional>

namespace server {
namespace {

// One piece of a format: literal text, or one conversion with its glibc flag and width.
struct Piece {
    // Points into the format being cut, so a Piece is good only while that string lives.
    std::string_view literal;
    char conversion = 0;  // 0: literal
    char flag = 0;        // '-', '_', '0', '^', '#' or 0
    int width = -1;       // -1: the conversion's own
};

// A conversion that stands for a whole format of its own; nullopt for a plain one.
std::optional<std::string_view> compositeOf(char conversion, const TimeFormats& formats)
{
    switch (conversion) {
    case 'D': return "%m/%d/%y";
    case 'F': return "%Y-%m-%d";
    case 'R': return "%H:%M";
    case 'T': return "%H:%M:%S";
    case 'c': return "%a %b %e %H:%M:%S %Y";
    // A locale without a 12-hour clock may publish an empty format here; %r would then vanish from
    // the text.
    case 'r': return formats.twelveHourTime.empty() ? std::string_view("%I:%M:%S %p") : formats.twelveHourTime;
    case 'x': return formats.shortDate;
    case 'X': return formats.longTime;
    default: return std::nullopt;
    }
}

// Calls `piece` for each literal run and plain conversion, composites spelled out. A locale
// whose formats name each other in a loop is cut off rather than followed for ever.
void forEachPiece(std::string_view format, const TimeFormats& formats, const std::function<void(const Piece&)>& piece,
                  int depth = 0)
{
    // The caller's format is depth 0, so a longTime of "%X" is walked five times and then ends,
    // having produced nothing.
    if (depth > 4)
        return;
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t percent = format.find('%', i);
        if (percent != i) {
            const std::size_t end = percent == std::string_view::npos ? format.size() : percent;
            piece(Piece{format.substr(i, end - i)});
            i = end;
            continue;
        }
        std::size_t j = i + 1;
        Piece p;
        if (j < format.size() && std::string_view("-_0^#").find(format[j]) != std::string_view::npos)
            p.flag = format[j++];
        // A leading 0 has already been taken as the flag, so "%05d" has flag '0' and width 5, and
        // day 7 shows as "00007".
        if (j < format.size() && format[j] >= '1' && format[j] <= '9') {
            p.width = 0;
            // Testing the width before each digit keeps it at 99 * 10 + 9 = 999 or less, so a long
            // row of digits can neither overflow it nor ask for endless padding.
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && p.width < 100)
                p.width = p.width * 10 + (format[j++] - '0');
        }
        if (j < format.size() && (format[j] == 'E' || format[j] == 'O'))
            ++j;  // alternative era and digits: the plain form serves
        // The format ends inside a conversion, as in "%-": the remainder is passed on as literal
        // text.
        if (j >= format.size()) {
            piece(Piece{format.substr(i)});
            return;
        }
        p.conversion = format[j];
        // A flag or width written on the composite itself is dropped; the conversions inside it
        // bring their own.
        if (auto composite = compositeOf(p.conversion, formats))
            forEachPiece(*composite, formats, piece, depth + 1);
        else
            piece(p);
        i = j + 1;
    }
}

// The flag overrules the caller's choice: '-' drops the padding, '_' and '0' replace the pad
// character. With width 2 and pad '0', 7 gives "07", but "7" under '-'.
std::string number(long value, int width, char pad, char flag)
{
    if (flag == '-')
        width = 0;
    else if (flag == '_')
        pad = ' ';
    else if (flag == '0')
        pad = '0';
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out = value < 0 ? "-" : "";
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<std::size_t>(width) - digits.size(), pad);
    return out + digits;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = base::asciiUpper(c);
    return text;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = base::asciiLower(c);
    return text;
}

// An index out of range gives a shared empty string, so a bad weekday or month shows as nothing
// instead of reading past the array. That string is static because a reference to it is returned.
template <std::size_t N>
const std::string& pick(const std::array<std::string, N>& names, int index)
{
    static const std::string none;
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[static_cast<std::size_t>(index)] : none;
}

std::string render(const Piece& p, const CivilTime& t, const TimeFormats& f)
{
    const int w = p.width;
    // A width written in the format replaces the conversion's own, which is the second argument in
    // the cases below.
    auto num = [&](long value, int width, char pad) { return number(value, w >= 0 ? w : width, pad, p.flag); };
    // Hours 0 and 12 both show as 12, and 13 as 1.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    std::string text;
    switch (p.conversion) {
    case 'd': return num(t.day, 2, '0');
    case 'e': return num(t.day, 2, ' ');
    case 'm': return num(t.month, 2, '0');
    // The remainder of a negative year is negative, so it is lifted into 0..99: year -1 gives -1,
    // then 99.
    case 'y': return num(((t.year % 100) + 100) % 100, 2, '0');
    case 'Y': return num(t.year, 1, '0');
    case 'C': return num(t.year / 100, 2, '0');
    case 'H': return num(t.hour, 2, '0');
    case 'k': return num(t.hour, 2, ' ');
    case 'I': return num(hour12, 2, '0');
    case 'l': return num(hour12, 2, ' ');
    case 'M': return num(t.minute, 2, '0');
    case 'S': return num(t.second, 2, '0');
    // yearDay counts from 0, the conversion from 1: January 1st shows as "001".
    case 'j': return num(t.yearDay + 1, 3, '0');
    // %u runs from Monday = 1 to Sunday = 7, whereas %w keeps Sunday as 0.
    case 'u': return num(t.weekday == 0 ? 7 : t.weekday, 1, '0');
    case 'w': return num(t.weekday, 1, '0');
    case 'a': text = pick(f.weekdayAbbreviations, t.weekday); break;
    case 'A': text = pick(f.weekdayNames, t.weekday); break;
    case 'b':
    case 'h': text = pick(f.monthAbbreviations, t.month - 1); break;
    case 'B': text = pick(f.monthNames, t.month - 1); break;
    case 'p': text = t.hour < 12 ? f.am : f.pm; break;
    case 'P': return lower(t.hour < 12 ? f.am : f.pm);
    case 'Z':
    case 'z': return {};
    case 'n': return "\n";
    case 't': return "\t";
    case '%': return "%";
    default:
        // Not a conversion this text needs: shown as written, so nothing is lost silently.
        return std::string("%") + p.conversion;
    }
    // Names and %p get here, numbers have returned above. Of the flags only '^' acts on them, and
    // a width has no effect.
    return p.flag == '^' ? upper(std::move(text)) : text;
}

std::string_view trimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

std::string formatCivilTime(std::string_view format, const CivilTime& time, const TimeFormats& formats)
{
    std::string out;
    forEachPiece(format, formats, [&](const Piece& p) {
        if (p.conversion == 0)
            out += p.literal;
        else
            out += render(p, time, formats);
    });
    return out;
}

std::string dateTimeText(const CivilTime& time, const TimeFormats& formats)
{
    // trimBlanks returns a view into the temporary string, which lives to the end of this
    // statement; the text must be copied out of it here, not in a later one.
    std::string text(trimBlanks(formatCivilTime(formats.shortDate, time, formats)));
    if (time.hour == 0 && time.minute == 0 && time.second == 0)
        return text;
    text += ' ';
    text += trimBlanks(formatCivilTime(formats.longTime, time, formats));
    return text;
}

// Waits for an hour conversion, gathers literals after it and accepts them only if the next
// conversion is the minute: "%H.%M.%S" gives ".". If another conversion comes first, or nothing
// stands between the two, the result is ":".
std::string timeSeparator(const TimeFormats& formats)
{
    // The literal text right after the first hour, when a minute follows it.
    enum { BeforeHour, AfterHour, Done } state = BeforeHour;
    std::string between;
    std::string found;
    forEachPiece(formats.longTime, formats, [&](const Piece& p) {
        // forEachPiece cannot be stopped early, so the remaining pieces are ignored.
        if (state == Done)
            return;
        const bool hour = p.conversion == 'H' || p.conversion == 'I' || p.conversion == 'k' || p.conversion == 'l';
        if (state == BeforeHour) {
            if (hour)
                state = AfterHour;
            return;
        }
        if (p.conversion == 0) {
            between += p.literal;
            return;
        }
        if (p.conversion == 'M')
            found = between;
        state = Done;
    });
    return found.empty() ? ":" : found;
}

}  // namespace server
