#include "server/AnswerChoices.h"

#include "settings/IniInteger.h"

#include <algorithm>
#include <string>

namespace server {
namespace {

constexpr const char* kSection = "answers";
constexpr std::size_t kMostRules = 1000;

std::string key(std::size_t rule, const char* name)
{
    return std::to_string(rule) + "." + name;
}

}  // namespace

void loadAnswerChoices(const settings::IniSnapshot& file, AnswerChoices& choices)
{
    if (const auto mode = answerModeOfSetting(file.ReadString(kSection, "mode", "")))
        choices.mode = *mode;
    const int stored = settings::parseIniInteger(file.ReadString(kSection, "rules", "0")).value_or(0);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(stored, 0)), kMostRules);
    std::vector<AnswerRule> rules;
    for (std::size_t i = 1; i <= count; ++i) {
        AnswerRule rule;
        const auto when = lineMatchOfSetting(file.ReadString(kSection, key(i, "when"), ""));
        const auto matchAs = sending::sendModeOfSetting(file.ReadString(kSection, key(i, "lineas"), "text"));
        const auto answerAs = sending::sendModeOfSetting(file.ReadString(kSection, key(i, "answeras"), "text"));
        const auto lineEnd = sending::lineEndOfSetting(file.ReadString(kSection, key(i, "lineend"), "crlf"));
        if (!when || !matchAs || !answerAs || !lineEnd)
            continue;
        rule.when = *when;
        rule.match = file.ReadString(kSection, key(i, "line"), "");
        rule.matchAs = *matchAs;
        rule.answer = file.ReadString(kSection, key(i, "answer"), "");
        rule.answerAs = *answerAs;
        rule.lineEnd = *lineEnd;
        // One that does not read (edited by hand) is left out, not the others with it.
        AnswerRules alone;
        if (!alone.set({rule}))
            rules.push_back(std::move(rule));
    }
    choices.rules.set(std::move(rules));
    choices.rulesRead = count;
}

std::vector<settings::IniEntry> answerChoiceEntries(const AnswerChoices& choices)
{
    std::vector<settings::IniEntry> entries;
    // A value at its default is written only over one the file holds, to take that back.
    const auto keep = [&](const std::string& name, std::string_view value, bool atDefault) {
        entries.push_back({kSection, name, std::string(value), atDefault});
    };
    keep("mode", settingOf(choices.mode), choices.mode == AnswerMode::Commands);
    const std::vector<AnswerRule>& rules = choices.rules.rules();
    keep("rules", settings::iniIntegerText(static_cast<int>(rules.size())), rules.empty());
    for (std::size_t i = 1; i <= std::max(rules.size(), choices.rulesRead); ++i) {
        const bool gone = i > rules.size();
        const AnswerRule rule = gone ? AnswerRule{} : rules[i - 1];
        keep(key(i, "when"), gone ? "" : settingOf(rule.when), gone);
        keep(key(i, "line"), rule.match, gone);
        keep(key(i, "lineas"), gone ? "" : sending::settingOf(rule.matchAs), gone);
        keep(key(i, "answer"), rule.answer, gone);
        keep(key(i, "answeras"), gone ? "" : sending::settingOf(rule.answerAs), gone);
        keep(key(i, "lineend"), gone ? "" : sending::settingOf(rule.lineEnd), gone);
    }
    return entries;
}

}  // namespace server
