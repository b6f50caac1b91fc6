// What a board sends, as a console pane reads it, fed in the splits the input's first bytes choose.
// Properties of the terminal code filter: a split never changes what shows; what shows holds no
// ESC and no C0 control but LF and TAB (and CR only before LF); nothing is added (what shows is
// never longer than what came). Properties of the UTF-8 cuts: every character is 1 to 4 bytes, the
// cuts forward and backward meet at the same boundaries, and a multi-byte character's code point
// is written back as its own bytes.
#include "FuzzCheck.h"
#include "panes/TerminalCodeFilter.h"
#include "panes/Utf8Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string shownThrough(std::string_view bytes, const std::vector<std::size_t>& cuts, bool utf8)
{
    panes::TerminalCodeFilter filter(utf8);
    std::string shown;
    std::size_t at = 0;
    for (std::size_t i = 0; i <= cuts.size() && at <= bytes.size(); ++i) {
        const std::size_t size = i < cuts.size() ? std::min(cuts[i], bytes.size() - at) : bytes.size() - at;
        filter.feed(bytes.substr(at, size), shown);
        at += size;
    }
    return shown;
}

void checkFilter(std::string_view bytes, const std::vector<std::size_t>& cuts, bool utf8)
{
    const std::string whole = shownThrough(bytes, {}, utf8);
    FUZZ_CHECK(shownThrough(bytes, cuts, utf8) == whole);
    FUZZ_CHECK(whole.size() <= bytes.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const auto c = static_cast<unsigned char>(whole[i]);
        FUZZ_CHECK(c != 0x1B);
        if (c < 0x20 && c != '\n' && c != '\t')
            FUZZ_CHECK(c == '\r' && i + 1 < whole.size() && whole[i + 1] == '\n');
    }
}

void checkUtf8Cuts(std::string_view bytes)
{
    std::vector<std::size_t> forward;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = panes::utf8Length(bytes, at);
        FUZZ_CHECK(length >= 1 && length <= 4 && at + length <= bytes.size());
        if (length > 1) {
            std::string again;
            panes::appendUtf8(again, panes::utf8CodePoint(bytes, at, length));
            FUZZ_CHECK(again == bytes.substr(at, length));
        }
        forward.push_back(at);
        at += length;
    }
    std::vector<std::size_t> backward;
    for (std::size_t at = bytes.size(); at > 0;) {
        const std::size_t start = panes::utf8PreviousStart(bytes, at);
        FUZZ_CHECK(start < at);
        backward.insert(backward.begin(), start);
        at = start;
    }
    FUZZ_CHECK(forward == backward);
    FUZZ_CHECK(panes::utf8OpenTail(bytes) <= 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose two cuts; the rest is what the board sent.
    const std::vector<std::size_t> cuts{data[0] % 17u, data[1] % 29u};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    checkFilter(bytes, cuts, false);
    checkFilter(bytes, cuts, true);
    checkUtf8Cuts(bytes);
    return 0;
}
