#include "sending/SendReport.h"

#include <gtest/gtest.h>

TEST(SendReport, SizesAndLines)
{
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 bytes"}, {1, "1 byte"}, {1023, "1023 bytes"}, {1536, "1.5 KiB"},
        {48ull << 20, "48.0 MiB"}, {(1ull << 30) + (1ull << 29), "1.5 GiB"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(sending::sizeText(bytes), text) << bytes;
    EXPECT_EQ(sending::fileDoneLine("firmware.bin", 48ull << 20, 3.21), "Sent firmware.bin: 48.0 MiB in 3.2 s");
    EXPECT_EQ(sending::fileDoneLine("f", 3000, 0.04, 3), "Sent f: 2.9 KiB (3 datagrams) in 0.0 s");
    EXPECT_EQ(sending::fileProgressLine("f.bin", 12ull << 20, 48ull << 20), "Sending f.bin: 12.0 MiB of 48.0 MiB");
    EXPECT_EQ(sending::fileStoppedLine("f.bin", 1536, "the file shrank"), "Sending f.bin stopped after 1.5 KiB: the file shrank");
    EXPECT_EQ(sending::repeatDoneLine(10000), "Repeat done: 10000 sent");
    EXPECT_EQ(sending::repeatStoppedLine(37, "the connection ended"), "Repeat stopped after 37 sent: the connection ended");
}
