#include "server/SessionCommand.h"

#include "base/Ascii.h"
#include "net/InetAddrText.h"
#include "net/LineRoom.h"
#include "server/ServerSendLines.h"

namespace server {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void whoReplies(const CommandContext& context, SessionActions& actions)
{
    const std::vector<PeerEntry> sessions = context.sessionsOldestFirst();
    actions.send("There are " + std::to_string(sessions.size()) + " connected users:");
    actions.send(kLineEnd);
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
        const std::string peer = net::addressWithPort(it->address, it->port);
        for (std::string_view piece : {std::string_view(peer), std::string_view(" "),
                                       std::string_view(it->connectedAtText), kLineEnd})
            actions.send(piece);
    }
}

// Collects the steps as a list, joining each reply's pieces.
class ActionList : public SessionActions {
public:
    // While joining_ is true, the last entry is a reply still open. "Unknown command: '", "abc",
    // "'" and the line end thus become one Send, and the next piece starts another. Only the
    // current piece is examined, so the line end must arrive whole in one piece.
    void send(std::string_view piece) override
    {
        if (!joining_)
            list_.push_back({SessionAction::Kind::Send, {}});
        list_.back().bytes.append(piece);
        // A reply ends with its line end.
        joining_ = !(piece.size() >= kLineEnd.size() && piece.substr(piece.size() - kLineEnd.size()) == kLineEnd);
    }
    void closeAfterNotification() override { add(SessionAction::Kind::CloseAfterNotification); }
    void postTestRequest() override { add(SessionAction::Kind::PostTestRequest); }
    std::vector<SessionAction> take() { return std::move(list_); }

private:
    // Ends any open reply, or the next piece would be appended to this entry.
    void add(SessionAction::Kind kind)
    {
        joining_ = false;
        list_.push_back({kind, {}});
    }
    std::vector<SessionAction> list_;
    bool joining_ = false;
};

}  // namespace

// Removes every CR and LF at the end, not just one pair: "who\r\r\n" gives "who". The result is a
// view into the argument.
std::string_view stripLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// `received` must not point into lastLine, which is reset before the copy.
void keepLastLine(std::string& lastLine, std::string_view received)
{
    net::emptyKeepingLineRoom(lastLine);
    lastLine.assign(stripLineEnd(received));
}

std::size_t writeReceivedLogLine(std::string& into, std::string_view peerAddress, std::string_view line,
                                 std::uint64_t cutFrom)
{
    if (cutFrom == 0)
        return writeQuotedLogLine(into, "Received from ", peerAddress, line);
    const std::string cutName = std::string(peerAddress) + " (first " + std::to_string(line.size()) + " of " +
                                std::to_string(cutFrom) + " bytes)";
    return writeQuotedLogLine(into, "Received from ", cutName, line);
}

// Only the unknown-command reply depends on `connected`; the known words act either way. An empty
// line matches no word, so a connected session gets "Unknown command: ''".
void interpretCommand(std::string_view line, const CommandContext& context, SessionActions& actions)
{
    if (base::equalsIgnoringAsciiCase(line, "exit")) {
        actions.closeAfterNotification();
    } else if (base::equalsIgnoringAsciiCase(line, "time")) {
        actions.send(context.dateTimeNow());
        actions.send(kLineEnd);
    } else if (base::equalsIgnoringAsciiCase(line, "who")) {
        whoReplies(context, actions);
    } else if (base::equalsIgnoringAsciiCase(line, "exception")) {
        actions.postTestRequest();
    } else if (context.connected) {
        actions.send("Unknown command: '");
        actions.send(line);
        actions.send("'");
        actions.send(kLineEnd);
    }
}

std::vector<SessionAction> interpretCommand(std::string_view line, const CommandContext& context)
{
    ActionList list;
    interpretCommand(line, context, list);
    return list.take();
}

}  // namespace server
