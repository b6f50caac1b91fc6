#include "server/SessionCommand.h"

#include "base/Ascii.h"

namespace server {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

SessionAction send(std::string bytes)
{
    return {SessionAction::Kind::Send, std::move(bytes)};
}

std::vector<SessionAction> whoReplies(const CommandContext& context)
{
    const std::vector<PeerEntry> sessions = context.sessionsOldestFirst();
    std::vector<SessionAction> replies;
    replies.reserve(sessions.size() + 1);
    replies.push_back(send("There are " + std::to_string(sessions.size()) + " connected users:" + std::string(kLineEnd)));
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
        replies.push_back(send(it->address + ":" + it->port + " " + it->connectedAtText + std::string(kLineEnd)));
    return replies;
}

}  // namespace

std::string stripLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

std::string receivedFrom(std::string_view peerAddress)
{
    return std::string("Received from ").append(peerAddress);
}

std::string receivedLogLine(std::string_view peerAddress, std::string_view line)
{
    std::string text = receivedFrom(peerAddress);
    text.append(": '").append(line).append("'");
    return text;
}

std::vector<SessionAction> interpretCommand(std::string_view line, const CommandContext& context)
{
    if (base::equalsIgnoringAsciiCase(line, "exit"))
        return {{SessionAction::Kind::CloseAfterNotification, {}}};
    if (base::equalsIgnoringAsciiCase(line, "time"))
        return {send(context.dateTimeNow() + std::string(kLineEnd))};
    if (base::equalsIgnoringAsciiCase(line, "who"))
        return whoReplies(context);
    if (base::equalsIgnoringAsciiCase(line, "exception"))
        return {{SessionAction::Kind::PostTestRequest, {}}};
    if (!context.connected)
        return {};
    std::string reply = "Unknown command: '";
    reply.append(line).append("'").append(kLineEnd);
    return {send(std::move(reply))};
}

}  // namespace server
