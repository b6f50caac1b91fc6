#include "panes/RowWrap.h"

#include "panes/Utf8Text.h"

#include <algorithm>
#include <cstring>

namespace panes {
namespace {

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// Rests up to this long are summed before they are walked: most lines fit their row, and a sum
// without a branch per byte tells so several times faster.
constexpr std::size_t kSummedRest = 1024;

// The sum of the advances, a tab counted as a full stop: never less than the row's real width.
std::int64_t widthBound(const unsigned char* bytes, std::size_t n, const WrapMetrics& m)
{
    std::int64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += m.advance[bytes[i]];
        s1 += m.advance[bytes[i + 1]];
        s2 += m.advance[bytes[i + 2]];
        s3 += m.advance[bytes[i + 3]];
    }
    for (; i < n; ++i)
        s0 += m.advance[bytes[i]];
    return s0 + s1 + s2 + s3;
}

}  // namespace

void WrapMetrics::finish()
{
    // A tab never advances further than one stop, so that is its advance when an upper bound will do.
    if (tabStop > 0)
        advance['\t'] = tabStop;
    widest = *std::max_element(advance.begin(), advance.end());
    widestGlyph = std::max(*std::max_element(advance.begin(), advance.begin() + '\t'),
                           *std::max_element(advance.begin() + '\t' + 1, advance.end()));
}

std::size_t nextRowStart(std::string_view line, std::size_t start, const WrapMetrics& m)
{
    const std::size_t n = line.size();
    if (m.width <= 0 || start >= n)
        return n;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    // A character outside ASCII may be wider than its bytes' advances in the table: the sums
    // below hold only for a rest without one. Asked only of a rest short enough to fit a row.
    const bool tableHolds = [&] {
        if (m.characters == nullptr)
            return true;
        return n - start <= kSummedRest && !hasNonAscii(line.substr(start));
    }();
    // A rest that fits even if every byte were the widest needs no summing.
    if (tableHolds && m.widest > 0 && static_cast<std::int64_t>(n - start) * m.widest <= m.width)
        return n;
    // The same without tabs, which are told apart far faster than advances are summed: a log
    // line that fits its row, as most do, is known to fit without a look at each byte's glyph.
    if (tableHolds && m.widestGlyph > 0 && static_cast<std::int64_t>(n - start) * m.widestGlyph <= m.width &&
        std::memchr(bytes + start, '\t', n - start) == nullptr)
        return n;
    if (tableHolds && n - start <= kSummedRest && widthBound(bytes + start, n - start, m) <= m.width)
        return n;
    std::int64_t x = 0;
    std::size_t afterBlank = 0;  // where the next row may start after the last blank seen; 0: none
    for (std::size_t i = start; i < n;) {
        const unsigned char c = bytes[i];
        if (isBlank(c)) {
            // Blanks hang past the edge: they never make a row wrap.
            x = c == '\t' ? nextTabStop(static_cast<std::int32_t>(std::min<std::int64_t>(x, INT32_MAX / 2)), m.tabStop)
                          : x + m.advance[c];
            afterBlank = ++i;
            continue;
        }
        // A row never ends inside a character.
        const CharacterStep step = characterAt(line, i, m);
        x += step.advance;
        if (x > m.width && i > start)
            return afterBlank > start ? afterBlank : i;
        i += step.length;
    }
    return n;
}

int rowsOf(std::string_view line, const WrapMetrics& m)
{
    MetricsRowMeasure measure;
    measure.metrics = m;
    return measure.rowsOf(line);
}

void rowStarts(std::string_view line, const WrapMetrics& m, std::vector<std::uint32_t>& starts)
{
    starts.clear();
    starts.push_back(0);
    for (std::size_t at = nextRowStart(line, 0, m); at < line.size(); at = nextRowStart(line, at, m))
        starts.push_back(static_cast<std::uint32_t>(at));
}

int RowMeasure::rowsOf(std::string_view line) const
{
    int rows = 1;
    for (std::size_t at = nextRowStart(line, 0); at < line.size(); at = nextRowStart(line, at))
        ++rows;
    return rows;
}

std::size_t RowMeasure::rowStart(std::string_view line, int row) const
{
    std::size_t at = 0;
    for (int i = 0; i < row && at < line.size(); ++i)
        at = nextRowStart(line, at);
    return at;
}

std::int32_t rowX(std::string_view line, std::size_t start, std::size_t end, const WrapMetrics& m)
{
    std::int64_t x = 0;
    for (std::size_t i = start; i < end && i < line.size();) {
        if (line[i] == '\t') {
            x = nextTabStop(static_cast<std::int32_t>(x), m.tabStop);
            ++i;
            continue;
        }
        const CharacterStep step = characterAt(line, i, m);
        x += step.advance;
        i += step.length;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(x, INT32_MAX));
}

CharacterStep utf8CharacterAt(std::string_view line, std::size_t at, const WrapMetrics& m)
{
    const std::size_t length = utf8Length(line, at);
    if (length == 1)
        return {1, m.advance[static_cast<unsigned char>(line[at])]};
    return {length, m.characters->advanceOf(utf8CodePoint(line, at, length))};
}

std::size_t nextCharacter(std::string_view line, std::size_t at, const WrapMetrics& m)
{
    if (at >= line.size())
        return line.size();
    return m.characters == nullptr ? at + 1 : at + utf8Length(line, at);
}

std::size_t previousCharacter(std::string_view line, std::size_t at, const WrapMetrics& m)
{
    if (at == 0)
        return 0;
    return m.characters == nullptr ? at - 1 : utf8PreviousStart(line, std::min(at, line.size()));
}

}  // namespace panes
