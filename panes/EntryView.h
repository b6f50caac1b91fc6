#pragma once
// How a pane shows an entry besides as plain text: the bytes a peer sent as a hex dump, and the
// local time an entry came. Pure: what to show goes in, the text to append comes out.
#include <cstddef>
#include <string>
#include <string_view>

namespace panes {

// One entry as a handler writes it: its text, and where the entry carries bytes a peer sent,
// those bytes and the words that say whose they are (shown above them in a hex view).
struct PaneEntry {
    std::string_view text;
    bool hasData = false;
    std::string_view label;  // "127.0.0.1, Port 5000", "Received from 127.0.0.1"; may be empty
    std::string_view data;
};

// 16 bytes to a row: the pairs of hex digits separated by blanks, an extra blank after the
// eighth, padded to the full width, then two blanks and the bytes themselves with "." for any
// that is not printable ASCII. Rows separated by CR LF; nothing for no bytes.
std::string hexRows(std::string_view data);
// The characters of a full row.
std::size_t hexRowColumns();

// The entry as a hex view shows it: an entry without data as its text; otherwise the label and
// the count of bytes on a line of their own (when there is a label), then the rows.
std::string hexView(const PaneEntry& entry);

// "hh:mm:ss.zzz ", the local time of day to the millisecond, and a blank.
std::string timeStamp(int hour, int minute, int second, int millisecond);

}  // namespace panes
