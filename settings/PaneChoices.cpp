#include "settings/PaneChoices.h"

#include "panes/LogPane.h"

namespace settings {
namespace {

constexpr const char* kLogs = "logs";
constexpr const char* kViews = "views";

std::string flag(bool on) { return on ? "1" : "0"; }

}  // namespace

void loadPaneChoices(const IniSnapshot& file, const std::vector<NamedPane>& panes)
{
    for (const NamedPane& p : panes) {
        const std::string name = p.name;
        p.pane->setHexView(file.ReadString(kViews, name + ".hex", "0") == "1");
        p.pane->setTimeStamps(file.ReadString(kViews, name + ".timestamps", "0") == "1");
        // A text that names none of the choices (edited by hand) leaves the pane's own.
        if (const auto kept = panes::linesKeptFromText(file.ReadString(kViews, name + ".lines", ""),
                                                        p.pane->defaultLinesKept()))
            p.pane->chooseLinesKept(*kept);
        // Where no choice is kept, the pane's own default stands.
        p.pane->chooseTextAsUtf8(file.ReadString(kViews, name + ".utf8", flag(p.pane->textAsUtf8ByDefault())) == "1");
        p.pane->chooseHideTerminalCodes(
            file.ReadString(kViews, name + ".terminalcodes", flag(p.pane->hideTerminalCodesByDefault())) == "1");
        const std::string log = file.ReadString(kLogs, name, "");
        if (!log.empty())
            p.pane->startLog(QString::fromStdString(log), true);
    }
}

std::vector<IniEntry> paneChoiceEntries(const std::vector<NamedPane>& panes)
{
    std::vector<IniEntry> entries;
    // A value at its default is written only over one the file holds, to take that back.
    auto keep = [&](const char* section, const std::string& key, const std::string& value, const std::string& unset) {
        entries.push_back({section, key, value, value == unset});
    };
    for (const NamedPane& p : panes) {
        const std::string name = p.name;
        keep(kLogs, name, p.pane->logFile().toStdString(), "");
        keep(kViews, name + ".hex", flag(p.pane->hexView()), "0");
        keep(kViews, name + ".timestamps", flag(p.pane->timeStamps()), "0");
        keep(kViews, name + ".lines", panes::linesKeptText(p.pane->linesKept()),
             panes::linesKeptText(p.pane->defaultLinesKept()));
        keep(kViews, name + ".utf8", flag(p.pane->textAsUtf8()), flag(p.pane->textAsUtf8ByDefault()));
        keep(kViews, name + ".terminalcodes", flag(p.pane->hideTerminalCodes()),
             flag(p.pane->hideTerminalCodesByDefault()));
    }
    return entries;
}

}  // namespace settings
