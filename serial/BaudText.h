#pragma once
// What the user typed in the baud box, as the rate the port is set to. Pure.
#include <cstdint>
#include <string>
#include <string_view>

namespace serial {

struct BaudText {
    std::int32_t baud = 0;  // 0 when the text is no rate
    std::string why;        // the pane's words for a text that is none, "" otherwise
    bool ok() const { return baud > 0; }
};

// The highest rate the system's interfaces can carry (a signed 32-bit number on both).
inline constexpr std::int32_t kHighestBaud = 2147483647;

// A positive whole number up to kHighestBaud, blanks around it allowed: "115200", " 3000000 ".
// Anything else says why: "baud rate must be a positive whole number: '115200.5'".
BaudText parseBaud(std::string_view text);

}  // namespace serial
