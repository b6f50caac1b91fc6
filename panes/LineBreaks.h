#pragma once
// Line breaks (CR LF) found from the end of a text back: where a pane's bound looks for the newest
// lines of a large entry, which it does at every entry of a fast stream. Pure.
#include <cstddef>
#include <string_view>

namespace panes {

// Where the CR of the last CR LF that ends before `end` is; npos when there is none.
std::size_t lastLineBreak(std::string_view text, std::size_t end);

// How many CR LF pairs the text holds, counted from its end back and no further than `enough`:
// the count, or `enough` when there are at least as many.
int lineBreaksFromEnd(std::string_view text, int enough);

}  // namespace panes
