#pragma once
// Address texts of both families, read and written in this one place.
//
// IPv4 address texts in the notation of the sockets interface's inet_addr(): one to four
// parts separated by dots, each decimal, octal with a leading 0, or hexadecimal with a
// leading 0x; with fewer than four parts the last one fills the remaining bytes
// ("127.1" is 127.0.0.1, "0x7f000001" too). Parsing stops at the first white space.
// Written here rather than called, because the system's inet_addr() cannot tell the address
// 255.255.255.255 from a failure, and the rule must stay the same on every system.
#include "net/Endpoint.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The address in host byte order, or nothing when the text is not an address in this notation.
std::optional<std::uint32_t> parseInetAddr(std::string_view text);

// "a.b.c.d" from a host-order address.
void formatIpv4(std::uint32_t address, char (&out)[16]);

// IPv6 address texts as RFC 4291 writes them and inet_pton() reads them: eight groups of one to
// four hexadecimal digits separated by colons, one "::" standing for a run of zero groups, the last
// 32 bits optionally as a dotted-decimal IPv4 address ("::ffff:192.0.2.1"). Around that, a zone by
// number after "%" ("fe80::1%12"), and brackets around the whole ("[::1]", "[fe80::1%12]"). A zone
// by interface name ("fe80::1%eth0") is not read here: only the system knows its interfaces (see
// net/HostText.h, which tells such a text apart).
std::optional<IpAddress> parseIpv6(std::string_view text);

// The text inside brackets around an IPv6 address ("[fe80::1%eth0]"), which is what the system's
// resolver reads; any other text as it is.
std::string_view withoutBrackets(std::string_view text);

// The address as it is shown: IPv4 as "a.b.c.d"; IPv6 in the compressed form of RFC 5952 (lower
// case, no leading zeros, the longest run of two or more zero groups, the first of equal ones, as
// "::", an IPv4-mapped address as "::ffff:a.b.c.d"), then "%" and its zone: the interface's name
// where one is given, else its number.
struct AddressText {
    // The longest IPv6 text, "%", a zone name as long as an interface's or a 32-bit number.
    char chars[64];
    std::uint8_t size = 0;
    std::string_view view() const { return {chars, size}; }
    std::string str() const { return std::string(view()); }
};
AddressText formatAddress(const IpAddress& address, std::string_view zoneName = {});

// An address text followed by ":" and a port text, "127.0.0.1:5000"; an IPv6 address in
// brackets, "[::1]:5000", so that the port cannot be read as a part of it.
std::string addressWithPort(std::string_view address, std::string_view port);

}  // namespace net
