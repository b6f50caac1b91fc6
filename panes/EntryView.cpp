/*
 * Builds the text for an entry's bytes and its time stamp. hexView chooses between plain text,
 * bare rows and labelled rows, and leaves the rows to hexRows.
 */
#include "panes/EntryView.h"

#include <cstdio>

namespace panes {
namespace {
constexpr std::size_t kRowBytes = 16;
constexpr char kDigits[] = "0123456789ABCDEF";
}  // namespace

std::string hexRows(std::string_view data)
{
    std::string out;
    // A full row takes 48 characters of digits and blanks, 2 blanks and 16 bytes of text, 66 in
    // all, or 68 with CR LF, so 70 avoids growing.
    out.reserve((data.size() / kRowBytes + 1) * 70);
    for (std::size_t row = 0; row < data.size(); row += kRowBytes) {
        if (row > 0)
            out += "\r\n";
        const std::string_view bytes = data.substr(row, kRowBytes);
        for (std::size_t i = 0; i < kRowBytes; ++i) {
            if (i > 0)
                out += i == 8 ? "  " : " ";
            if (i < bytes.size()) {
                // Unsigned first, or a byte from 0x80 up could give a negative index.
                const auto b = static_cast<unsigned char>(bytes[i]);
                out += kDigits[b >> 4];
                out += kDigits[b & 0xF];
            } else {
                out += "  ";
            }
        }
        out += "  ";
        for (char c : bytes)
            out += c >= 0x20 && c < 0x7F ? c : '.';
    }
    return out;
}

std::size_t hexRowColumns()
{
    // Measured from a real row, so it follows any change to the format.
    return hexRows(std::string(kRowBytes, '\0')).size();
}

std::string hexView(const PaneEntry& entry)
{
    if (!entry.hasData)
        return std::string(entry.text);
    if (entry.label.empty())
        return hexRows(entry.data);
    std::string out(entry.label);
    out += ", " + std::to_string(entry.data.size()) + (entry.data.size() == 1 ? " byte" : " bytes");
    if (!entry.data.empty())
        out += "\r\n" + hexRows(entry.data);
    return out;
}

std::string timeStamp(int hour, int minute, int second, int millisecond)
{
    // In-range values need 13 characters and the terminating NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d ", hour, minute, second, millisecond);
    return text;
}

}  // namespace panes
