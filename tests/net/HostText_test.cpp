// How an address field's text reads before anything is asked of the system: the addresses it
// is, the names still looked up, and the texts refused, each with the reason the user sees.
#include "net/HostText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = net::HostText::Kind;

// Checks how one address text is classified: as an address, an address whose zone is an interface
// name, a name for the resolver, or a refusal with its reason. The rows feed a single
// parameterised test, which compares the kind and the accompanying text, and the address where the
// kind has one. Expected IPv6 addresses are assembled from their eight groups, so they do not
// depend on the parser under test. No lookup is passed in, so an interface name or a host name
// comes back as text, known or not.
net::IpAddress v6(std::initializer_list<std::uint16_t> groups, std::uint32_t zone = 0)
{
    // Starts as all zeros and has room for eight groups of two bytes; a longer list would write
    // past its end.
    net::IpAddress::Ipv6Bytes bytes{};
    std::size_t at = 0;
    for (const std::uint16_t group : groups) {
        // The high byte goes first, in network order: 0xfe80 is stored as 0xfe, then 0x80.
        bytes[at++] = static_cast<std::uint8_t>(group >> 8);
        bytes[at++] = static_cast<std::uint8_t>(group & 0xFF);
    }
    return net::IpAddress::ipv6(bytes, zone);
}

// The meaning of said depends on the kind, and for a plain address it is empty. Rows are filled by
// position.
struct Case {
    std::string text;
    Kind kind;
    net::IpAddress address;  // Address, ZonedByName
    std::string said;        // ZonedByName: the interface; Name: what is looked up; Refused: why
};

// Cuts the text after 60 characters, because some rows hold 300 and would swamp the report of a
// failure.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text.substr(0, 60) << '"'; }

class HostTextTest : public testing::TestWithParam<Case> {};

TEST_P(HostTextTest, Reads)
{
    const Case& c = GetParam();
    // The second argument is the name of the port field, which the refusal of an address with a
    // port quotes.
    const net::HostText got = net::readHostText(c.text, "Port");
    // Compared as integers, so that a mismatch prints as two numbers; a scoped enumeration has no
    // output operator of its own.
    EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.kind));
    EXPECT_EQ(got.text, c.said);
    // For a name or a refusal the address is not compared, so kNone in those rows states no
    // expectation.
    if (c.kind == Kind::Address || c.kind == Kind::ZonedByName) {
        EXPECT_EQ(got.address, c.address);
    }
}

const net::IpAddress kNone;
const net::IpAddress kLoopback6 = v6({0, 0, 0, 0, 0, 0, 0, 1});
const net::IpAddress kLinkLocal = v6({0xfe80, 0, 0, 0, 0, 0, 0, 1});

INSTANTIATE_TEST_SUITE_P(
    Addresses, HostTextTest,
    testing::Values(
        Case{"127.0.0.1", Kind::Address, net::IpAddress::ipv4(0x7F000001), ""},
        // Four parts are decimal, a leading 0 too, as the clients always read them.
        Case{"010.0.0.1", Kind::Address, net::IpAddress::ipv4(0x0A000001), ""},
        // Shorter forms of digits and dots as the system's resolver reads them.
        Case{"127.1", Kind::Address, net::IpAddress::ipv4(0x7F000001), ""},
        Case{"2130706433", Kind::Address, net::IpAddress::ipv4(0x7F000001), ""},
        Case{"::1", Kind::Address, kLoopback6, ""}, Case{"[::1]", Kind::Address, kLoopback6, ""},
        Case{"fe80::1%12", Kind::Address, v6({0xfe80, 0, 0, 0, 0, 0, 0, 1}, 12), ""},
        Case{"[fe80::1%12]", Kind::Address, v6({0xfe80, 0, 0, 0, 0, 0, 0, 1}, 12), ""},
        Case{"::ffff:192.0.2.1", Kind::Address, v6({0, 0, 0, 0, 0, 0xffff, 0xc000, 0x0201}), ""},
        // A zone by name is the system's to know.
        Case{"fe80::1%eth0", Kind::ZonedByName, kLinkLocal, "eth0"},
        Case{"[fe80::1%eth0]", Kind::ZonedByName, kLinkLocal, "eth0"},
        Case{"fe80::1%nosuch", Kind::ZonedByName, kLinkLocal, "nosuch"},
        Case{"fe80::1%" + std::string(15, 'w'), Kind::ZonedByName, kLinkLocal, std::string(15, 'w')}));

INSTANTIATE_TEST_SUITE_P(
    NamesStillLookedUp, HostTextTest,
    testing::Values(Case{"localhost", Kind::Name, kNone, "localhost"},
                    Case{"board-7.example", Kind::Name, kNone, "board-7.example"},
                    // Letters among the digits: the resolver's to read, as it always was.
                    Case{"0x7f.1", Kind::Name, kNone, "0x7f.1"}, Case{"1.2.3.4x", Kind::Name, kNone, "1.2.3.4x"},
                    Case{std::string(252, 'h') + ".org", Kind::Name, kNone, std::string(252, 'h') + ".org"}));

INSTANTIATE_TEST_SUITE_P(
    Refused, HostTextTest,
    testing::Values(
        Case{"", Kind::Refused, kNone, "no address given"},
        // The port has a field of its own.
        Case{"[::1]:6001", Kind::Refused, kNone, "the port goes in the Port field"},
        Case{"[fe80::1%eth0]:6001", Kind::Refused, kNone, "the port goes in the Port field"},
        Case{"127.0.0.1:6001", Kind::Refused, kNone, "the port goes in the Port field"},
        Case{"localhost:6001", Kind::Refused, kNone, "the port goes in the Port field"},
        // Brackets.
        Case{"[::1", Kind::Refused, kNone, "a '[' without its ']'"},
        Case{"::1]", Kind::Refused, kNone, "a ']' without its '['"},
        Case{"[[::1]]", Kind::Refused, kNone, "a '[' inside the brackets"},
        Case{"[::1]x", Kind::Refused, kNone, "text after the ']': 'x'"},
        Case{"a[b", Kind::Refused, kNone, "a '[' that does not begin the address"},
        Case{"[localhost]", Kind::Refused, kNone, "only an IPv6 address goes in brackets"},
        // Zones.
        Case{"fe80::1%", Kind::Refused, kNone, "no zone after the '%'"},
        Case{"fe80::1%" + std::string(300, 'z'), Kind::Refused, kNone, "no interface has a name of 300 characters"},
        Case{"fe80::1%" + std::string(16, 'z'), Kind::Refused, kNone, "no interface has a name of 16 characters"},
        Case{"fe80::1%4294967296", Kind::Refused, kNone, "the zone number '4294967296' is above 4294967295"},
        Case{"board%1", Kind::Refused, kNone, "a zone ('%') follows only an IPv6 address"},
        Case{"1::2::3%eth0", Kind::Refused, kNone, "not an IPv6 address: '::' more than once"},
        // Colons that make no IPv6 address.
        Case{"1::2::3", Kind::Refused, kNone, "not an IPv6 address: '::' more than once"},
        Case{":::1", Kind::Refused, kNone, "not an IPv6 address: three colons in a row"},
        Case{":1:2:3:4:5:6:7", Kind::Refused, kNone, "not an IPv6 address: a single ':' at its start"},
        Case{"1:2:3:4:5:6:7:", Kind::Refused, kNone, "not an IPv6 address: a single ':' at its end"},
        Case{"1::2:", Kind::Refused, kNone, "not an IPv6 address: a single ':' at its end"},
        Case{"1:2:3", Kind::Refused, kNone, "not an IPv6 address: 3 groups, 8 without '::'"},
        Case{"1:2:3:4:5:6:7:8:9", Kind::Refused, kNone, "not an IPv6 address: 9 groups, 8 without '::'"},
        Case{"1:2:3:4:5:6:7:1.2.3.4", Kind::Refused, kNone, "not an IPv6 address: 9 groups, 8 without '::'"},
        Case{"1::2:3:4:5:6:7:8", Kind::Refused, kNone, "not an IPv6 address: 8 groups beside '::', at most 7"},
        Case{"12345::1", Kind::Refused, kNone, "not an IPv6 address: the group '12345' has more than 4 digits"},
        Case{"::g", Kind::Refused, kNone, "not an IPv6 address: 'g' is no group of hexadecimal digits"},
        // A text of the user's is quoted whole up to 40 characters, cut after them.
        Case{"::" + std::string(40, 'q'), Kind::Refused, kNone,
             "not an IPv6 address: '" + std::string(40, 'q') + "' is no group of hexadecimal digits"},
        Case{"::" + std::string(50, 'q'), Kind::Refused, kNone,
             "not an IPv6 address: '" + std::string(40, 'q') + "...' is no group of hexadecimal digits"},
        Case{"::1.2.3.256", Kind::Refused, kNone,
             "not an IPv6 address: the IPv4 address at its end, '1.2.3.256', does not read"},
        // Digits and dots that make no IPv4 address.
        Case{"1.2.3.4.5", Kind::Refused, kNone, "not an IPv4 address: 5 parts, at most 4"},
        Case{"1.2.3.256", Kind::Refused, kNone, "not an IPv4 address: the part '256' is too large"},
        Case{"256.1", Kind::Refused, kNone, "not an IPv4 address: the part '256' is too large"},
        Case{"1.2.65536", Kind::Refused, kNone, "not an IPv4 address: the part '65536' is too large"},
        Case{"1.2.65535", Kind::Address, net::IpAddress::ipv4(0x0102FFFF), ""},
        Case{"4294967296", Kind::Refused, kNone, "not an IPv4 address: the part '4294967296' is too large"},
        Case{"1..2", Kind::Refused, kNone, "not an IPv4 address: a part missing between dots"},
        Case{"1.2.3.", Kind::Refused, kNone, "not an IPv4 address: a part missing between dots"},
        Case{"08.1", Kind::Refused, kNone, "not an IPv4 address: '08' is octal by its leading 0, and holds an 8 or a 9"},
        // Names the resolver could not take.
        Case{std::string(253, 'h') + ".org", Kind::Refused, kNone, "a name of 257 characters, at most 256"},
        Case{std::string("bo\0rd", 5), Kind::Refused, kNone, "a zero byte in the name"}));

// The other rows all pass "Port", so a reason with that word fixed in it would satisfy them; a
// different label shows that the argument is used.
TEST(HostText, NamesThePortFieldItIsGiven)
{
    EXPECT_EQ(net::readHostText("[::1]:6001", "Remote Port").text, "the port goes in the Remote Port field");
}

}  // namespace
