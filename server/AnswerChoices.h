#pragma once
// How the server answers, kept in the settings file between runs, in section "answers": "mode"
// ("echo", "silent", "rules"; never written while the commands were never left), "rules" (how
// many), and for each rule "1.when" ("equals", "starts", "contains"), "1.line", "1.lineas",
// "1.answer", "1.answeras" ("text", "escapes", "hex") and "1.lineend". A rule that no longer
// reads is left out as the file is read.
#include "server/AnswerRules.h"
#include "settings/TIniFile.h"

#include <cstddef>
#include <vector>

namespace server {

struct AnswerChoices {
    AnswerMode mode = AnswerMode::Commands;
    AnswerRules rules;
    // How many rules the file held when read: those beyond the rules written are emptied.
    std::size_t rulesRead = 0;
};

void loadAnswerChoices(const settings::IniSnapshot& file, AnswerChoices& choices);
std::vector<settings::IniEntry> answerChoiceEntries(const AnswerChoices& choices);

}  // namespace server
