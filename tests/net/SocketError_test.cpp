/*
 * Checks the helpers that turn socket failures and typed settings into something usable: codes
 * into messages and a verdict on the connection, errno values into the same codes, texts into
 * ports and addresses. The tests share no state and open no socket, so they can run in any order.
 * Where a table is walked, a failing row prints its input and the remaining rows still run. The
 * errno test is built only off Windows and passes a mapped code on to the broken-connection check.
 */
#include "net/PortText.h"
#include "net/SocketError.h"
#ifndef _WIN32
#include "net/SocketErrno.h"
#endif

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(SocketError, MessageNamesCodeOperationAndDescription)
{
    EXPECT_EQ(net::socketErrorMessage(10048, "Bind"), "Error 10048 in function Bind\r\nAddress already in use");
    EXPECT_EQ(net::socketErrorMessage(10057, "Send"), "Error 10057 in function Send\r\nSocket is not connected");
    // The operation is free text copied into the message as it stands, colon included.
    EXPECT_EQ(net::socketErrorMessage(10022, "listen: port not assigned"),
              "Error 10022 in function listen: port not assigned\r\nInvalid argument");
}

TEST(SocketError, DescriptionTable)
{
    // 0 has a text of its own; the last two rows, 10072 and 2, get the fallback for codes the
    // table lacks.
    const std::pair<int, const char*> cases[] = {
        {0, "No Error"},
        {10004, "Interrupted system call"},
        {10013, "Permission denied"},
        {10035, "Operation would block"},
        {10048, "Address already in use"},
        {10053, "Connection aborted"},
        {10054, "Connection reset by peer"},
        {10058, "Can't send after socket shutdown"},
        {10061, "Connection refused"},
        {10071, "Too many levels of remote in path"},
        {10091, "Network sub-system is unusable"},
        {11001, "Host not found"},
        {11004, "No Data"},
        {10072, "Not a WinSock error"},
        {2, "Not a WinSock error"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(net::socketErrorDescription(code), text) << code;
}

// Which close codes are a connection's failure: the peer's own ends are not, the system's are.
TEST(SocketError, EndsTheSystemMade)
{
    const std::pair<int, bool> cases[] = {
        {0, false},     {10054, false}, {10053, false}, {10060, true},
        {10052, true},  {10065, true},  {10057, true},
    };
    for (const auto& [code, bySystem] : cases)
        EXPECT_EQ(net::isEndedBySystem(code), bySystem) << code;
    // A connection the system gave up on is gone, as a reset one is: a send to it ends it.
    for (const int gone : {10060, 10052, 10054, 10053})
        EXPECT_TRUE(net::isBrokenConnection(gone)) << gone;
    // Codes that are errors yet do not mean an established connection is gone, so being nonzero is
    // not enough.
    for (const int notGone : {10035, 10055, 10061})
        EXPECT_FALSE(net::isBrokenConnection(notGone)) << notGone;
}

#ifndef _WIN32
// Linux only: Winsock gives the codes themselves.
TEST(SocketError, ErrnoMapsOntoSocketCodes)
{
    const std::pair<int, int> cases[] = {
        {EADDRINUSE, 10048}, {EAGAIN, 10035},       {EINPROGRESS, 10036}, {ECONNREFUSED, 10061},
        {ECONNRESET, 10054}, {EPIPE, 10053},        {ENOTCONN, 10057},    {EACCES, 10013},
        {EINVAL, 10022},     {EMFILE, 10024},       {ETIMEDOUT, 10060},   {EHOSTUNREACH, 10065},
        {ENETUNREACH, 10051}, {EADDRNOTAVAIL, 10049},
    };
    for (const auto& [e, code] : cases)
        EXPECT_EQ(net::socketErrorFromErrno(e), code) << e;
    // EPIPE becomes 10053, which counts as broken, so a send to a closed peer ends the connection.
    EXPECT_TRUE(net::isBrokenConnection(net::socketErrorFromErrno(EPIPE)));
    EXPECT_FALSE(net::isBrokenConnection(net::kWouldBlock));
}
#endif

TEST(TcpPortText, Classification)
{
    using K = net::TcpPortText::Kind;
    struct Case {
        const char* text;
        K kind;
        int port;
    };
    // Digits are read up to the first other character, and the value wraps at 16 bits: 70000 -
    // 65536 = 4464. Length is judged before value, so 32 characters are too long even though they
    // spell 5000.
    const Case cases[] = {
        {"", K::Empty, 0},
        {"5000", K::Number, 5000},
        {"80x", K::Number, 80},
        {"70000", K::Number, 4464},
        {"0", K::Number, 0},
        {"65536", K::Number, 0},
        {"0000000000000000000000000005000", K::Number, 5000},  // 31 characters
        {"00000000000000000000000000005000", K::TooLong, 0},   // 32
        {"http", K::ServiceName, 0},
        {"-1", K::ServiceName, 0},
    };
    for (const auto& c : cases) {
        const auto got = net::classifyTcpPort(c.text);
        EXPECT_EQ(got.kind, c.kind) << c.text;
        // The port is compared for numbers only; the 0 in the other rows is a filler.
        if (c.kind == K::Number) {
            EXPECT_EQ(got.port, c.port) << c.text;
        }
    }
}

TEST(TcpPortText, TrimRemovesBlanksAndControls)
{
    EXPECT_EQ(net::trimSetting(" 5001 "), "5001");
    EXPECT_EQ(net::trimSetting("\t\r\n5001\x01"), "5001");
    EXPECT_EQ(net::trimSetting("a b"), "a b");
    EXPECT_EQ(net::trimSetting("   "), "");
}

TEST(DottedQuad, OnlyFourDecimalPartsUpTo255)
{
    EXPECT_EQ(net::parseDottedQuad("127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(net::parseDottedQuad("255.255.255.255"), 0xFFFFFFFFu);
    // The trailing blank is refused, not trimmed.
    for (const char* bad : {"256.0.0.1", "1.2.3", "1.2.3.4.5", "a.b.c.d", "1..2.3", "1.2.3.4 ", "", "1.2.3.-4"})
        EXPECT_FALSE(net::parseDottedQuad(bad).has_value()) << bad;
}

}  // namespace
