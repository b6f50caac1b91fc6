/*
 * Pins the exact wording of the lines that report sends: progress, the end of a file or a repeat,
 * and connections closed with data left. The functions are called with plain numbers and flags, so
 * no connection is involved. sizeText is checked first, and the other lines show sizes in the same
 * form.
 */
#include "sending/SendReport.h"

#include <gtest/gtest.h>

TEST(SendReport, SizesAndLines)
{
    // Units step by 1024 and show one decimal, while plain bytes show none: 1536 / 1024 gives "1.5
    // KiB", and 1023 stays in bytes.
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 bytes"}, {1, "1 byte"}, {1023, "1023 bytes"}, {1536, "1.5 KiB"},
        {48ull << 20, "48.0 MiB"}, {(1ull << 30) + (1ull << 29), "1.5 GiB"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(sending::sizeText(bytes), text) << bytes;
    EXPECT_EQ(sending::fileDoneLine("firmware.bin", 48ull << 20, 3.21), "Sent firmware.bin: 48.0 MiB in 3.2 s");
    // The optional last argument adds the datagram count. 3000 / 1024 is 2.93, shown as 2.9.
    EXPECT_EQ(sending::fileDoneLine("f", 3000, 0.04, 3), "Sent f: 2.9 KiB (3 datagrams) in 0.0 s");
    EXPECT_EQ(sending::fileProgressLine("f.bin", 12ull << 20, 48ull << 20), "Sending f.bin: 12.0 MiB of 48.0 MiB");
    // The exact count follows in brackets once the size is rounded to a larger unit; 512 bytes are
    // exact already and get none.
    EXPECT_EQ(sending::fileStoppedLine("/tmp/f.bin", 1536, "the file shrank"),
              "Sending /tmp/f.bin stopped after 1.5 KiB (1536 bytes): the file shrank");
    EXPECT_EQ(sending::fileStoppedLine("f.bin", 512, "canceled"), "Sending f.bin stopped after 512 bytes: canceled");
    EXPECT_EQ(sending::fileHandedOverLine("f.bin", 1 << 20, 0.04), "Sent f.bin: 1.0 MiB handed to the connection in 0.0 s");
    EXPECT_EQ(sending::closeWaitsLine("Client 1", 3 << 20, 10, "untick Connect again"),
              "Client 1 closes once the peer has the 3.0 MiB still on its way (at most 10 s; untick Connect again to close "
              "at once)");
    EXPECT_EQ(sending::closedBeforeDeliveryLine("Client 2", "after 10 s", 1002, true),
              "Client 2 closed after 10 s with 1002 bytes the peer had not acknowledged");
    // 4259840 / 1048576 is 4.0625, shown as 4.1. The last flag chooses between "had not
    // acknowledged" and "not yet sent".
    EXPECT_EQ(sending::closedBeforeDeliveryLine("Client 2", "at once", 4259840, false),
              "Client 2 closed at once with 4.1 MiB (4259840 bytes) not yet sent");
    EXPECT_EQ(sending::repeatDoneLine(10000), "Repeat done: 10000 sent");
    EXPECT_EQ(sending::repeatStoppedLine(37, "the connection ended"), "Repeat stopped after 37 sent: the connection ended");
}

TEST(SendReport, LinesOfAFileSentToSeveral)
{
    EXPECT_EQ(sending::fileHandedLine("f.bin", 8 << 20, true),
              "Sending f.bin: 8.0 MiB handed to the connections, waiting for the peers");
    // The last flag tells one peer from several; with several, the amount is what each has at
    // least.
    EXPECT_EQ(sending::fileArrivingLine("f.bin", 4718592, 8 << 20, false), "Sending f.bin: the peer has 4.5 MiB of 8.0 MiB");
    EXPECT_EQ(sending::fileArrivingLine("f.bin", 4718592, 8 << 20, true),
              "Sending f.bin: each peer has at least 4.5 MiB of 8.0 MiB");
    // The last argument decides how the address is introduced: with 1 it stands alone, with 2 it
    // is called the furthest behind. The verb follows the number of sessions that are done.
    EXPECT_EQ(sending::fileSpreadProgressLine("image.bin", 2, 3, 64 << 20, "127.0.0.3:5000", 4299161, 1),
              "Sending image.bin: 2 of 3 sessions have all 64.0 MiB; 127.0.0.3:5000 has 4.1 MiB");
    EXPECT_EQ(sending::fileSpreadProgressLine("image.bin", 1, 4, 64 << 20, "[::1]:5000", 1536, 2),
              "Sending image.bin: 1 of 4 sessions has all 64.0 MiB; the furthest behind, [::1]:5000, has 1.5 KiB");
    // The last flag is true for a plain "in 12.3 s"; false says only that the bytes were handed
    // over.
    EXPECT_EQ(sending::fileSentToSomeLine("f100.bin", 2, 4, 100 << 20, 12.34, true),
              "Sent f100.bin to 2 of 4 sessions: 100.0 MiB in 12.3 s");
    EXPECT_EQ(sending::fileSentToSomeLine("f100.bin", 1, 2, 100 << 20, 0.5, false),
              "Sent f100.bin to 1 of 2 sessions: 100.0 MiB handed to the connections in 0.5 s");
    EXPECT_EQ(sending::fileEveryoneEndedLine("/tmp/f100.bin", 8283750),
              "Sending /tmp/f100.bin stopped: every session ended; the most any had was 7.9 MiB (8283750 bytes)");
}
