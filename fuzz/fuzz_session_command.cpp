// The command interpreter. Properties: every reply is a CR LF line; the four commands match
// whole lines with ASCII letters folded and nothing else; anything else is answered, quoting
// the line exactly, only while connected; a line's end is stripped of CR and LF only.
#include "FuzzCheck.h"
#include "server/SessionCommand.h"

#include <cstdint>
#include <string>

namespace {

// Folds by byte range, so the locale has no say and bytes above 127 stay as they are.
std::string foldAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool endsWithCrLf(const std::string& s)
{
    return s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Bit 0 of the first byte is the connected flag and the other bits modulo 5 give 0 to 4
    // sessions: 7 means connected with 3 sessions.
    const bool connected = data[0] & 1;
    const std::size_t sessions = (data[0] >> 1) % 5;
    const std::string received(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string line(server::stripLineEnd(received));
    // Together the three checks pin the result: the line is a prefix, only CR and LF were cut, and
    // none is left at its end. "who\r\n\r" must give "who", while a CR inside the line stays.
    FUZZ_CHECK(received.compare(0, line.size(), line) == 0);
    FUZZ_CHECK(received.find_first_not_of("\r\n", line.size()) == std::string::npos);
    FUZZ_CHECK(line.empty() || (line.back() != '\r' && line.back() != '\n'));

    server::CommandContext context;
    context.connected = connected;
    // A fixed clock lets the reply to "time" be compared byte for byte.
    context.dateTimeNow = [] { return std::string("15/12/2026 10:11:12"); };
    context.sessionsOldestFirst = [sessions] {
        std::vector<server::PeerEntry> all;
        // The last address number rises with age order, so the oldest session ends in 1 and the
        // newest in the session count.
        for (std::size_t i = 0; i < sessions; ++i)
            all.push_back({"127.0.0." + std::to_string(i + 1), std::to_string(40000 + i), "15/12/2026"});
        return all;
    };
    const auto actions = server::interpretCommand(line, context);
    for (const auto& action : actions) {
        if (action.kind == server::SessionAction::Kind::Send)
            FUZZ_CHECK(endsWithCrLf(action.bytes));
    }

    using Kind = server::SessionAction::Kind;
    const std::string folded = foldAscii(line);
    // The four commands are tested before the connected flag, so they must give their actions even
    // when not connected.
    if (folded == "exit") {
        FUZZ_CHECK(actions.size() == 1 && actions[0].kind == Kind::CloseAfterNotification);
    } else if (folded == "time") {
        FUZZ_CHECK(actions.size() == 1 && actions[0].bytes == "15/12/2026 10:11:12\r\n");
    } else if (folded == "who") {
        FUZZ_CHECK(actions.size() == sessions + 1);
        FUZZ_CHECK(actions[0].bytes == "There are " + std::to_string(sessions) + " connected users:\r\n");
        if (sessions > 0)
            FUZZ_CHECK(actions[1].bytes.rfind("127.0.0." + std::to_string(sessions) + ":", 0) == 0);  // newest first
    } else if (folded == "exception") {
        FUZZ_CHECK(actions.size() == 1 && actions[0].kind == Kind::PostTestRequest);
    } else if (connected) {
        // The quote is checked against the unfolded line, so the letters keep their case.
        FUZZ_CHECK(actions.size() == 1 && actions[0].bytes == "Unknown command: '" + line + "'\r\n");
    } else {
        FUZZ_CHECK(actions.empty());
    }
    return 0;
}
