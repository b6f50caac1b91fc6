// Line framing with editing and its bound, fed in the splits the input's first bytes choose.
// Properties: what comes out is what went in (without editing bytes, nothing is lost, added or
// reordered, whatever the split); no line lacks its CR LF; the partial line never passes the
// bound; a split never changes the lines of a stream without editing bytes.
#include "FuzzCheck.h"
#include "net/LineFramer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLimit = 64;

struct Outcome {
    std::vector<std::string> lines;
    std::string rest;
    bool overflow = false;
};

Outcome frame(const std::string& stream, const std::vector<std::size_t>& cuts, bool edit)
{
    net::LineFramer framer(kLimit);
    framer.setLineEdit(edit);
    Outcome out;
    std::size_t at = 0;
    for (std::size_t i = 0; i <= cuts.size() && at <= stream.size(); ++i) {
        const std::size_t size = i < cuts.size() ? std::min(cuts[i], stream.size() - at) : stream.size() - at;
        if (!framer.feed(std::string_view(stream).substr(at, size))) {
            out.overflow = true;
            return out;
        }
        at += size;
        while (auto line = framer.nextLine()) {
            FUZZ_CHECK(line->size() >= 2 && line->compare(line->size() - 2, 2, "\r\n") == 0);
            out.lines.push_back(std::move(*line));
        }
        // Between arrivals the partial line stays within the bound (a tab adds at most 8).
        FUZZ_CHECK(framer.pendingSize() <= kLimit + 8);
    }
    out.rest = framer.takeRest();
    FUZZ_CHECK(framer.pendingSize() == 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // First byte: how many split sizes follow (each one byte); the rest is the stream.
    const std::size_t splits = std::min<std::size_t>(data[0] % 8, size - 1);
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < splits; ++i)
        cuts.push_back(data[1 + i]);
    const std::string stream(reinterpret_cast<const char*>(data) + 1 + splits, size - 1 - splits);

    const Outcome edited = frame(stream, cuts, true);
    const Outcome raw = frame(stream, cuts, false);
    const Outcome whole = frame(stream, {}, false);
    // A stream whose every line fits the bound never overflows, however it is cut (a line
    // longer than the bound may pass when it arrives whole, and is refused when cut).
    std::size_t longest = 0;
    for (std::size_t from = 0; from <= stream.size();) {
        const std::size_t end = stream.find("\r\n", from);
        const std::size_t length = (end == std::string::npos ? stream.size() : end + 2) - from;
        longest = std::max(longest, length);
        if (end == std::string::npos)
            break;
        from = end + 2;
    }
    if (longest <= kLimit)
        FUZZ_CHECK(!raw.overflow && !whole.overflow);
    if (!raw.overflow && !whole.overflow) {
        std::string joined;
        for (const auto& line : raw.lines)
            joined += line;
        FUZZ_CHECK(joined + raw.rest == stream);
        FUZZ_CHECK(raw.lines == whole.lines && raw.rest == whole.rest);
    }
    if (stream.find_first_of(std::string("\x08\x09", 2)) == std::string::npos && !edited.overflow) {
        // With nothing to edit, editing changes nothing.
        FUZZ_CHECK(edited.lines == raw.lines && edited.rest == raw.rest);
    }
    return 0;
}
