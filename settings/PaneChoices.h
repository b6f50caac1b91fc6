#pragma once
// What the user chose in each log pane's menu, kept in the settings file between runs: the file
// the pane logs to (section "logs", the pane's name as key, empty for none) and its views
// (section "views", "<pane>.hex", "<pane>.timestamps", "<pane>.utf8" and "<pane>.terminalcodes",
// "1" or "0"; "<pane>.lines", the lines kept: "200", "10000", "1000000" or the pane's own count).
// A choice never made is never written, so a file of a user who never opened these menus stays as
// it was; a pane's text choices default to what its owner gave it.
#include "settings/TIniFile.h"

#include <string>
#include <vector>

namespace panes {
class LogPane;
}

namespace settings {

struct NamedPane {
    const char* name;  // "DisplayMemo", as the key
    panes::LogPane* pane;
};

// Each pane takes its stored views, and resumes its log, appending. Never fails; a log that
// cannot be opened is reported by the pane.
void loadPaneChoices(const IniSnapshot& file, const std::vector<NamedPane>& panes);

// The entries that keep the panes' choices now, for the save that writes the other fields.
std::vector<IniEntry> paneChoiceEntries(const std::vector<NamedPane>& panes);

}  // namespace settings
