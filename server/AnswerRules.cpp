/*
 * Turns the rules' texts into bytes once, when they are set, so that answering a line only
 * compares bytes. set() encodes and checks the texts before it replaces anything, and answerFor()
 * then walks the compiled rules in their order. The name tables serve the settings file in both
 * directions.
 */
#include "server/AnswerRules.h"

#include "base/CountText.h"
#include "base/NamedValues.h"
#include "sending/KeptHistoryText.h"
#include "settings/IniDocument.h"

#include <array>
#include <utility>

namespace server {
namespace {

// Written and read through the same table, so a saved name gives back its value; a changed
// spelling would no longer be found in files saved earlier.
constexpr std::array<std::pair<AnswerMode, std::string_view>, 4> kModes{{{AnswerMode::Commands, "commands"},
                                                                         {AnswerMode::Echo, "echo"},
                                                                         {AnswerMode::Silent, "silent"},
                                                                         {AnswerMode::Rules, "rules"}}};
constexpr std::array<std::pair<LineMatch, std::string_view>, 3> kMatches{
    {{LineMatch::Equals, "equals"}, {LineMatch::StartsWith, "starts"}, {LineMatch::Contains, "contains"}}};

// An empty match equals only an empty line, but every line starts with it and contains it, so such
// a rule hides those after it.
bool matches(LineMatch when, std::string_view line, std::string_view match)
{
    switch (when) {
    case LineMatch::Equals: return line == match;
    case LineMatch::StartsWith: return line.starts_with(match);
    case LineMatch::Contains: return line.find(match) != std::string_view::npos;
    }
    return false;
}

}  // namespace

std::optional<sending::EncodeError> unkeptTextError(std::string_view text)
{
    // Kept the way a send field's history keeps its texts: as it stands where a line of the file
    // gives it back so, else with escapes; what counts is the bytes as they stand in the file.
    if (sending::keptHistoryText(text))
        return std::nullopt;
    // The length 3 is given because the literal would otherwise end at its NUL, and that byte
    // would not be looked for.
    const bool asItStands = text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
    std::size_t written = 0;
    std::size_t firstUnkept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t before = written;
        written += asItStands ? 1 : sending::escapedText(text.substr(i, 1)).size();
        // True for one byte at most, since written never shrinks. With a limit of 2,047 and 2,600
        // plain bytes it is index 2047, where written goes from 2,047 to 2,048, so the column is
        // 2048.
        if (before <= settings::kMaxReadValueBytes && written > settings::kMaxReadValueBytes)
            firstUnkept = i;
    }
    return sending::EncodeError{firstUnkept + 1, firstUnkept,
                                "Too long to keep: " + base::groupedCount(written) + " bytes" +
                                    (asItStands ? "" : " as written with escapes") + ", at most " +
                                    base::groupedCount(settings::kMaxReadValueBytes)};
}

std::string answerModeLine(AnswerMode mode, std::size_t rules)
{
    switch (mode) {
    case AnswerMode::Commands: return "Answers: the commands exit, time, who and exception";
    case AnswerMode::Echo: return "Answers: every byte sent back as it came";
    case AnswerMode::Silent: return "Answers: none, not even the banner";
    case AnswerMode::Rules: return "Answers: by " + std::to_string(rules) + (rules == 1 ? " rule" : " rules");
    }
    return {};
}

std::string ruleProblemText(const RuleProblem& problem)
{
    return "Rule " + std::to_string(problem.rule) + (problem.inAnswer ? ", answer: " : ", line: ") +
           problem.error.message;
}

std::optional<RuleProblem> AnswerRules::set(std::vector<AnswerRule> rules)
{
    // Built apart from compiled_, so that a return at a bad text leaves the old rules and their
    // bytes in force.
    std::vector<Compiled> compiled;
    compiled.reserve(rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const AnswerRule& rule = rules[i];
        // No line end is added, as the lines to compare come with theirs taken off.
        sending::Encoded match = sending::encodeForSending(rule.match, rule.matchAs, sending::LineEnd::None);
        if (match.error)
            return RuleProblem{i + 1, false, *match.error};
        if (auto unkept = unkeptTextError(rule.match))
            return RuleProblem{i + 1, false, std::move(*unkept)};
        sending::Encoded answer = sending::encodeForSending(rule.answer, rule.answerAs, rule.lineEnd);
        if (answer.error)
            return RuleProblem{i + 1, true, *answer.error};
        if (auto unkept = unkeptTextError(rule.answer))
            return RuleProblem{i + 1, true, std::move(*unkept)};
        compiled.push_back({rule.when, std::move(match.bytes), std::move(answer.bytes)});
    }
    // Replaced together, so that rules() and answerFor() speak of the same rules.
    rules_ = std::move(rules);
    compiled_ = std::move(compiled);
    return std::nullopt;
}

// The pointer leads into compiled_, so it holds only until the next set() that succeeds. A
// matching rule whose answer is empty still gives a pointer, not null.
const std::string* AnswerRules::answerFor(std::string_view line) const
{
    for (const Compiled& rule : compiled_)
        if (matches(rule.when, line, rule.match))
            return &rule.answer;
    return nullptr;
}

std::string_view settingOf(AnswerMode mode) { return base::nameIn(kModes, mode); }
std::string_view settingOf(LineMatch match) { return base::nameIn(kMatches, match); }
std::optional<AnswerMode> answerModeOfSetting(std::string_view setting) { return base::valueIn(kModes, setting); }
std::optional<LineMatch> lineMatchOfSetting(std::string_view setting) { return base::valueIn(kMatches, setting); }

}  // namespace server
