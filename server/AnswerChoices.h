#pragma once
// How the server answers, kept in the settings file between runs, in section "answers": "mode"
// ("echo", "silent", "rules"; never written while the commands were never left), "rules" (how
// many), and for each rule "1.when" ("equals", "starts", "contains"), "1.line", "1.lineas",
// "1.answer", "1.answeras" ("text", "escapes", "hex") and "1.lineend". A text is kept as a send
// field's history keeps its texts: as it stands where a line of the file gives it back so, else
// with escapes under "1.line.escaped" or "1.answer.escaped". The section holds exactly the rules
// there are. A rule that does not read is left out as the file is read, and a line says which
// and why. Pure.
#include "server/AnswerRules.h"
#include "settings/IniDocument.h"
#include "settings/IniEntry.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace server {

struct AnswerChoices {
    AnswerMode mode = AnswerMode::Commands;
    AnswerRules rules;
    // The rules' keys the file holds, as far as this run knows (lower case): those that the
    // rules have no more go at the next save.
    std::set<std::string> ruleKeysKnown;
};

// The pane's lines for the rules left out ("Answers: rule 3 left out: 3.answer: not hex at column
// 5: 'g'"); a file that is not there reads as one that holds no section.
std::vector<std::string> loadAnswerChoices(const settings::IniDocument* file, AnswerChoices& choices);
// What a save writes and takes out of the section; the keys written become known.
std::vector<settings::IniEntry> answerChoiceEntries(AnswerChoices& choices);

}  // namespace server
