/*
 * Sorts a text by its characters: a leading '[' goes to readBracketed(), a ':' or '%' to
 * readIpv6Text(), digits and dots to the IPv4 parsers, and what remains is a name. The parsers
 * alone decide what is an address. The whyNot functions run after a parser has failed and go over
 * the text again only to word the reason, so a cause they do not recognize still ends in a plain
 * refusal.
 */
#include "net/HostText.h"

#include "base/ShownBytes.h"
#include "net/InetAddrText.h"
#include "net/PortText.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace net {
namespace {

// Counted in the user's own characters, before escaping: the quoted result can be longer.
constexpr std::size_t kLongestQuoted = 40;

HostText refused(std::string why) { return {HostText::Kind::Refused, {}, std::move(why)}; }

// False for an empty text, so an empty one never passes as a number.
bool onlyOf(std::string_view text, std::string_view characters)
{
    return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

// The parts are views into the text and live no longer than its characters. Separators side by
// side leave an empty part: "1..2" gives "1", "" and "2".
std::vector<std::string_view> split(std::string_view text, char at)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(at);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        text.remove_prefix(end + 1);
    }
}

// Digits and dots that are no address in the notation of inet_addr(): why.
std::string whyNotIpv4(std::string_view text)
{
    const std::string prefix = "not an IPv4 address: ";
    const std::vector<std::string_view> parts = split(text, '.');
    // Checked first, because an empty part does not parse and would be called too large below.
    if (std::any_of(parts.begin(), parts.end(), [](std::string_view part) { return part.empty(); }))
        return prefix + "a part missing between dots";
    // Also keeps k at 3 or less in the loop, so that the bit count there stays at 8 or more.
    if (parts.size() > 4)
        return prefix + std::to_string(parts.size()) + " parts, at most 4";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string_view part = parts[k];
        // Must come before the parse: "08" fails there as well, and would be reported as too
        // large.
        if (part.size() > 1 && part.front() == '0' && part.find_first_of("89") != std::string_view::npos)
            return prefix + quotedText(part) + " is octal by its leading 0, and holds an 8 or a 9";
        // The leading parts are a byte each; the last fills the bytes they leave.
        const unsigned bits = k + 1 < parts.size() ? 8 : 32 - 8 * static_cast<unsigned>(k);
        const std::optional<std::uint32_t> alone = parseInetAddr(part);
        // In "1.2.70000" the last part has 16 bits, and 70000 >> 16 is 1, so it is refused. A
        // single part has all 32 bits; the test of bits avoids a shift by the full width, which is
        // undefined.
        if (!alone || (bits < 32 && *alone >> bits != 0))
            return prefix + "the part " + quotedText(part) + " is too large";
    }
    return prefix.substr(0, prefix.size() - 2);
}

// A colon-separated text that is no IPv6 address (no brackets, no zone): why.
std::string whyNotIpv6(std::string_view text)
{
    const std::string prefix = "not an IPv6 address: ";
    // The search for a second "::" starts behind the first and would miss the third colon of
    // "1:::2".
    if (text.find(":::") != std::string_view::npos)
        return prefix + "three colons in a row";
    const std::size_t gap = text.find("::");
    if (gap != std::string_view::npos && text.find("::", gap + 2) != std::string_view::npos)
        return prefix + "'::' more than once";
    // front() and back() need a text that is not empty; the caller has found a ':' in it.
    if (text.front() == ':' && gap != 0)
        return prefix + "a single ':' at its start";
    if (text.back() == ':' && (gap == std::string_view::npos || gap + 2 != text.size()))
        return prefix + "a single ':' at its end";
    std::vector<std::string_view> groups = split(text, ':');
    // The empty groups that "::" and a text beginning or ending with it leave count for nothing.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](std::string_view g) { return g.empty(); }),
                 groups.end());
    std::size_t count = groups.size();
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const std::string_view group = groups[k];
        if (k + 1 == groups.size() && group.find('.') != std::string_view::npos) {
            if (!onlyOf(group, "0123456789.") || !parseDottedQuad(group))
                return prefix + "the IPv4 address at its end, " + quotedText(group) + ", does not read";
            ++count;  // two groups' worth
            continue;
        }
        if (!onlyOf(group, "0123456789abcdefABCDEF"))
            return prefix + quotedText(group) + " is no group of hexadecimal digits";
        if (group.size() > 4)
            return prefix + "the group " + quotedText(group) + " has more than 4 digits";
    }
    if (gap == std::string_view::npos && count != 8)
        return prefix + std::to_string(count) + " groups, 8 without '::'";
    if (count > 7)
        return prefix + std::to_string(count) + " groups beside '::', at most 7";
    return prefix.substr(0, prefix.size() - 2);
}

// An IPv6 text, its zone after "%" included, without brackets.
HostText readIpv6Text(std::string_view text)
{
    std::string_view address = text;
    std::string_view zone;
    const std::size_t percent = text.find('%');
    if (percent != std::string_view::npos) {
        address = text.substr(0, percent);
        zone = text.substr(percent + 1);
    }
    // Without a '%' the text can only have come out of brackets, since readHostText() sends others
    // here for a ':' or a '%'.
    if (address.find(':') == std::string_view::npos)
        return refused(percent != std::string_view::npos ? "a zone ('%') follows only an IPv6 address"
                                                          : "only an IPv6 address goes in brackets");
    if (const std::optional<IpAddress> read = parseIpv6(text))
        return {HostText::Kind::Address, *read, {}};
    // Tells which half is at fault. With no '%' this is the same text and fails again, so the
    // checks below always concern a zone.
    const std::optional<IpAddress> withoutZone = parseIpv6(address);
    if (!withoutZone)
        return refused(whyNotIpv6(address));
    if (zone.empty())
        return refused("no zone after the '%'");
    // parseIpv6() has taken each zone number that fits 32 bits, so digits alone that get here are
    // too large, as in "fe80::1%4294967296". They must not pass for an interface's name.
    if (onlyOf(zone, "0123456789"))
        return refused("the zone number " + quotedText(zone) + " is above 4294967295");
    if (zone.size() > kMaxInterfaceName)
        return refused("no interface has a name of " + std::to_string(zone.size()) + " characters");
    return {HostText::Kind::ZonedByName, *withoutZone, std::string(zone)};
}

// The text must begin with '['. "[::1]:6001" splits into "::1" and ":6001", and the latter earns
// the port's reason.
HostText readBracketed(std::string_view text, const std::string& portReason)
{
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos)
        return refused("a '[' without its ']'");
    const std::string_view inside = text.substr(1, close - 1);
    if (inside.find('[') != std::string_view::npos)
        return refused("a '[' inside the brackets");
    const std::string_view after = text.substr(close + 1);
    if (!after.empty())
        return refused(after.front() == ':' ? portReason : "text after the ']': " + quotedText(after));
    return readIpv6Text(inside);
}

}  // namespace

std::string quotedText(std::string_view text)
{
    if (text.size() <= kLongestQuoted)
        return "'" + base::shownAsEscapes(text) + "'";
    // Cut before escaping, so that the cut cannot fall inside an escape.
    return "'" + base::shownAsEscapes(text.substr(0, kLongestQuoted)) + "...'";
}

HostText readHostText(std::string_view text, std::string_view portField)
{
    if (text.empty())
        return refused("no address given");
    const std::string portReason = "the port goes in the " + std::string(portField) + " field";
    if (text.front() == '[')
        return readBracketed(text, portReason);
    if (text.find('[') != std::string_view::npos)
        return refused("a '[' that does not begin the address");
    if (text.find(']') != std::string_view::npos)
        return refused("a ']' without its '['");
    // "localhost:80" is told where its port goes; "1:" goes on to readIpv6Text() and is refused
    // for the single colon at its end.
    if (text.find_first_of(":%") != std::string_view::npos) {
        // An IPv6 address has at least two colons: one is a name or address with a port.
        if (std::count(text.begin(), text.end(), ':') == 1 && text.back() != ':' && text.find('%') == std::string_view::npos)
            return refused(portReason);
        return readIpv6Text(text);
    }
    if (onlyOf(text, "0123456789.")) {
        // Four decimal parts as the clients always read them (a leading 0 is no octal mark
        // there); else the shorter forms that the system's resolver reads too ("127.1").
        if (const std::optional<std::uint32_t> address = parseDottedQuad(text))
            return {HostText::Kind::Address, IpAddress::ipv4(*address), {}};
        // Here a leading 0 does mean octal: "010.1" is 8.0.0.1.
        if (const std::optional<std::uint32_t> address = parseInetAddr(text))
            return {HostText::Kind::Address, IpAddress::ipv4(*address), {}};
        return refused(whyNotIpv4(text));
    }
    // Limits names only, as texts of the address forms have all returned above.
    if (text.size() > kMaxHostName)
        return refused("a name of " + std::to_string(text.size()) + " characters, at most " +
                       std::to_string(kMaxHostName));
    // An interface taking C strings would end the name there and look up a shorter one.
    if (text.find('\0') != std::string_view::npos)
        return refused("a zero byte in the name");
    return {HostText::Kind::Name, {}, std::string(text)};
}

}  // namespace net
