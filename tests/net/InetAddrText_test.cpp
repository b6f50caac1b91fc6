/*
 * Checks the reading of IPv4 address texts into 32-bit numbers and the writing of such numbers
 * back as dotted decimal. A table fixes the known forms and refusals; outside Windows, two seeded
 * random tests then compare the parser with the system's inet_aton(), one on arbitrary characters
 * and one on well-formed parts in mixed notations. Addresses are held in host byte order
 * throughout, so the system's answer is converted before it is compared.
 */
#include "net/InetAddrText.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <optional>
#include <random>
#include <string>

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
