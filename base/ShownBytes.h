#pragma once
// How the program's own lines show bytes it was given: a control byte as Text with escapes
// writes it (\x1B) and a backslash doubled, so that nothing a line quotes can end it (a pane line
// ends at a zero byte) and the quoted text, sent again with escapes, is the same bytes.
#include <string>
#include <string_view>

namespace base {

inline std::string hexEscape(unsigned char byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
}

inline std::string shownAsEscapes(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\')
            text += "\\\\";
        else if (b < 0x20 || b == 0x7F)
            text += hexEscape(b);
        else
            text += c;
    }
    return text;
}

}  // namespace base
