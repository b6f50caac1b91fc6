#include "serial/KeyBytes.h"

namespace serial {
namespace {

constexpr char kEsc = '\x1b';

// Control with a character of the row '@' to '_' (a letter in either case) gives that row's
// control byte; Ctrl+? is DEL and Ctrl+Space NUL, as xterm sends them.
std::optional<std::string> controlByte(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        c -= U'a' - U'A';
    if (c >= U'@' && c <= U'_')
        return std::string(1, static_cast<char>(c & 0x1f));
    if (c == U'?')
        return std::string(1, '\x7f');
    if (c == U' ')
        return std::string(1, '\0');
    return std::nullopt;
}

const char* returnBytes(ReturnSends sends)
{
    switch (sends) {
    case ReturnSends::Cr: return "\r";
    case ReturnSends::Lf: return "\n";
    case ReturnSends::CrLf: return "\r\n";
    }
    return "\r";
}

std::string csi(const char* rest) { return std::string(1, kEsc) + "[" + rest; }

bool printable(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> bytesForKey(const KeyPress& press, const KeyChoices& choices)
{
    // Windows tells AltGr as Control with Alt: what it types is text (AltGr+Q types '@' on a
    // German keyboard). Alt with anything else is the window's.
    const unsigned controlAndAlt = Control | Alt;
    if ((press.modifiers & controlAndAlt) == controlAndAlt && press.key == Key::Text)
        return printable(press.text) ? std::optional<std::string>(press.text) : std::nullopt;
    if (press.modifiers & Alt)
        return std::nullopt;
    switch (press.key) {
    case Key::Return: return returnBytes(choices.returnSends);
    case Key::Backspace: return choices.backspace == BackspaceSends::Del ? "\x7f" : "\x08";
    case Key::Tab: return "\t";
    case Key::BackTab: return csi("Z");
    case Key::Escape: return std::string(1, kEsc);
    case Key::Up: return csi("A");
    case Key::Down: return csi("B");
    case Key::Right: return csi("C");
    case Key::Left: return csi("D");
    case Key::Home: return csi("H");
    case Key::End: return csi("F");
    case Key::PageUp: return csi("5~");
    case Key::PageDown: return csi("6~");
    case Key::Insert: return csi("2~");
    case Key::Delete: return csi("3~");
    case Key::Text: break;
    }
    if (press.modifiers & Control)
        return controlByte(press.character);
    if (printable(press.text))
        return press.text;
    return std::nullopt;
}

std::string bytesForPaste(std::string_view text, ReturnSends returnSends)
{
    const std::string_view lineEnd = returnBytes(returnSends);
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            bytes += c;
            continue;
        }
        // CR LF is one line end, not two.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        bytes += lineEnd;
    }
    return bytes;
}

}  // namespace serial
