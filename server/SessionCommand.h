#pragma once
// What the test server does with one line a session delivered: the command protocol spoken to
// boards and terminals. Pure: the line and what it needs to know in, the steps to take out.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// One session as "who" lists it: address, ":", port (an IPv6 address in brackets).
struct PeerEntry {
    std::string address;
    std::string port;
    std::string connectedAtText;  // its connection's date-time text
};

struct CommandContext {
    bool connected = false;                                   // the asking session is wsConnected
    std::function<std::string()> dateTimeNow;                 // asked for by "time" only
    std::function<std::vector<PeerEntry>()> sessionsOldestFirst;  // asked for by "who" only
};

struct SessionAction {
    enum class Kind { Send, CloseAfterNotification, PostTestRequest };
    Kind kind;
    std::string bytes;  // what to send, for Send
    bool operator==(const SessionAction&) const = default;
};

// Every trailing CR and LF taken off; any elsewhere in the line stays.
std::string_view stripLineEnd(std::string_view line);

// Keeps the received line, its line end taken off, as the session's last line: in the room the
// one before it had, with no allocation, unless a long line once needed that room.
void keepLastLine(std::string& lastLine, std::string_view received);

// The pane line that shows a received line before it is acted on, made in `into` (whose storage
// is used again from line to line); returns the length of its start, which names the sender:
// "Received from ", the address. A line the session kept only the first bytes of (`cutFrom`, the
// length it had) says so there, before the bytes, where a zero byte among them cannot hide it:
// "Received from 127.0.0.1 (first 4096 of 2097152 bytes): '...'".
std::size_t writeReceivedLogLine(std::string& into, std::string_view peerAddress, std::string_view line,
                                 std::uint64_t cutFrom = 0);

// Where the steps for a line go as they are found: a reply's pieces straight into the session's
// output, without a string or a list made for them.
class SessionActions {
public:
    // Consecutive pieces make up one reply; each reply is its own send, in order.
    virtual void send(std::string_view piece) = 0;
    virtual void closeAfterNotification() = 0;
    virtual void postTestRequest() = 0;

protected:
    ~SessionActions() = default;
};

// A line with its line end stripped, compared whole with the command words, ASCII letters
// folded and nothing trimmed.
void interpretCommand(std::string_view line, const CommandContext& context, SessionActions& actions);
// The same as a list, each reply's pieces joined: each Send is its own send, in order.
std::vector<SessionAction> interpretCommand(std::string_view line, const CommandContext& context);

}  // namespace server
