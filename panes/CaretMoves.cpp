/*
 * Turns a caret and a kind of move into a new caret, changing neither the model nor the layout.
 * Character and word moves stay within a line until they reach its end and then cross to its
 * neighbour, while row and page moves let the layout find the place under a remembered x. That x
 * is the one piece of state: the caller holds goalX between calls and makes it negative to start a
 * fresh run.
 */
#include "panes/CaretMoves.h"

namespace panes {
namespace {

PanePosition documentEnd(const PaneModel& model)
{
    // The model must have at least one line, since a count of 0 would wrap round to the largest
    // index.
    const std::size_t last = model.lineCount() - 1;
    return {last, model.line(last).size()};
}

PanePosition sideways(const PaneModel& model, const PaneLayout& layout, PanePosition caret, bool forward, bool word)
{
    const std::size_t size = model.line(caret.line).size();
    if (forward) {
        if (caret.column < size)
            return word ? layout.wordEnd(caret) : layout.nextCharacter(caret);
        // Crossing a line break is a move of its own, even by word: the caret stops at column 0
        // and does not go on to the next word.
        return caret.line + 1 < model.lineCount() ? PanePosition{caret.line + 1, 0} : caret;
    }
    if (caret.column > 0)
        return word ? layout.wordStart(caret) : layout.previousCharacter(caret);
    return caret.line > 0 ? PanePosition{caret.line - 1, model.line(caret.line - 1).size()} : caret;
}

PanePosition byRows(const PaneModel& model, const PaneLayout& layout, PanePosition caret, int rows, std::int32_t& goalX)
{
    // Measured only by the first move of a run, so passing through a short row does not lose the x
    // that later rows aim at.
    if (goalX < 0)
        goalX = layout.xOf(caret);
    PaneRow row = layout.rowOf(caret);
    // At the first or last row, a move beyond it goes to the pane's start or end.
    if (layout.move(row, rows) == 0)
        return rows < 0 ? PanePosition{0, 0} : documentEnd(model);
    return layout.at(row, goalX);
}

PanePosition rowEdge(const PaneModel& model, const PaneLayout& layout, PanePosition caret, bool end)
{
    const auto [first, past] = layout.span(layout.rowOf(caret));
    if (!end)
        return {caret.line, first};
    // The end of a wrapped row is the next row's start; its last place is before its last byte.
    const std::size_t size = model.line(caret.line).size();
    // A 100-byte line of single-byte characters wrapped at 40 gives 39 for the row 0 to 40, but
    // 100 for the last row. An empty span is left alone, as stepping back would leave the row.
    return past < size && past > first ? layout.previousCharacter({caret.line, past}) : PanePosition{caret.line, past};
}

}  // namespace

bool isVerticalMove(CaretMove move)
{
    return move == CaretMove::NextRow || move == CaretMove::PreviousRow || move == CaretMove::NextPage ||
           move == CaretMove::PreviousPage;
}

PanePosition movedCaret(const PaneModel& model, const PaneLayout& layout, PanePosition caret, CaretMove move,
                        int pageRows, std::int32_t& goalX)
{
    switch (move) {
    case CaretMove::NextCharacter: return sideways(model, layout, caret, true, false);
    case CaretMove::PreviousCharacter: return sideways(model, layout, caret, false, false);
    case CaretMove::NextWord: return sideways(model, layout, caret, true, true);
    case CaretMove::PreviousWord: return sideways(model, layout, caret, false, true);
    case CaretMove::NextRow: return byRows(model, layout, caret, 1, goalX);
    case CaretMove::PreviousRow: return byRows(model, layout, caret, -1, goalX);
    case CaretMove::NextPage: return byRows(model, layout, caret, pageRows, goalX);
    case CaretMove::PreviousPage: return byRows(model, layout, caret, -pageRows, goalX);
    case CaretMove::RowStart: return rowEdge(model, layout, caret, false);
    case CaretMove::RowEnd: return rowEdge(model, layout, caret, true);
    case CaretMove::LineStart: return {caret.line, 0};
    case CaretMove::LineEnd: return {caret.line, model.line(caret.line).size()};
    case CaretMove::Start: return {0, 0};
    case CaretMove::End: return documentEnd(model);
    }
    return caret;
}

}  // namespace panes
