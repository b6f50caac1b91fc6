// The rules the server answers by: which rule answers a line and with which bytes, a rule whose
// text does not read, and the pane lines of the server's send field.
#include "server/AnswerRules.h"
#include "server/PeerText.h"
#include "server/ServerSendLines.h"

#include <gtest/gtest.h>

namespace {

using server::AnswerRule;
using server::LineMatch;
using sending::LineEnd;
using sending::SendMode;

// Checks that the first matching rule decides the answer, and that texts given plain, in hex or
// with escapes are matched and sent as the bytes they stand for. A refused set() leaves the rules
// taken earlier answering. The last test uses no rules and pins the wording of the pane's send
// lines. The order of this table matters: "status" also starts with "st", so the exact rule has to
// come before the prefix rule, and the tests pick entries by index.
const std::vector<AnswerRule> kRules = {
    {LineMatch::Equals, "status", SendMode::Text, "OK", SendMode::Text, LineEnd::CrLf},
    {LineMatch::StartsWith, "GET ", SendMode::Text, "HTTP/1.0 200 OK\\r\\n", SendMode::Escapes, LineEnd::CrLf},
    {LineMatch::Contains, "01 02", SendMode::Hex, "06", SendMode::Hex, LineEnd::None},
    {LineMatch::StartsWith, "st", SendMode::Text, "second", SendMode::Text, LineEnd::Lf},
};

TEST(AnswerRules, TheFirstRuleThatMatchesAnswers)
{
    server::AnswerRules rules;
    ASSERT_FALSE(rules.set(kRules));
    struct Row {
        const char* line;
        const char* answer;  // nullptr: none
    };
    // "GET /index" is answered with two line breaks, one from the escapes in the answer and one
    // from LineEnd::CrLf. The hex rule wants its two bytes side by side, so a space between them
    // is no match.
    const Row rows[] = {
        {"status", "OK\r\n"},
        {"status ", "second\n"},       // not equal: the later rule that starts it answers
        {"Status", nullptr},           // bytes compare exactly, case included
        {"GET /index", "HTTP/1.0 200 OK\r\n\r\n"},
        {"GET", nullptr},
        {"ab\x01\x02" "cd", "\x06"},
        {"ab\x01 \x02", nullptr},
        {"stop", "second\n"},
        {"", nullptr},
    };
    for (const Row& row : rows) {
        const std::string* answer = rules.answerFor(row.line);
        if (row.answer == nullptr)
            EXPECT_EQ(answer, nullptr) << row.line;
        else
            EXPECT_EQ(answer != nullptr ? *answer : "<none>", row.answer) << row.line;
    }
}

TEST(AnswerRules, AnEmptyTextMatchesAsItSays)
{
    server::AnswerRules rules;
    // Both rules match an empty line, so their order decides there. "x" does not equal the empty
    // text but contains it, as every line does.
    ASSERT_FALSE(rules.set({{LineMatch::Equals, "", SendMode::Text, "empty", SendMode::Text, LineEnd::None},
                            {LineMatch::Contains, "", SendMode::Text, "any", SendMode::Text, LineEnd::None}}));
    EXPECT_EQ(*rules.answerFor(""), "empty");
    EXPECT_EQ(*rules.answerFor("x"), "any");
}

TEST(AnswerRules, ARuleThatDoesNotReadIsNamedAndTheOldRulesStay)
{
    server::AnswerRules rules;
    ASSERT_FALSE(rules.set({kRules[0]}));
    std::vector<AnswerRule> bad = kRules;
    // Index 2 is reported as rule 3, since problems count rules from 1; the g is the fifth
    // character, hence column 5.
    bad[2].answer = "06 0g";
    const auto problem = rules.set(bad);
    ASSERT_TRUE(problem);
    EXPECT_EQ(server::ruleProblemText(*problem), "Rule 3, answer: Not hex at column 5: 'g'");
    EXPECT_EQ(problem->error.column, 5u);
    EXPECT_EQ(rules.rules(), std::vector<AnswerRule>{kRules[0]});
    EXPECT_EQ(*rules.answerFor("status"), "OK\r\n");

    // Starts again from the good table, so that rule 2 is the only one that does not read. The
    // column is that of the q, 6, not of the backslash before it.
    bad = kRules;
    bad[1].match = "GET \\q";
    bad[1].matchAs = SendMode::Escapes;
    EXPECT_EQ(server::ruleProblemText(*rules.set(bad)), "Rule 2, line: Unknown escape at column 6: '\\q'");
}

TEST(ServerSendLines, SayWhatWentToWhom)
{
    EXPECT_EQ(server::peerText("127.0.0.1", "57442"), "127.0.0.1:57442");
    std::string line = "a longer line made before, whose room is used again";
    // The count returned covers the prefix and the peer, 8 + 15 = 23 characters, and stops before
    // the colon and the quoted text.
    const std::size_t whose = server::writeQuotedLogLine(line, "Sent to ", "127.0.0.1:57442", "reboot");
    EXPECT_EQ(line, "Sent to 127.0.0.1:57442: 'reboot'");
    EXPECT_EQ(line.substr(0, whose), "Sent to 127.0.0.1:57442");
    EXPECT_EQ(server::sessionCountText(1), "1 session");
    EXPECT_EQ(server::sessionCountText(3), "3 sessions");
    EXPECT_EQ(server::notSentLine(server::noReceiverText("")), "Not sent: no session is connected");
    EXPECT_EQ(server::notSentLine(server::noReceiverText("127.0.0.1:57442")),
              "Not sent: 127.0.0.1:57442 is no longer connected");
    EXPECT_EQ(server::runBeginsLine(true, "3 sessions"), "Sending a file to 3 sessions");
    EXPECT_EQ(server::runBeginsLine(false, "127.0.0.1:5"), "Repeating to 127.0.0.1:5");
    // 4259840 / 1048576 is 4.0625, shown as 4.1. The repeating form below leaves the amount out.
    EXPECT_EQ(server::receiverLeftLine(true, "127.0.0.1:5", 4259840, "the session ended", 7),
              "Sending to 127.0.0.1:5 stopped after 4.1 MiB (4259840 bytes): the session ended; the send goes on to 7 "
              "sessions");
    EXPECT_EQ(server::receiverLeftLine(false, "127.0.0.1:5", 12, "the session ended", 1),
              "Repeating to 127.0.0.1:5 stopped: the session ended; the send goes on to 1 session");
    EXPECT_EQ(server::droppedLine("127.0.0.1:5", 64 << 20, 2),
              "Dropped 127.0.0.1:5: more than 64.0 MiB would wait to be sent to it; the send goes on to 2 sessions");
    // With no receiver left, the clause about the send going on is dropped.
    EXPECT_EQ(server::droppedLine("127.0.0.1:5", 64 << 20, 0), "Dropped 127.0.0.1:5: more than 64.0 MiB would wait to be sent to it");
}

}  // namespace
