#include "udp/UdpPortText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PortCase {
    std::string text;
    std::int32_t value;
    std::uint16_t port;
};

void PrintTo(const PortCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class UdpPortTextTest : public testing::TestWithParam<PortCase> {};

TEST_P(UdpPortTextTest, ValueAndPort)
{
    const PortCase& c = GetParam();
    const std::int32_t value = udp::udpPortValue(c.text);
    EXPECT_EQ(value, c.value) << "text '" << c.text << "'";
    EXPECT_EQ(udp::portOf(value), c.port) << "text '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Table, UdpPortTextTest,
    testing::Values(
        // The rule's own table.
        PortCase{"5000", 5000, 5000}, PortCase{"   5000", 5000, 5000}, PortCase{"5000 ", 5000, 5000},
        PortCase{"50x0", 50, 50}, PortCase{"$1388", 5000, 5000}, PortCase{"0x1388", 5000, 5000},
        PortCase{"", 0, 0}, PortCase{"abc", 0, 0}, PortCase{"-1", -1, 65535}, PortCase{"-5x", 5, 5},
        PortCase{"70000", 70000, 4464},
        // Other hexadecimal introducers, both cases of digits, and where reading stops.
        PortCase{"x1388", 5000, 5000}, PortCase{"X1388", 5000, 5000}, PortCase{"0X1388", 5000, 5000},
        PortCase{"$fFfF", 65535, 65535}, PortCase{"$1388g", 5000, 5000}, PortCase{"$", 0, 0},
        PortCase{"0x", 0, 0}, PortCase{"0xg", 0, 0}, PortCase{"0", 0, 0}, PortCase{"65536", 65536, 0},
        // Signs: a plus always counts, a minus only when the whole text was read; no sign before hex.
        PortCase{"+5000", 5000, 5000}, PortCase{"-5000", -5000, 60536}, PortCase{"  -1", -1, 65535},
        PortCase{"-1 ", 1, 1}, PortCase{"- 5", 0, 0}, PortCase{"-", 0, 0}, PortCase{"-$10", 0, 0},
        PortCase{"+0x10", 0, 0}, PortCase{"--5", 0, 0},
        // Only spaces are skipped.
        PortCase{"\t5000", 0, 0},
        // Beyond the 32-bit signed range the value wraps; the port keeps the typed number's low bits.
        PortCase{"2147483647", 2147483647, 65535}, PortCase{"2147483648", -2147483647 - 1, 0},
        PortCase{"4294972296", 5000, 5000}, PortCase{"-4294972296", -5000, 60536},
        PortCase{"$FFFFFFFF", -1, 65535}, PortCase{"$100001388", 5000, 5000},
        PortCase{"99999999999999999999", 1661992959, 65535}));

}  // namespace
