/*
 * Pins the exact text made for a received datagram and for a count of lost ones, including empty
 * data, both ends of the port range and bytes that are not text.
 */
#include "udp/DatagramLine.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(DatagramLine, ShowsSenderPortAndDataInBrackets)
{
    EXPECT_EQ(udp::datagramLine("192.168.0.3", 5000, "Hello"), "192.168.0.3, Port 5000[Hello]");
    EXPECT_EQ(udp::datagramLine("10.0.0.7", 1024, ""), "10.0.0.7, Port 1024[]");
    EXPECT_EQ(udp::datagramLine("127.0.0.1", 0, "x"), "127.0.0.1, Port 0[x]");
    EXPECT_EQ(udp::datagramLine("255.255.255.255", 65535, "x"), "255.255.255.255, Port 65535[x]");
}

TEST(DatagramLine, KeepsEveryDataByteUnchanged)
{
    // The s suffix keeps the zero byte and what follows it; a plain literal would end at "a".
    EXPECT_EQ(udp::datagramLine("1.2.3.4", 7, "a\0b\r\nc\xff"s), "1.2.3.4, Port 7[a\0b\r\nc\xff]"s);

    std::string largest(65507, '\0');
    for (std::size_t i = 0; i < largest.size(); ++i)
        largest[i] = static_cast<char>(i * 7);
    const std::string line = udp::datagramLine("1.2.3.4", 7, largest);
    EXPECT_EQ(line, "1.2.3.4, Port 7[" + largest + "]");
}

TEST(DatagramLine, LossSaysHowMany)
{
    // One takes the singular, 12 the plural.
    EXPECT_EQ(udp::droppedDatagramsLine(1), "1 datagram dropped (receive queue full)");
    EXPECT_EQ(udp::droppedDatagramsLine(12), "12 datagrams dropped (receive queue full)");
}
