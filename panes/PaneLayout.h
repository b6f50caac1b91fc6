#pragma once
// Where each byte of a pane lies on screen, in rows and x: the rows of a line, the row of a caret
// position, the position under a point, the rows above and below. Pure, so that the caret, the
// selection and the painting follow one set of rules, the same that counts rows for the bound.
#include "panes/PaneModel.h"
#include "panes/RowWrap.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace panes {

// A displayed row: the line it belongs to and its number within that line.
struct PaneRow {
    std::size_t line = 0;
    int row = 0;
    bool operator==(const PaneRow&) const = default;
};

class PaneLayout {
public:
    PaneLayout(const PaneModel& model, const MetricsRowMeasure& measure);

    // Row starts of a line, 0 first; kept for the lines asked for most recently.
    const std::vector<std::uint32_t>& rowStarts(std::size_t line) const;
    int rowsOf(std::size_t line) const { return static_cast<int>(rowStarts(line).size()); }
    // The bytes of a row: [first, second).
    std::pair<std::size_t, std::size_t> span(PaneRow row) const;

    // The neighbouring rows; false at the first or last row of the pane.
    bool above(PaneRow& row) const;
    bool below(PaneRow& row) const;
    // Moves by up to `count` rows (negative: up); returns how many it moved.
    int move(PaneRow& row, int count) const;

    // The row a caret at this position shows in: at a row boundary, the row that starts there.
    PaneRow rowOf(PanePosition position) const;
    // x of a caret position within its row, in 1/64 px.
    std::int32_t xOf(PanePosition position) const;
    // The caret position nearest to x in the row.
    PanePosition at(PaneRow row, std::int32_t x) const;

    // The places a character after and before the position, in its line.
    PanePosition nextCharacter(PanePosition position) const;
    PanePosition previousCharacter(PanePosition position) const;

    // Word boundaries for double-clicks and Ctrl+arrows: runs of letters and digits are words.
    PanePosition wordStart(PanePosition position) const;
    PanePosition wordEnd(PanePosition position) const;

    // Lines changed other than at the end, or the metrics: every kept row start goes.
    void forget() const;

private:
    struct Entry {
        const char* data;
        std::size_t length;
        std::vector<std::uint32_t> starts;
    };

    const PaneModel& model_;
    const MetricsRowMeasure& measure_;
    mutable std::unordered_map<std::uint64_t, Entry> cache_;
};

}  // namespace panes
