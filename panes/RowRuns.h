#pragma once
// A row cut into the runs it is painted in: text between tabs and the edges of a selection, each
// at the x the wrapping measured it at. Pure, so that what is painted and what is measured agree.
#include "panes/RowWrap.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace panes {

struct RowRun {
    std::size_t from = 0;  // bytes [from, to) of the line
    std::size_t to = 0;
    std::int64_t left = 0;  // x in 1/64 pixel from the row's start
    std::int64_t right = 0;
    bool tab = false;       // a tab: nothing to draw, only room
    bool selected = false;

    bool operator==(const RowRun&) const = default;
};

// The runs of bytes [start, end) of the line, with the bytes [selectionFrom, selectionTo) selected.
std::vector<RowRun> rowRuns(std::string_view line, std::size_t start, std::size_t end, const WrapMetrics& metrics,
                            std::size_t selectionFrom, std::size_t selectionTo);

}  // namespace panes
