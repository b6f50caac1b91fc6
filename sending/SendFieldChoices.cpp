#include "sending/SendFieldChoices.h"

#include "sending/KeptHistoryText.h"
#include "sending/SendField.h"

#include <string>

namespace sending {
namespace {

constexpr const char* kSend = "send";
constexpr const char* kHistory = "history";
// A key that is never written, for telling a missing key from an empty value.
constexpr const char* kMissing = "\x01";

}  // namespace

void loadSendChoices(const settings::IniSnapshot& file, const std::vector<NamedSendField>& fields)
{
    for (const NamedSendField& f : fields) {
        const std::string name = f.name;
        if (const auto mode = sendModeOfSetting(file.ReadString(kSend, name + ".mode", "")))
            f.field->setMode(*mode);
        if (const auto end = lineEndOfSetting(file.ReadString(kSend, name + ".lineend", "")))
            f.field->setLineEnd(*end);
        if (f.field->hasBroadcast() && file.ReadString(kSend, name + ".broadcast", "0") == "1")
            f.field->setBroadcast(true);
        std::vector<std::string> texts;
        for (std::size_t i = 1; i <= SendHistory::kKept; ++i) {
            // Where both keys stand, the one as it stands was written last: by a program that
            // knows no escaped keys.
            const std::string key = name + "." + std::to_string(i);
            KeptHistoryText kept{file.ReadString(kHistory, key, kMissing), false};
            if (kept.value == kMissing)
                kept = {file.ReadString(kHistory, key + std::string(kEscapedKeySuffix), kMissing), true};
            if (kept.value == kMissing)
                break;
            texts.push_back(historyTextOf(kept));
        }
        f.field->history().setTexts(texts);
    }
}

std::vector<settings::IniEntry> sendChoiceEntries(const std::vector<NamedSendField>& fields)
{
    std::vector<settings::IniEntry> entries;
    // A value at its default is written only over one the file holds, to take that back.
    auto keep = [&](const char* section, const std::string& key, std::string_view value, std::string_view unset) {
        entries.push_back({section, key, std::string(value), value == unset});
    };
    for (const NamedSendField& f : fields) {
        const std::string name = f.name;
        keep(kSend, name + ".mode", settingOf(f.field->mode()), settingOf(SendMode::Text));
        keep(kSend, name + ".lineend", settingOf(f.field->lineEnd()), settingOf(f.field->defaultLineEnd()));
        if (f.field->hasBroadcast())
            keep(kSend, name + ".broadcast", f.field->broadcast() ? "1" : "0", "0");
        std::size_t n = 0;
        for (const std::string& text : f.field->history().texts()) {
            const std::optional<KeptHistoryText> kept = keptHistoryText(text);
            if (!kept)
                continue;
            const std::string key = name + "." + std::to_string(++n);
            const std::string escapedKey = key + std::string(kEscapedKeySuffix);
            // One key per entry: the other, left from an earlier save, would bring back another text.
            entries.push_back({kHistory, kept->escaped ? key : escapedKey, {}, false, true});
            entries.push_back({kHistory, kept->escaped ? escapedKey : key, kept->value, false});
        }
    }
    return entries;
}

}  // namespace sending
