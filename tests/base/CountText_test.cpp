// The counts' texts: exact ones with their thousands grouped, and the short ones of a narrow
// label, whose three figures are cut, never rounded up, at every step of a unit.
#include "base/CountText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

struct Case {
    std::uint64_t count;
    const char* text;
};

class GroupedCount : public testing::TestWithParam<Case> {};

TEST_P(GroupedCount, GroupsThousands)
{
    EXPECT_EQ(base::groupedCount(GetParam().count), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Counts, GroupedCount,
                         testing::Values(Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"},
                                         Case{12345, "12,345"}, Case{123456, "123,456"}, Case{1234567, "1,234,567"},
                                         Case{1000000000000, "1,000,000,000,000"},
                                         Case{std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"}));

TEST(CountOf, TheNounIsSingularForOneAlone)
{
    EXPECT_EQ(base::countOf(0, "datagram"), "0 datagrams");
    EXPECT_EQ(base::countOf(1, "datagram"), "1 datagram");
    EXPECT_EQ(base::countOf(2, "datagram"), "2 datagrams");
    EXPECT_EQ(base::countOf(12345, "byte"), "12,345 bytes");
    EXPECT_EQ(base::receivedAndSentText(12345, 456), "12,345 bytes received and 456 sent");
    EXPECT_EQ(base::receivedAndSentText(1, 1000), "1 byte received and 1,000 sent");
    EXPECT_EQ(base::shortInOutText(12345, 456), "In 12.3 kB, out 456 B");
}

class ShortByteCount : public testing::TestWithParam<Case> {};

TEST_P(ShortByteCount, ThreeFiguresCutWithTheirUnit)
{
    EXPECT_EQ(base::shortByteCount(GetParam().count), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ShortByteCount,
                         testing::Values(Case{0, "0 B"}, Case{1, "1 B"}, Case{999, "999 B"}, Case{1000, "1.00 kB"},
                                         Case{1009, "1.00 kB"}, Case{1010, "1.01 kB"}, Case{1050, "1.05 kB"},
                                         Case{1999, "1.99 kB"}, Case{9999, "9.99 kB"}, Case{10000, "10.0 kB"}, Case{10099, "10.0 kB"}, Case{10990, "10.9 kB"},
                                         Case{12345, "12.3 kB"}, Case{99999, "99.9 kB"}, Case{100000, "100 kB"},
                                         Case{999999, "999 kB"}, Case{1000000, "1.00 MB"}, Case{45678901, "45.6 MB"},
                                         Case{999999999, "999 MB"}, Case{1000000000, "1.00 GB"},
                                         Case{123456789012, "123 GB"}, Case{1000000000000, "1.00 TB"},
                                         Case{999999999999999, "999 TB"}, Case{1000000000000000, "1.00 PB"},
                                         Case{1000000000000000000, "1.00 EB"},
                                         Case{std::numeric_limits<std::uint64_t>::max(), "18.4 EB"}));

}  // namespace
