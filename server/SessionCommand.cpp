#include "server/SessionCommand.h"

namespace server {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Letters a-z and A-Z match their other case; every other byte only itself. Not the C
// library's tolower, whose answer for bytes above 127 depends on the locale.
bool sameWordFoldingAscii(std::string_view line, std::string_view word)
{
    if (line.size() != word.size())
        return false;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < line.size(); ++i)
        if (fold(line[i]) != fold(word[i]))
            return false;
    return true;
}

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

std::string receivedLogLine(std::string_view peerAddress, std::string_view line)
{
    std::string text = "Received from ";
    text.append(peerAddress).append(": '").append(line).append("'");
    return text;
}

std::vector<SessionAction> interpretCommand(std::string_view line, const CommandContext& context)
{
    if (sameWordFoldingAscii(line, "exit"))
        return {{SessionAction::Kind::CloseAfterNotification, {}}};
    if (sameWordFoldingAscii(line, "time"))
        return {send(context.dateTimeNow() + std::string(kLineEnd))};
    if (sameWordFoldingAscii(line, "who"))
        return whoReplies(context);
    if (sameWordFoldingAscii(line, "exception"))
        return {{SessionAction::Kind::PostTestRequest, {}}};
    if (!context.connected)
        return {};
    std::string reply = "Unknown command: '";
    reply.append(line).append("'").append(kLineEnd);
    return {send(std::move(reply))};
}

}  // namespace server
