#pragma once
// How the test server answers what its sessions send, besides showing every line: its command
// protocol, every byte sent back as it came, nothing at all, or the user's rules, each "when a
// line equals / starts with / contains X, send Y". Pure: the rules as the user wrote them in, the
// bytes of the first matching rule's answer out.
#include "sending/SendEncoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

enum class AnswerMode { Commands, Echo, Silent, Rules };
enum class LineMatch { Equals, StartsWith, Contains };

// A rule as the user wrote it: its texts in their send modes, as the settings file keeps them.
struct AnswerRule {
    LineMatch when = LineMatch::Equals;
    std::string match;
    sending::SendMode matchAs = sending::SendMode::Text;
    std::string answer;
    sending::SendMode answerAs = sending::SendMode::Text;
    sending::LineEnd lineEnd = sending::LineEnd::CrLf;
    bool operator==(const AnswerRule&) const = default;
};

// A text of a rule that does not read in its mode, or that the settings file cannot keep.
struct RuleProblem {
    std::size_t rule = 0;  // 1-based
    bool inAnswer = false;
    sending::EncodeError error;
};
// "Rule 2, answer: Not hex at column 3: 'g'"
std::string ruleProblemText(const RuleProblem& problem);

// Why the settings file cannot keep a rule's text whole ("Too long to keep: 2,600 bytes, at most
// 2,047", counted as the file would hold it), its column the first byte that would be lost; nothing
// for a text it keeps. A read gives back at most settings::kMaxReadValueBytes of a value.
std::optional<sending::EncodeError> unkeptTextError(std::string_view text);

class AnswerRules {
public:
    // Takes the rules when every text reads in its mode and the settings file keeps it whole, so
    // that the rules a restart brings back are these; else keeps the ones it had and says which
    // text does not.
    std::optional<RuleProblem> set(std::vector<AnswerRule> rules);
    const std::vector<AnswerRule>& rules() const { return rules_; }

    // The answer of the first rule that matches the line (its line end taken off), bytes and
    // line end; nothing when none does. Bytes compare exactly, case included.
    const std::string* answerFor(std::string_view line) const;

private:
    struct Compiled {
        LineMatch when;
        std::string match;
        std::string answer;
    };
    std::vector<AnswerRule> rules_;
    std::vector<Compiled> compiled_;
};

// The pane's line that says how the server answers from now on: "Answers: the commands exit, time,
// who and exception", "Answers: every byte sent back as it came", "Answers: none, not even the
// banner", "Answers: by 3 rules".
std::string answerModeLine(AnswerMode mode, std::size_t rules);

// The names the settings file keeps them by ("commands", "echo", "silent", "rules"; "equals",
// "starts", "contains"), and back; nothing for a name that is none of them.
std::string_view settingOf(AnswerMode mode);
std::string_view settingOf(LineMatch match);
std::optional<AnswerMode> answerModeOfSetting(std::string_view setting);
std::optional<LineMatch> lineMatchOfSetting(std::string_view setting);

}  // namespace server
