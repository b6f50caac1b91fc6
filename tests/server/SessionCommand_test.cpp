// The command protocol as a board or a terminal user meets it: which lines are commands, what
// each sends and does, and the exact bytes of every reply.
#include "server/SessionCommand.h"

#include <gtest/gtest.h>

using server::CommandContext;
using server::PeerEntry;
using server::SessionAction;

namespace {

using Kind = SessionAction::Kind;

// Adds no line end, so each expected reply spells out its own CR LF.
SessionAction sent(std::string bytes)
{
    return {Kind::Send, std::move(bytes)};
}

const SessionAction kClose{Kind::CloseAfterNotification, {}};
const SessionAction kTestRequest{Kind::PostTestRequest, {}};

// The list is captured by value because the callback runs after this function has returned; a
// reference to the parameter would dangle.
CommandContext context(bool connected, std::vector<PeerEntry> sessions = {})
{
    CommandContext c;
    c.connected = connected;
    c.dateTimeNow = [] { return std::string("12/15/26 13:02:03"); };
    c.sessionsOldestFirst = [sessions] { return sessions; };
    return c;
}

}  // namespace

namespace server {
// How a failed comparison shows an action.
void PrintTo(const SessionAction& a, std::ostream* out)
{
    // Indexed by the enum's value, so the names must stay in the order of the Kind enumerators,
    // and a new kind needs its name here.
    const char* kinds[] = {"Send", "CloseAfterNotification", "PostTestRequest"};
    *out << kinds[static_cast<int>(a.kind)] << "(" << testing::PrintToString(a.bytes) << ")";
}
}  // namespace server

TEST(SessionCommand, EachLineWhileConnected)
{
    struct Row {
        // A std::string and not a C string, since one row holds a NUL byte that would end the line
        // early. That row's reply is 25 bytes long: 18 up to the opening quote, 4 of the line, the
        // closing quote and CR LF.
        std::string line;
        std::vector<SessionAction> actions;
    };
    // A command must match the whole line apart from case, so one space before or after it makes
    // it unknown, and the reply quotes the line byte for byte. The byte C5 is the letter E with
    // its high bit set, which must not pass for an E.
    const Row rows[] = {
        {"time", {sent("12/15/26 13:02:03\r\n")}},
        {"TIME", {sent("12/15/26 13:02:03\r\n")}},
        {"tImE", {sent("12/15/26 13:02:03\r\n")}},
        {"exit", {kClose}},
        {"ExIt", {kClose}},
        {"exception", {kTestRequest}},
        {"EXCEPTION", {kTestRequest}},
        {" time", {sent("Unknown command: ' time'\r\n")}},
        {"time ", {sent("Unknown command: 'time '\r\n")}},
        {"time    ", {sent("Unknown command: 'time    '\r\n")}},  // a tab, expanded
        {"ti\nme", {sent("Unknown command: 'ti\nme'\r\n")}},
        {"tim", {sent("Unknown command: 'tim'\r\n")}},
        {"timex", {sent("Unknown command: 'timex'\r\n")}},
        {"exit\r", {sent("Unknown command: 'exit\r'\r\n")}},  // not stripped here: the caller strips
        {"", {sent("Unknown command: ''\r\n")}},
        {"hello", {sent("Unknown command: 'hello'\r\n")}},
        {std::string("ex\0t", 4), {sent(std::string("Unknown command: 'ex\0t'\r\n", 25))}},
        // Only ASCII letters fold: @ and ` sit next to A and a but are no letters.
        {"@XIT", {sent("Unknown command: '@XIT'\r\n")}},
        {"`xit", {sent("Unknown command: '`xit'\r\n")}},
        {"\xC5XIT", {sent("Unknown command: '\xC5XIT'\r\n")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.line));
        EXPECT_EQ(server::interpretCommand(row.line, context(true)), row.actions);
    }
}

TEST(SessionCommand, ClosedSessionGetsNoUnknownReplyButStillTriesTime)
{
    // The connected flag silences only the reply to an unknown line, the empty one included;
    // "time" and "exit" give the same actions as on an open session.
    EXPECT_EQ(server::interpretCommand("hello", context(false)), std::vector<SessionAction>{});
    EXPECT_EQ(server::interpretCommand("", context(false)), std::vector<SessionAction>{});
    // The send then fails on the closed session; that is the session's to report.
    EXPECT_EQ(server::interpretCommand("time", context(false)), std::vector<SessionAction>{sent("12/15/26 13:02:03\r\n")});
    EXPECT_EQ(server::interpretCommand("exit", context(false)), std::vector<SessionAction>{kClose});
}

TEST(SessionCommand, WhoListsNewestFirstOneSendPerLine)
{
    // Oldest first, as the context hands them over. Two entries share an address and differ by
    // port, and one has a date without a time, which must be listed just as it is.
    const std::vector<PeerEntry> sessions = {
        {"127.0.0.1", "40001", "12/15/26 09:00:00"},
        {"10.0.0.7", "5123", "12/15/26"},
        {"127.0.0.1", "40003", "12/15/26 13:00:01"},
    };
    const std::vector<SessionAction> expected = {
        sent("There are 3 connected users:\r\n"),
        sent("127.0.0.1:40003 12/15/26 13:00:01\r\n"),
        sent("10.0.0.7:5123 12/15/26\r\n"),
        sent("127.0.0.1:40001 12/15/26 09:00:00\r\n"),
    };
    EXPECT_EQ(server::interpretCommand("WHO", context(true, sessions)), expected);
    // The heading keeps its plural even for a single session.
    EXPECT_EQ(server::interpretCommand("who", context(true, {sessions[0]})),
              (std::vector<SessionAction>{sent("There are 1 connected users:\r\n"),
                                          sent("127.0.0.1:40001 12/15/26 09:00:00\r\n")}));
}

TEST(SessionCommand, OnlyTheCommandThatNeedsItAsksForTheClockOrTheSessions)
{
    // Both callbacks count their calls, so a command that fetched the time or the list without
    // using it would show up here.
    CommandContext c;
    c.connected = true;
    int clockAsked = 0, sessionsAsked = 0;
    c.dateTimeNow = [&] { ++clockAsked; return std::string("now"); };
    c.sessionsOldestFirst = [&] { ++sessionsAsked; return std::vector<PeerEntry>{}; };
    for (const char* line : {"hello", "exit", "exception", ""})
        server::interpretCommand(line, c);
    EXPECT_EQ(clockAsked, 0);
    EXPECT_EQ(sessionsAsked, 0);
    // The list is fetched once and serves both the count in the heading and the lines below it, so
    // the two cannot disagree.
    server::interpretCommand("who", c);
    EXPECT_EQ(sessionsAsked, 1);
}

TEST(SessionCommand, StripLineEnd)
{
    struct Row {
        const char* received;
        const char* stripped;
    };
    // Every CR and LF at the end goes, in whatever order they come, up to the first other byte
    // from the right; those inside the line stay. A line made of nothing else becomes empty.
    const Row rows[] = {
        {"time\r\n", "time"},   {"time\r\r\n", "time"}, {"time\n\r\n", "time"}, {"ti\nme\r\n", "ti\nme"},
        {"\r\n", ""},           {"\n\r\n\r", ""},       {"abc", "abc"},         {"", ""},
        {"a\rb", "a\rb"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(server::stripLineEnd(row.received), row.stripped) << testing::PrintToString(row.received);
}

TEST(SessionCommand, LastLineKeepsItsRoomButNotALongLinesRoom)
{
    std::string lastLine;
    // Long enough not to fit in the space that common std::string implementations keep inside the
    // object, so the address taken next is that of an allocated buffer. With a short line it would
    // stay the same anyway and prove nothing.
    server::keepLastLine(lastLine, "a line of some forty characters, or so\r\n");
    const char* const room = lastLine.data();
    server::keepLastLine(lastLine, "who\r\n");
    EXPECT_EQ(lastLine, "who");
    EXPECT_EQ(lastLine.data(), room);  // the next line went where the one before it was

    server::keepLastLine(lastLine, std::string(100000, 'x') + "\r\n");
    EXPECT_EQ(lastLine, std::string(100000, 'x'));
    server::keepLastLine(lastLine, "time\r\n");
    EXPECT_EQ(lastLine, "time");
    // The room of a huge line must be given back once a short one follows, or a session would hold
    // it for as long as it lasts.
    EXPECT_LT(lastLine.capacity(), 100000u);
}

TEST(SessionCommand, ReceivedLogLineQuotesTheLineAsItIs)
{
    // One string made again for each line, as the server does.
    std::string logged;
    // Leaves a longer text in the string, so that anything the next, shorter line failed to
    // overwrite would show up in the comparison.
    server::writeReceivedLogLine(logged, "10.1.2.3", "a longer line before these");
    server::writeReceivedLogLine(logged, "127.0.0.1", "");
    EXPECT_EQ(logged, "Received from 127.0.0.1: ''");
    // Spaces and tabs stay raw between the quotes: this text is neither trimmed nor escaped.
    server::writeReceivedLogLine(logged, "10.1.2.3", " time\t");
    EXPECT_EQ(logged, "Received from 10.1.2.3: ' time\t'");
}
