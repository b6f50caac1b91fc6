#pragma once
// Where the caret goes for each way a text area moves it, over the rows the pane shows. Pure:
// the pane's lines and layout in, the new place out.
#include "panes/PaneLayout.h"
#include "panes/PaneModel.h"

#include <cstdint>

namespace panes {

enum class CaretMove {
    NextCharacter,
    PreviousCharacter,
    NextWord,        // to the end of this or the next word
    PreviousWord,    // to the start of this or the previous word
    NextRow,
    PreviousRow,
    NextPage,
    PreviousPage,
    RowStart,
    RowEnd,
    LineStart,
    LineEnd,
    Start,
    End,
};

// Moves up and down keep the x they started from in goalX (-1: take the caret's); every other
// move leaves goalX to the caller to forget. pageRows: how many rows a page move goes.
PanePosition movedCaret(const PaneModel& model, const PaneLayout& layout, PanePosition caret, CaretMove move,
                        int pageRows, std::int32_t& goalX);

// Whether the move goes up or down by rows, and so keeps its x.
bool isVerticalMove(CaretMove move);

}  // namespace panes
