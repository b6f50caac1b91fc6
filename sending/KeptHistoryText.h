#pragma once
// A text of a field's history as section "history" of the settings file keeps it, so that it
// comes back byte for byte: as it stands wherever a line of the file gives it back so (under
// "txtSend1.3", as files always held them), else written with the escapes of the field's "Text
// with escapes" mode under "txtSend1.3.escaped". Pure.
#include <optional>
#include <string>
#include <string_view>

namespace sending {

inline constexpr std::string_view kEscapedKeySuffix = ".escaped";

struct KeptHistoryText {
    std::string value;
    bool escaped = false;  // kept under the key with kEscapedKeySuffix
};

// Nothing for a text whose kept form is longer than a read of the file gives back.
std::optional<KeptHistoryText> keptHistoryText(std::string_view text);

// The text a kept value stands for; an escaped value that does not read (a hand-made one) is
// taken as it stands.
std::string historyTextOf(const KeptHistoryText& kept);

}  // namespace sending
