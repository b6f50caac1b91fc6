#include "server/AnswerChoices.h"

#include "base/Ascii.h"
#include "sending/KeptHistoryText.h"
#include "settings/IniInteger.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace server {
namespace {

constexpr const char* kSection = "answers";
constexpr std::size_t kMostRules = 1000;

std::string key(std::size_t rule, std::string_view name)
{
    return std::to_string(rule) + "." + std::string(name);
}

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), base::asciiLower);
    return lower;
}

// "3.line", "12.answer.escaped": a key of a rule, whichever this version writes; "mode" is none.
bool isRuleKey(std::string_view name)
{
    const std::size_t dot = name.find('.');
    return dot != 0 && dot != std::string_view::npos &&
           std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::string startingLowerCase(std::string text)
{
    if (!text.empty())
        text.front() = base::asciiLower(text.front());
    return text;
}

// A rule's key as the file holds it, or why it does not read.
class RuleReader {
public:
    RuleReader(const settings::IniDocument& file, std::size_t rule) : file_(file), rule_(rule) {}

    std::optional<std::string> stored(std::string_view name) const { return file_.value(kSection, key(rule_, name)); }

    // A name of one of the tables; a missing key is the default, where there is one.
    template <typename Value, typename Read>
    std::optional<Value> named(std::string_view name, Read read, std::optional<std::string_view> otherwise,
                               std::string_view choices)
    {
        const std::optional<std::string> value = stored(name);
        if (!value && otherwise)
            return read(*otherwise);
        if (!value)
            return fail(name, "missing; one of " + std::string(choices) + " is needed");
        if (const std::optional<Value> found = read(*value))
            return found;
        return fail(name, "'" + *value + "' is none of " + std::string(choices));
    }

    // A text kept as it stands, or else with escapes; where both keys stand, the one as it stands
    // was written last, by a version that knows no escaped keys, as for the history.
    std::optional<std::string> text(std::string_view name)
    {
        const std::string escapedName = std::string(name) + std::string(sending::kEscapedKeySuffix);
        std::optional<std::string> value = stored(name);
        const bool escaped = !value;
        if (escaped)
            value = stored(escapedName);
        // Read whole, not cut where a read of one key would cut it: a text longer than the file
        // keeps is refused with the rule, as the rules' dialog refuses it.
        if (!value)
            return std::string();
        if (!escaped)
            return value;
        sending::Encoded read = sending::encodeForSending(*value, sending::SendMode::Escapes, sending::LineEnd::None);
        if (read.error)
            return fail(escapedName, startingLowerCase(read.error->message));
        return std::move(read.bytes);
    }

    std::optional<std::string> problem() const { return problem_; }

private:
    std::nullopt_t fail(std::string_view name, const std::string& why)
    {
        if (!problem_)
            problem_ = key(rule_, name) + ": " + why;
        return std::nullopt;
    }

    const settings::IniDocument& file_;
    std::size_t rule_;
    std::optional<std::string> problem_;
};

// The rule the file holds as its rule-th, or why it is left out.
std::pair<std::optional<AnswerRule>, std::string> readRule(const settings::IniDocument& file, std::size_t rule)
{
    RuleReader read(file, rule);
    const auto when = read.named<LineMatch>("when", lineMatchOfSetting, std::nullopt, "equals, starts, contains");
    const auto match = read.text("line");
    const auto matchAs = read.named<sending::SendMode>("lineas", sending::sendModeOfSetting, "text", "text, escapes, hex");
    const auto answer = read.text("answer");
    const auto answerAs =
        read.named<sending::SendMode>("answeras", sending::sendModeOfSetting, "text", "text, escapes, hex");
    const auto lineEnd = read.named<sending::LineEnd>("lineend", sending::lineEndOfSetting, "crlf", "crlf, lf, cr, none");
    if (const auto problem = read.problem())
        return {std::nullopt, *problem};
    AnswerRule kept{*when, *match, *matchAs, *answer, *answerAs, *lineEnd};
    AnswerRules alone;
    if (const auto problem = alone.set({kept}))
        return {std::nullopt, key(rule, problem->inAnswer ? "answer" : "line") + ": " +
                                  startingLowerCase(problem->error.message)};
    return {std::move(kept), {}};
}

}  // namespace

std::vector<std::string> loadAnswerChoices(const settings::IniDocument* file, AnswerChoices& choices)
{
    std::vector<std::string> lines;
    if (file == nullptr) {
        choices.rules.set({});
        return lines;
    }
    if (const std::optional<std::string> modeText = file->value(kSection, "mode")) {
        if (const auto mode = answerModeOfSetting(*modeText))
            choices.mode = *mode;
        else
            lines.push_back("Answers: mode=" + *modeText + " is none of commands, echo, silent, rules; the commands answer");
    }
    for (const std::string& name : file->keys(kSection))
        if (isRuleKey(name))
            choices.ruleKeysKnown.insert(lowerCase(name));
    const std::optional<std::string> countText = file->value(kSection, "rules");
    const std::optional<int> stored = settings::parseIniInteger(countText.value_or("0"));
    if (!stored || *stored < 0)
        lines.push_back("Answers: no rule read: rules=" + countText.value_or("") + " is not a count");
    const std::size_t count = static_cast<std::size_t>(std::max(stored.value_or(0), 0));
    if (count > kMostRules)
        lines.push_back("Answers: rules=" + *countText + ": only the first " + std::to_string(kMostRules) +
                        " rules are read");
    std::vector<AnswerRule> rules;
    // One that does not read (edited by hand) is left out, not the others with it.
    for (std::size_t i = 1; i <= std::min(count, kMostRules); ++i) {
        auto [rule, problem] = readRule(*file, i);
        if (rule)
            rules.push_back(std::move(*rule));
        else
            lines.push_back("Answers: rule " + std::to_string(i) + " left out: " + problem);
    }
    choices.rules.set(std::move(rules));
    return lines;
}

std::vector<settings::IniEntry> answerChoiceEntries(AnswerChoices& choices)
{
    std::vector<settings::IniEntry> entries;
    std::set<std::string> written;
    // A value at its default is written only over one the file holds, to take that back.
    const auto keep = [&](const std::string& name, std::string_view value, bool atDefault = false) {
        entries.push_back({kSection, name, std::string(value), atDefault});
        if (isRuleKey(name))
            written.insert(lowerCase(name));
    };
    const auto keepText = [&](const std::string& name, const std::string& text) {
        // The rules take no text the file cannot keep whole.
        const std::optional<sending::KeptHistoryText> kept = sending::keptHistoryText(text);
        keep(kept && kept->escaped ? name + std::string(sending::kEscapedKeySuffix) : name, kept ? kept->value : "");
    };
    keep("mode", settingOf(choices.mode), choices.mode == AnswerMode::Commands);
    const std::vector<AnswerRule>& rules = choices.rules.rules();
    keep("rules", settings::iniIntegerText(static_cast<int>(rules.size())), rules.empty());
    for (std::size_t i = 1; i <= rules.size(); ++i) {
        const AnswerRule& rule = rules[i - 1];
        keep(key(i, "when"), settingOf(rule.when));
        keepText(key(i, "line"), rule.match);
        keep(key(i, "lineas"), sending::settingOf(rule.matchAs));
        keepText(key(i, "answer"), rule.answer);
        keep(key(i, "answeras"), sending::settingOf(rule.answerAs));
        keep(key(i, "lineend"), sending::settingOf(rule.lineEnd));
    }
    // Those of rules removed, and an escaped text's twin from an earlier save, would bring back
    // what is no more.
    for (const std::string& name : choices.ruleKeysKnown)
        if (!written.contains(name))
            entries.push_back({kSection, name, {}, false, true});
    choices.ruleKeysKnown = std::move(written);
    return entries;
}

}  // namespace server
