#include "net/InetAddrText.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <tuple>

namespace {

// An empty `address` means the text must be refused, which keeps a refusal distinct from the valid
// address 0.
struct AddrCase {
    std::string text;
    std::optional<std::uint32_t> address;
};

void PrintTo(const AddrCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class InetAddrTextTest : public testing::TestWithParam<AddrCase> {};

TEST_P(InetAddrTextTest, Table)
{
    EXPECT_EQ(net::parseInetAddr(GetParam().text), GetParam().address) << "text '" << GetParam().text << "'";
}

const std::optional<std::uint32_t> kNotAddress;

// Leading parts take one byte each and the last fills what is left. "1.65535" puts 1 in the top
// byte and 65535 in the lower 24 bits, giving 0x0100FFFF. In "1.2.65536" the last part has 16
// bits, whose largest value is 65535, so it is refused. A leading 0 means octal: "010" is 8, and
// "08" fails because 8 is no octal digit.
INSTANTIATE_TEST_SUITE_P(
    Forms, InetAddrTextTest,
    testing::Values(
        AddrCase{"127.0.0.1", 0x7F000001}, AddrCase{"192.168.0.3", 0xC0A80003}, AddrCase{"0.0.0.0", 0},
        AddrCase{"255.255.255.255", 0xFFFFFFFF},
        // Fewer parts: the last fills the rest.
        AddrCase{"127.1", 0x7F000001}, AddrCase{"127.0.1", 0x7F000001}, AddrCase{"2130706433", 0x7F000001},
        AddrCase{"1.65535", 0x0100FFFF}, AddrCase{"1.2.65535", 0x0102FFFF}, AddrCase{"1.16777215", 0x01FFFFFF},
        AddrCase{"4294967295", 0xFFFFFFFF}, AddrCase{"0", 0},
        // Octal and hexadecimal parts.
        AddrCase{"0x7f.1", 0x7F000001}, AddrCase{"0X7F.0.0.01", 0x7F000001}, AddrCase{"0177.0.0.1", 0x7F000001},
        AddrCase{"0x7f000001", 0x7F000001}, AddrCase{"010.010.010.010", 0x08080808}, AddrCase{"00", 0},
        // Parsing ends at white space, whatever follows it.
        AddrCase{"1.2.3.4 ", 0x01020304}, AddrCase{"1.2.3.4\tjunk", 0x01020304}, AddrCase{"1.2.3.4\n", 0x01020304},
        // Not addresses: looked up as names instead.
        AddrCase{"", kNotAddress}, AddrCase{" 1.2.3.4", kNotAddress}, AddrCase{"1.2.3.256", kNotAddress},
        AddrCase{"256.1", kNotAddress}, AddrCase{"1.2.65536", kNotAddress}, AddrCase{"4294967296", kNotAddress},
        AddrCase{"1.2.3.4.5", kNotAddress}, AddrCase{"1..2", kNotAddress}, AddrCase{"1.2.3.", kNotAddress},
        AddrCase{".1.2.3", kNotAddress}, AddrCase{"08", kNotAddress}, AddrCase{"0x", kNotAddress},
        AddrCase{"0xg", kNotAddress}, AddrCase{"1.2.3.4x", kNotAddress}, AddrCase{"localhost", kNotAddress},
        AddrCase{"-1", kNotAddress}, AddrCase{"+1", kNotAddress}, AddrCase{"0x100000000", kNotAddress},
        AddrCase{"99999999999999999999999", kNotAddress}, AddrCase{"1.2.3.0x", kNotAddress}));

#ifndef _WIN32
// The system's inet_aton() reads the same notation, so it serves as an independent judge for
// texts nobody would think of writing down (Windows has none that tells 255.255.255.255 apart).
std::optional<std::uint32_t> systemReading(const std::string& text)
{
    in_addr a{};
    if (::inet_aton(text.c_str(), &a) == 0)
        return std::nullopt;
    return ntohl(a.s_addr);
}

TEST(InetAddrText, AgreesWithTheSystemOnRandomTexts)
{
    // Mixes digits and dots with near misses: g lies just outside the hexadecimal digits, blanks
    // end the parsing and signs are refused. There is no NUL, at which c_str() would cut the text
    // short for the system alone.
    static const std::string kAlphabet = "0123456789.xXaAfFgG \t-+";
    std::mt19937 random(20240611);
    // Includes the empty text and leaves room for the 15 characters of a full dotted address.
    std::uniform_int_distribution<std::size_t> length(0, 16);
    // The upper bound is inclusive, hence the -1.
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    int addresses = 0;
    for (int n = 0; n < 200000; ++n) {
        std::string text(length(random), ' ');
        for (char& c : text)
            c = kAlphabet[pick(random)];
        const auto expected = systemReading(text);
        addresses += expected.has_value();
        ASSERT_EQ(net::parseInetAddr(text), expected) << "text '" << text << "'";
    }
    // The random texts must reach the accepting paths too, or the comparison proves little.
    EXPECT_GT(addresses, 1000);
}

TEST(InetAddrText, AgreesWithTheSystemOnPartsOfEveryNotation)
{
    std::mt19937 random(7);
    // Up to five parts, one more than an address may have, so that refusal is exercised too.
    std::uniform_int_distribution<int> parts(1, 5);
    std::uniform_int_distribution<int> notation(0, 2);
    // Reaches 33 bits, so about half of these values overflow an address.
    std::uniform_int_distribution<std::uint64_t> value(0, 0x1FFFFFFFFu);
    // Runs past 255 to try parts that do not fit one byte.
    std::uniform_int_distribution<int> small(0, 300);
    char buffer[32];
    for (int n = 0; n < 100000; ++n) {
        std::string text;
        const int count = parts(random);
        for (int k = 0; k < count; ++k) {
            // Wide values go into the last part alone, and only on even rounds, since that is the
            // part that may fill several bytes.
            const std::uint64_t v = k + 1 < count || n % 2 ? static_cast<std::uint64_t>(small(random)) : value(random);
            const char* format = notation(random) == 0 ? "%llu" : notation(random) == 1 ? "0%llo" : "0x%llx";
            std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long long>(v));
            text += (k ? "." : "") + std::string(buffer);
        }
        ASSERT_EQ(net::parseInetAddr(text), systemReading(text)) << "text '" << text << "'";
    }
}
#endif

TEST(FormatIpv4, DottedDecimalWithoutLeadingZeros)
{
    const std::pair<std::uint32_t, std::string> cases[] = {
        {0x7F000001u, "127.0.0.1"}, {0u, "0.0.0.0"}, {0xFFFFFFFFu, "255.255.255.255"}, {0x0A00FF09u, "10.0.255.9"}};
    for (const auto& [address, text] : cases) {
        char out[16];
        net::formatIpv4(address, out);
        EXPECT_EQ(std::string(out), text);
    }
}

}  // namespace

// IPv6 texts: read with their zones and brackets, and written back in RFC 5952's form.
namespace {

struct Ipv6Case {
    std::string text;
    std::optional<std::string> shown;  // nothing: not an IPv6 address text
    std::uint32_t zone = 0;
};

void PrintTo(const Ipv6Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Ipv6TextTest : public testing::TestWithParam<Ipv6Case> {};

TEST_P(Ipv6TextTest, ReadAndWrittenBack)
{
    const Ipv6Case& c = GetParam();
    const std::optional<net::IpAddress> address = net::parseIpv6(c.text);
    ASSERT_EQ(address.has_value(), c.shown.has_value());
    if (!address)
        return;
    EXPECT_EQ(address->family(), net::AddressFamily::Ipv6);
    EXPECT_EQ(address->zone(), c.zone);
    EXPECT_EQ(std::string(net::formatAddress(*address).view()), *c.shown);
    // What is written reads back as the same address.
    EXPECT_EQ(net::parseIpv6(*c.shown), address);
}

const std::optional<std::string> kNotIpv6;

INSTANTIATE_TEST_SUITE_P(
    Forms, Ipv6TextTest,
    testing::Values(
        Ipv6Case{"::1", "::1"}, Ipv6Case{"::", "::"}, Ipv6Case{"2001:db8::7", "2001:db8::7"},
        // RFC 5952: lower case, no leading zeros, the longest run of zero groups compressed, the
        // first of two equal runs, a single zero group never.
        Ipv6Case{"2001:0DB8:0000:0000:0000:FF00:0042:8329", "2001:db8::ff00:42:8329"},
        Ipv6Case{"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"}, Ipv6Case{"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
        Ipv6Case{"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"}, Ipv6Case{"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
        Ipv6Case{"::2:3:4:5:6:7:8", "0:2:3:4:5:6:7:8"}, Ipv6Case{"0:0:0:0:0:0:0:0", "::"},
        Ipv6Case{"1::", "1::"}, Ipv6Case{"fe80:0:0:0:0:0:0:1", "fe80::1"},
        // An IPv4 tail; an IPv4-mapped address is written with one.
        Ipv6Case{"::ffff:192.0.2.1", "::ffff:192.0.2.1"}, Ipv6Case{"::FFFF:c000:0201", "::ffff:192.0.2.1"},
        Ipv6Case{"64:ff9b::192.0.2.33", "64:ff9b::c000:221"},
        // Zones by number, and brackets.
        Ipv6Case{"fe80::1ff:fe23:4567:890a%12", "fe80::1ff:fe23:4567:890a%12", 12},
        Ipv6Case{"fe80::1%0004294967295", "fe80::1%4294967295", 4294967295u}, Ipv6Case{"[::1]", "::1"},
        Ipv6Case{"[fe80::1%3]", "fe80::1%3", 3},
        // Not IPv6 address texts: a zone by name goes to the system's resolver.
        Ipv6Case{"fe80::1%eth0", kNotIpv6}, Ipv6Case{"[fe80::1%eth0]", kNotIpv6}, Ipv6Case{"", kNotIpv6},
        Ipv6Case{":", kNotIpv6}, Ipv6Case{":::", kNotIpv6}, Ipv6Case{":1::2", kNotIpv6}, Ipv6Case{"1::2:", kNotIpv6},
        Ipv6Case{"1::2::3", kNotIpv6}, Ipv6Case{"12345::", kNotIpv6}, Ipv6Case{"g::1", kNotIpv6},
        Ipv6Case{"1:2:3:4:5:6:7", kNotIpv6}, Ipv6Case{"1:2:3:4:5:6:7:8:9", kNotIpv6},
        Ipv6Case{"1:2:3:4:5:6:7:8::", kNotIpv6}, Ipv6Case{"::1:2:3:4:5:6:7:8", kNotIpv6},
        Ipv6Case{"1.2.3.4", kNotIpv6}, Ipv6Case{"::1.2.3", kNotIpv6}, Ipv6Case{"::256.1.2.3", kNotIpv6},
        Ipv6Case{"::01.2.3.4", kNotIpv6}, Ipv6Case{"::1.2.3.4:5", kNotIpv6}, Ipv6Case{"1:2:3:4:5:6:7:1.2.3.4", kNotIpv6},
        Ipv6Case{"::1%", kNotIpv6}, Ipv6Case{"::1%4294967296", kNotIpv6}, Ipv6Case{"::1%-1", kNotIpv6},
        Ipv6Case{"[::1", kNotIpv6}, Ipv6Case{"::1]", kNotIpv6}, Ipv6Case{"[]", kNotIpv6}, Ipv6Case{"[", kNotIpv6},
        Ipv6Case{"[1.2.3.4]", kNotIpv6}, Ipv6Case{"[[::1]]", kNotIpv6}, Ipv6Case{" ::1", kNotIpv6},
        Ipv6Case{"::1 ", kNotIpv6}, Ipv6Case{"localhost", kNotIpv6}));

TEST(AddressText, ZoneWrittenByTheInterfaceNameWhereOneIsGiven)
{
    const auto address = net::parseIpv6("fe80::1ff:fe23:4567:890a%2");
    ASSERT_TRUE(address);
    EXPECT_EQ(std::string(net::formatAddress(*address, "eth0").view()), "fe80::1ff:fe23:4567:890a%eth0");
    EXPECT_EQ(std::string(net::formatAddress(*address).view()), "fe80::1ff:fe23:4567:890a%2");
    // A name longer than any interface's is not believed: the number is written.
    EXPECT_EQ(std::string(net::formatAddress(*address, std::string(40, 'x')).view()), "fe80::1ff:fe23:4567:890a%2");
    // An address without a zone has none to name.
    EXPECT_EQ(std::string(net::formatAddress(*net::parseIpv6("::1"), "lo").view()), "::1");
}

TEST(AddressText, Ipv4WrittenAsAlways)
{
    EXPECT_EQ(std::string(net::formatAddress(net::IpAddress::ipv4(0x7F000001)).view()), "127.0.0.1");
    EXPECT_EQ(std::string(net::formatAddress(net::IpAddress{}).view()), "0.0.0.0");
}

TEST(AddressText, Ipv4MappedIsTheIpv4Address)
{
    const auto mapped = net::parseIpv6("::ffff:127.0.0.1");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->unmapped(), net::IpAddress::ipv4(0x7F000001));
    // Only that prefix: the IPv4-compatible form and NAT64's stay IPv6.
    for (const char* other : {"::127.0.0.1", "64:ff9b::127.0.0.1", "::fffe:127.0.0.1", "::1"})
        EXPECT_EQ(net::parseIpv6(other)->unmapped(), net::parseIpv6(other)) << other;
}

TEST(AddressText, AddressWithPortPutsIpv6InBrackets)
{
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"127.0.0.1", "5000", "127.0.0.1:5000"},
        {"::1", "57442", "[::1]:57442"},
        {"fe80::1%eth0", "5000", "[fe80::1%eth0]:5000"},
        {"::ffff:10.0.0.7", "1", "[::ffff:10.0.0.7]:1"},
    };
    for (const auto& [address, port, text] : cases)
        EXPECT_EQ(net::addressWithPort(address, port), text);
}

TEST(AddressText, BracketsComeOffAnIpv6AddressForTheResolver)
{
    EXPECT_EQ(net::withoutBrackets("[fe80::1%eth0]"), "fe80::1%eth0");
    EXPECT_EQ(net::withoutBrackets("[::1]"), "::1");
    // Not around a name: that is no address text, and is looked up as it stands.
    EXPECT_EQ(net::withoutBrackets("[localhost]"), "[localhost]");
    EXPECT_EQ(net::withoutBrackets("localhost"), "localhost");
    EXPECT_EQ(net::withoutBrackets("[::1"), "[::1");
}

#ifndef _WIN32
// The system's inet_pton() and inet_ntop() read and write the same texts (without zones and
// brackets): independent judges for texts nobody would write down.
std::optional<net::IpAddress::Ipv6Bytes> systemIpv6(const std::string& text)
{
    net::IpAddress::Ipv6Bytes bytes{};
    if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1)
        return std::nullopt;
    return bytes;
}

TEST(AddressText, ReadsIpv6AsTheSystemOnRandomTexts)
{
    static const std::string kAlphabet = "0123456789abcdefABCDEFg:::::...";
    std::mt19937 random(8305);
    std::uniform_int_distribution<std::size_t> length(0, 44);
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    int addresses = 0;
    for (int n = 0; n < 300000; ++n) {
        std::string text(length(random), ' ');
        for (char& c : text)
            c = kAlphabet[pick(random)];
        const auto expected = systemIpv6(text);
        const auto ours = net::parseIpv6(text);
        addresses += expected.has_value();
        ASSERT_EQ(ours.has_value(), expected.has_value()) << "text '" << text << "'";
        if (ours) {
            ASSERT_EQ(ours->ipv6(), *expected) << "text '" << text << "'";
        }
    }
    EXPECT_GT(addresses, 1000);
}

TEST(AddressText, WritesIpv6AsTheSystemOnRandomAddresses)
{
    std::mt19937 random(5952);
    // Mostly zero groups, so that runs of every length and place come up.
    std::uniform_int_distribution<int> zero(0, 2);
    std::uniform_int_distribution<unsigned> group(0, 0xFFFF);
    for (int n = 0; n < 200000; ++n) {
        net::IpAddress::Ipv6Bytes bytes{};
        for (std::size_t k = 0; k < 8; ++k) {
            const unsigned g = zero(random) != 0 ? 0 : group(random);
            bytes[2 * k] = static_cast<std::uint8_t>(g >> 8);
            bytes[2 * k + 1] = static_cast<std::uint8_t>(g);
        }
        if (n % 7 == 0)
            bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, bytes[12], bytes[13], bytes[14], bytes[15]};
        // The system writes the deprecated IPv4-compatible ::a.b.c.d with an IPv4 tail too; RFC 5952
        // asks that only of the IPv4-mapped form.
        const bool compatible = std::all_of(bytes.begin(), bytes.begin() + 12, [](std::uint8_t b) { return b == 0; }) &&
                                (bytes[12] | bytes[13]) != 0;
        if (compatible)
            continue;
        char expected[INET6_ADDRSTRLEN];
        ASSERT_NE(::inet_ntop(AF_INET6, bytes.data(), expected, sizeof expected), nullptr);
        ASSERT_EQ(std::string(net::formatAddress(net::IpAddress::ipv6(bytes)).view()), expected);
    }
}
#endif

}  // namespace
