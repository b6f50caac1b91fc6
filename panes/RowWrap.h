#pragma once
// How a pane wraps a line into rows, from the advance of each byte's glyph: at the last blank of
// a row where there is one, else anywhere, blanks at a row's end hanging past its edge. Pure and
// linear: each byte is looked at a bounded number of times, however long the line and whether or
// not it has blanks (the text layout of the toolkit is quadratic in a line without any).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace panes {

// The advance of a character outside ASCII, where a pane shows its bytes as UTF-8 text.
class CharacterAdvances {
public:
    virtual ~CharacterAdvances() = default;
    virtual std::int32_t advanceOf(char32_t codePoint) const = 0;
};

// Widths in 1/64 of a pixel, the toolkit's own unit, so sums are exact.
struct WrapMetrics {
    std::array<std::int32_t, 256> advance{};
    std::int32_t tabStop = 0;   // distance between tab stops, from the row's start
    std::int32_t width = 0;     // the row's usable width; 0 or less: rows never wrap
    std::int32_t widest = 0;    // the largest advance, a tab's full stop included
    std::int32_t widestGlyph = 0;  // the largest advance of any byte but a tab
    // Set where the pane shows UTF-8: a well-formed sequence is one character of this advance,
    // every other byte one of the table's. Unset: every byte is a character.
    const CharacterAdvances* characters = nullptr;

    // Sets widest and widestGlyph from the table and the tab stop.
    void finish();
    bool operator==(const WrapMetrics&) const = default;
};

// The x a tab at x advances to.
inline std::int32_t nextTabStop(std::int32_t x, std::int32_t tabStop)
{
    return tabStop > 0 ? (x / tabStop + 1) * tabStop : x;
}

// Where the row that starts at `start` ends and the next begins; line.size() when the rest of
// the line fits.
std::size_t nextRowStart(std::string_view line, std::size_t start, const WrapMetrics& metrics);

// Rows the line wraps into; 1 for an empty line.
int rowsOf(std::string_view line, const WrapMetrics& metrics);

// The offsets where the line's rows start, 0 first.
void rowStarts(std::string_view line, const WrapMetrics& metrics, std::vector<std::uint32_t>& starts);

// The x of each byte boundary of a row is the sum of the advances before it; this gives it for
// the boundary at `end` of the row that starts at `start`.
std::int32_t rowX(std::string_view line, std::size_t start, std::size_t end, const WrapMetrics& metrics);

// The boundary after the character at `at`, and the one before it: a byte apart, or in UTF-8 a
// character apart.
std::size_t nextCharacter(std::string_view line, std::size_t at, const WrapMetrics& metrics);
std::size_t previousCharacter(std::string_view line, std::size_t at, const WrapMetrics& metrics);

// The character at `at` (not a tab): its bytes, and its advance.
struct CharacterStep {
    std::size_t length = 1;
    std::int32_t advance = 0;
};
inline CharacterStep characterAt(std::string_view line, std::size_t at, const WrapMetrics& metrics);

// The pane's wrapping at its font and width, as the pane's model asks for it.
class RowMeasure {
public:
    virtual ~RowMeasure() = default;
    // Where the row that starts at `start` ends and the next begins; line.size() when the rest
    // fits. At least one byte further than start.
    virtual std::size_t nextRowStart(std::string_view line, std::size_t start) const = 0;

    int rowsOf(std::string_view line) const;
    // Offset of the row-th row (0-based); line.size() past the last.
    std::size_t rowStart(std::string_view line, int row) const;
};

// Wrapping by a table of advances.
class MetricsRowMeasure : public RowMeasure {
public:
    WrapMetrics metrics;
    std::size_t nextRowStart(std::string_view line, std::size_t start) const override
    {
        return panes::nextRowStart(line, start, metrics);
    }
};

// Most characters are a byte: those are looked up here without a call.
CharacterStep utf8CharacterAt(std::string_view line, std::size_t at, const WrapMetrics& metrics);
inline CharacterStep characterAt(std::string_view line, std::size_t at, const WrapMetrics& metrics)
{
    const auto c = static_cast<unsigned char>(line[at]);
    if (c < 0x80 || metrics.characters == nullptr)
        return {1, metrics.advance[c]};
    return utf8CharacterAt(line, at, metrics);
}

}  // namespace panes
