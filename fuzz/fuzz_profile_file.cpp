// The profile file parser and editor. Properties: a file read and written back reads the same;
// a value written is read back exactly (up to a line break, which a line cannot hold), also after
// the file is written out and read in again; writing one key leaves every other key as it was,
// and so does taking it out again; a value read back is never longer than the bound, and whole
// exactly where readsBackWhole says; a send field's history text comes back byte for byte.
#include "FuzzCheck.h"
#include "sending/KeptHistoryText.h"
#include "settings/IniDocument.h"
#include "settings/IniInteger.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> splitOnZero(std::string_view bytes, std::size_t parts)
{
    std::vector<std::string> out;
    while (out.size() + 1 < parts) {
        const std::size_t zero = bytes.find('\0');
        if (zero == std::string_view::npos)
            break;
        out.emplace_back(bytes.substr(0, zero));
        bytes.remove_prefix(zero + 1);
    }
    out.emplace_back(bytes);
    out.resize(parts);
    return out;
}

bool sameAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parts = splitOnZero(std::string_view(reinterpret_cast<const char*>(data), size), 4);
    const std::string& file = parts[0];
    const std::string& section = parts[1];
    const std::string& key = parts[2];
    const std::string& value = parts[3];

    const settings::IniDocument doc = settings::IniDocument::parse(file);
    const std::string written = doc.serialize();
    FUZZ_CHECK(settings::IniDocument::parse(written).serialize() == written);

    // Keys the program itself keeps, looked at before and after the write.
    const std::pair<const char*, const char*> probes[] = {
        {"server", "port"}, {"client1", "ip"}, {"client2", "port"}, {"form", "NormPos"}};
    std::vector<std::optional<std::string>> before;
    for (const auto& [s, k] : probes)
        before.push_back(doc.value(s, k));

    settings::IniDocument edited = doc;
    try {
        edited.setValue(section, key, value);
    } catch (const std::invalid_argument&) {
        return 0;  // a name no file line could hold
    }
    const std::string expected = value.substr(0, value.find_first_of(std::string("\r\n\0", 3)));
    FUZZ_CHECK(edited.value(section, key) == expected);
    const auto reread = settings::IniDocument::parse(edited.serialize());
    FUZZ_CHECK(reread.value(section, key) == expected);
    for (std::size_t i = 0; i < std::size(probes); ++i) {
        if (sameAscii(probes[i].first, section) && sameAscii(probes[i].second, key))
            continue;
        FUZZ_CHECK(reread.value(probes[i].first, probes[i].second) == before[i]);
    }
    FUZZ_CHECK(settings::readsBackWhole(value) == (settings::clipReadValue(expected) == value));

    // Taken out again, the key is gone, in the document and in the file written from it, and
    // every other key is as it was.
    settings::IniDocument removed = edited;
    removed.removeKey(section, key);
    const auto rereadRemoved = settings::IniDocument::parse(removed.serialize());
    FUZZ_CHECK(!removed.value(section, key) && !rereadRemoved.value(section, key));
    for (const auto& [s, k] : probes)
        if (!(sameAscii(s, section) && sameAscii(k, key)))
            FUZZ_CHECK(rereadRemoved.value(s, k) == reread.value(s, k));

    // A text a send field's history keeps comes back from any file byte for byte.
    if (const auto kept = sending::keptHistoryText(value)) {
        const std::string historyKey = kept->escaped ? "txtSend1.1" + std::string(sending::kEscapedKeySuffix) : "txtSend1.1";
        settings::IniDocument history = doc;
        history.setValue("history", historyKey, kept->value);
        const auto back = settings::IniDocument::parse(history.serialize()).value("history", historyKey);
        FUZZ_CHECK(back && sending::historyTextOf({settings::clipReadValue(*back), kept->escaped}) == value);
    }

    const std::string clipped = settings::clipReadValue(value);
    FUZZ_CHECK(clipped.size() <= settings::kMaxReadValueBytes);
    FUZZ_CHECK(value.compare(0, clipped.size(), clipped) == 0);

    if (const auto n = settings::parseIniInteger(value))
        FUZZ_CHECK(settings::parseIniInteger(settings::iniIntegerText(*n)) == n);
    return 0;
}
