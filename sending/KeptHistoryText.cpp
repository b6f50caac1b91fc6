#include "sending/KeptHistoryText.h"

#include "sending/SendEncoding.h"
#include "settings/IniDocument.h"

namespace sending {

std::optional<KeptHistoryText> keptHistoryText(std::string_view text)
{
    if (settings::readsBackWhole(text))
        return KeptHistoryText{std::string(text), false};
    // Escaping never makes a text shorter: one too long as it stands is not escaped to find out.
    if (text.size() > settings::kMaxReadValueBytes)
        return std::nullopt;
    KeptHistoryText kept{escapedText(text), true};
    if (!settings::readsBackWhole(kept.value))
        return std::nullopt;
    return kept;
}

std::string historyTextOf(const KeptHistoryText& kept)
{
    if (!kept.escaped)
        return kept.value;
    Encoded read = encodeForSending(kept.value, SendMode::Escapes, LineEnd::None);
    return read.error ? kept.value : std::move(read.bytes);
}

}  // namespace sending
