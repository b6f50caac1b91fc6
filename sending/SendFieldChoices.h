#pragma once
// What each send field keeps in the settings file between runs: its send mode, line end and
// (the UDP field's) broadcast choice in section "send" ("txtSend1.mode", "txtSend1.lineend",
// "udpsend.broadcast"), and the texts sent from it in section "history" ("txtSend1.1", ... oldest
// first; "txtSend1.2.escaped" for one that a line of the file holds only escaped). A choice never
// made is never written; a repeat or a file send is not kept.
#include "settings/TIniFile.h"

#include <vector>

namespace sending {

class SendField;

struct NamedSendField {
    const char* name;  // "txtSend1", as the keys begin
    SendField* field;
};

void loadSendChoices(const settings::IniSnapshot& file, const std::vector<NamedSendField>& fields);
std::vector<settings::IniEntry> sendChoiceEntries(const std::vector<NamedSendField>& fields);

}  // namespace sending
