/*
 * Joins the pane's lines from their arguments alone, keeping no state between calls. The two write
 * functions fill a string the caller owns and share one form through writeQuotedLogLine; the
 * others return new strings. Both lines that tell of a lost receiver end through goesOnTo, so the
 * clause about the remaining sessions reads the same in each.
 */
#include "server/ServerSendLines.h"

#include "base/ShownBytes.h"
#include "sending/SendReport.h"

namespace server {

// Neither `name` nor `bytes` may point into `into`, which is overwritten before they are read.
std::size_t writeQuotedLogLine(std::string& into, std::string_view whose, std::string_view name, std::string_view bytes)
{
    into.assign(whose).append(name);
    const std::size_t length = into.size();
    into.append(": '").append(bytes).append("'");
    return length;
}

std::size_t writeSentLogLine(std::string& into, std::string_view to, std::string_view bytes)
{
    return writeQuotedLogLine(into, "Sent to ", to, base::shownAsEscapes(bytes));
}

std::string sessionCountText(std::size_t sessions)
{
    return std::to_string(sessions) + (sessions == 1 ? " session" : " sessions");
}

std::string noReceiverText(std::string_view gonePeer)
{
    return gonePeer.empty() ? std::string("no session is connected") : std::string(gonePeer) + " is no longer connected";
}

std::string notSentLine(std::string_view why)
{
    return "Not sent: " + std::string(why);
}

std::string runBeginsLine(bool file, std::string_view to)
{
    return (file ? "Sending a file to " : "Repeating to ") + std::string(to);
}

namespace {

// With no others left the clause is empty, and the line simply ends after its reason.
std::string goesOnTo(std::size_t others)
{
    return others == 0 ? std::string() : "; the send goes on to " + sessionCountText(others);
}

}  // namespace

std::string receiverLeftLine(bool file, std::string_view peer, std::uint64_t reached, std::string_view why,
                             std::size_t others)
{
    std::string line = (file ? "Sending to " : "Repeating to ") + std::string(peer) + " stopped";
    // Only a file send tells how far it got; for a repeat `reached` is ignored.
    if (file)
        line += " after " + sending::exactSizeText(reached);
    return line + ": " + std::string(why) + goesOnTo(others);
}

std::string droppedLine(std::string_view peer, std::uint64_t bound, std::size_t others)
{
    return "Dropped " + std::string(peer) + ": more than " + sending::sizeText(bound) + " would wait to be sent to it" +
           goesOnTo(others);
}

std::string answersHeldLine(std::string_view peer)
{
    return "No answers to " + std::string(peer) + " while a file is being sent to it";
}

}  // namespace server
