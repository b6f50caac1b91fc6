#pragma once
// What the test server does with one line a session delivered: the command protocol spoken to
// boards and terminals. Pure: the line and what it needs to know in, the steps to take out.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// One session as "who" lists it.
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
std::string stripLineEnd(std::string line);

// The pane line that shows a received line before it is acted on.
std::string receivedLogLine(std::string_view peerAddress, std::string_view line);
// Its start, which names the sender: "Received from ", the address.
std::string receivedFrom(std::string_view peerAddress);

// A line with its line end stripped, compared whole with the command words, ASCII letters
// folded and nothing trimmed. Each Send is its own send, in order.
std::vector<SessionAction> interpretCommand(std::string_view line, const CommandContext& context);

}  // namespace server
