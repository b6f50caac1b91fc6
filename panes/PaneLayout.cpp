/*
 * Turns a line's wrapped row starts into answers about carets, points and neighbouring rows.
 * rowStarts wraps a line on demand and keeps the result; span, rowOf and the steps up and down
 * read it, and xOf and at build on those to go between a byte column and an x. The word and
 * character steps work on the line's bytes alone and stay within that line. Model and measure are
 * held by reference, so both must outlive the layout.
 */
#include "panes/PaneLayout.h"

#include <algorithm>

namespace panes {
namespace {

// Reaching this count empties the whole cache, not just its oldest entry.
constexpr std::size_t kKeptLines = 4096;

// In UTF-8 a letter outside ASCII continues in bytes of 0x80-0xBF, which are part of its word.
bool isWordByte(unsigned char c, bool utf8)
{
    // Without UTF-8, bytes 0x80-0xBF separate words; those from 0xC0 up count as letters either
    // way.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0xC0 ||
           (utf8 && c >= 0x80);
}

}  // namespace

PaneLayout::PaneLayout(const PaneModel& model, const MetricsRowMeasure& measure) : model_(model), measure_(measure) {}

// The reference returned lasts only until the cache is next cleared, which a call for another line
// can do.
const std::vector<std::uint32_t>& PaneLayout::rowStarts(std::size_t line) const
{
    const std::string_view text = model_.line(line);
    // Dropping lines from the front raises firstLineNumber() by as many, so a line keeps its key
    // while its index shifts.
    const std::uint64_t key = model_.firstLineNumber() + line;
    auto found = cache_.find(key);
    // Only address and length are compared: other bytes of equal length at the same address, or
    // new metrics, need forget() first.
    if (found != cache_.end() && found->second.data == text.data() && found->second.length == text.size())
        return found->second.starts;
    if (cache_.size() >= kKeptLines)
        cache_.clear();
    Entry& entry = cache_[key];
    entry.data = text.data();
    entry.length = text.size();
    panes::rowStarts(text, measure_.metrics, entry.starts);
    return entry.starts;
}

std::pair<std::size_t, std::size_t> PaneLayout::span(PaneRow row) const
{
    const std::vector<std::uint32_t>& starts = rowStarts(row.line);
    // A row number out of range is clamped: with starts {0, 80} and 100 bytes, row 1 or 7 gives
    // [80, 100).
    const auto r = static_cast<std::size_t>(std::clamp(row.row, 0, static_cast<int>(starts.size()) - 1));
    const std::size_t end = r + 1 < starts.size() ? starts[r + 1] : model_.line(row.line).size();
    return {starts[r], end};
}

bool PaneLayout::above(PaneRow& row) const
{
    if (row.row > 0) {
        --row.row;
        return true;
    }
    if (row.line == 0)
        return false;
    --row.line;
    row.row = rowsOf(row.line) - 1;
    return true;
}

bool PaneLayout::below(PaneRow& row) const
{
    if (row.row + 1 < rowsOf(row.line)) {
        ++row.row;
        return true;
    }
    if (row.line + 1 >= model_.lineCount())
        return false;
    ++row.line;
    row.row = 0;
    return true;
}

// Stops early at either end of the pane: asked for -5 with two rows above, it returns -2.
int PaneLayout::move(PaneRow& row, int count) const
{
    int moved = 0;
    while (count < 0 && above(row)) {
        ++count;
        --moved;
    }
    while (count > 0 && below(row)) {
        --count;
        ++moved;
    }
    return moved;
}

PaneRow PaneLayout::rowOf(PanePosition position) const
{
    const std::vector<std::uint32_t>& starts = rowStarts(position.line);
    // The first start beyond the column is one past the row wanted: with starts {0, 80}, column 79
    // gives row 0 and column 80 row 1.
    const auto after = std::upper_bound(starts.begin(), starts.end(), position.column);
    return {position.line, static_cast<int>(after - starts.begin()) - 1};
}

std::int32_t PaneLayout::xOf(PanePosition position) const
{
    const PaneRow row = rowOf(position);
    return rowX(model_.line(position.line), span(row).first, position.column, measure_.metrics);
}

PanePosition PaneLayout::at(PaneRow row, std::int32_t x) const
{
    const std::string_view text = model_.line(row.line);
    const auto [start, end] = span(row);
    // The end of a row that wrapped is the next row's start: the caret there would show on the
    // next row, so this row's last place is before its last byte.
    const WrapMetrics& m = measure_.metrics;
    const std::size_t last = end < text.size() && end > start ? panes::previousCharacter(text, end, m) : end;
    std::int64_t left = 0;
    for (std::size_t i = start; i < last;) {
        std::int64_t right = 0;
        std::size_t next = i + 1;
        if (text[i] == '\t') {
            // Tab stops count from the row's left edge, since left begins at 0 on each row.
            right = nextTabStop(static_cast<std::int32_t>(left), m.tabStop);
        } else {
            const CharacterStep step = characterAt(text, i, m);
            right = left + step.advance;
            next = i + step.length;
        }
        // A character's midpoint decides: spanning 640 to 1280, it puts x 959 before it and 960
        // after.
        if (x < (left + right) / 2)
            return {row.line, i};
        left = right;
        i = next;
    }
    return {row.line, last};
}

// Skips separators first, then the word: in "foo  bar", column 6 gives 5, but column 5 gives 0.
PanePosition PaneLayout::wordStart(PanePosition position) const
{
    const std::string_view text = model_.line(position.line);
    const bool utf8 = measure_.metrics.characters != nullptr;
    std::size_t i = std::min(position.column, text.size());
    while (i > 0 && !isWordByte(static_cast<unsigned char>(text[i - 1]), utf8))
        --i;
    while (i > 0 && isWordByte(static_cast<unsigned char>(text[i - 1]), utf8))
        --i;
    return {position.line, i};
}

PanePosition PaneLayout::wordEnd(PanePosition position) const
{
    const std::string_view text = model_.line(position.line);
    const bool utf8 = measure_.metrics.characters != nullptr;
    std::size_t i = std::min(position.column, text.size());
    while (i < text.size() && !isWordByte(static_cast<unsigned char>(text[i]), utf8))
        ++i;
    while (i < text.size() && isWordByte(static_cast<unsigned char>(text[i]), utf8))
        ++i;
    return {position.line, i};
}

PanePosition PaneLayout::nextCharacter(PanePosition position) const
{
    // The qualifier is needed: unqualified, the name would find this member instead of the free
    // function.
    return {position.line, panes::nextCharacter(model_.line(position.line), position.column, measure_.metrics)};
}

PanePosition PaneLayout::previousCharacter(PanePosition position) const
{
    return {position.line, panes::previousCharacter(model_.line(position.line), position.column, measure_.metrics)};
}

void PaneLayout::forget() const
{
    cache_.clear();
}

}  // namespace panes
