/*
 * Compares the lines that report sends and closes with exact strings, sizes and seconds carrying
 * one decimal.
 */
#include "sending/SendReport.h"

#include <gtest/gtest.h>

TEST(SendReport, SizesAndLines)
{
    // Below 1024 the count stays in whole bytes, with a singular for 1; 1536 / 1024 gives 1.5 KiB.
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 bytes"}, {1, "1 byte"}, {1023, "1023 bytes"}, {1536, "1.5 KiB"},
        {48ull << 20, "48.0 MiB"}, {(1ull << 30) + (1ull << 29), "1.5 GiB"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(sending::sizeText(bytes), text) << bytes;
    EXPECT_EQ(sending::fileDoneLine("firmware.bin", 48ull << 20, 3.21), "Sent firmware.bin: 48.0 MiB in 3.2 s");
    // 3000 / 1024 is 2.93, shown as 2.9, and 0.04 s rounds to 0.0.
    EXPECT_EQ(sending::fileDoneLine("f", 3000, 0.04, 3), "Sent f: 2.9 KiB (3 datagrams) in 0.0 s");
    EXPECT_EQ(sending::fileProgressLine("f.bin", 12ull << 20, 48ull << 20), "Sending f.bin: 12.0 MiB of 48.0 MiB");
    // A rounded size is followed by the exact count; 512 bytes, already exact, gets no second
    // number.
    EXPECT_EQ(sending::fileStoppedLine("/tmp/f.bin", 1536, "the file shrank"),
              "Sending /tmp/f.bin stopped after 1.5 KiB (1536 bytes): the file shrank");
    EXPECT_EQ(sending::fileStoppedLine("f.bin", 512, "canceled"), "Sending f.bin stopped after 512 bytes: canceled");
    EXPECT_EQ(sending::fileHandedOverLine("f.bin", 1 << 20, 0.04), "Sent f.bin: 1.0 MiB handed to the connection in 0.0 s");
    EXPECT_EQ(sending::closeWaitsLine("Client 1", 3 << 20, 10, "untick Connect again"),
              "Client 1 closes once the peer has the 3.0 MiB still on its way (at most 10 s; untick Connect again to close "
              "at once)");
    EXPECT_EQ(sending::closedBeforeDeliveryLine("Client 2", "after 10 s", 1002, true),
              "Client 2 closed after 10 s with 1002 bytes the peer had not acknowledged");
    // 4259840 / 1048576 is 4.06, which rounds to 4.1. The flag picks the ending: true for bytes
    // not acknowledged, false for bytes not yet sent.
    EXPECT_EQ(sending::closedBeforeDeliveryLine("Client 2", "at once", 4259840, false),
              "Client 2 closed at once with 4.1 MiB (4259840 bytes) not yet sent");
    EXPECT_EQ(sending::repeatDoneLine(10000), "Repeat done: 10000 sent");
    EXPECT_EQ(sending::repeatStoppedLine(37, "the connection ended"), "Repeat stopped after 37 sent: the connection ended");
}
