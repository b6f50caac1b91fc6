#pragma once
// What a key typed in the serial pane sends to the board, as a terminal sends it: text as UTF-8,
// the editing and moving keys as the control bytes and escape sequences a console expects.
// Pure: the pane names the key in this unit's own terms.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace serial {

enum class Key {
    Text,  // a key that types `text` (or, with Control, names `character`)
    Return,
    Backspace,
    Tab,
    BackTab,
    Escape,
    Up,
    Down,
    Right,
    Left,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
};

enum KeyModifier : unsigned { NoModifier = 0, Shift = 1, Control = 2, Alt = 4 };

struct KeyPress {
    Key key = Key::Text;
    unsigned modifiers = NoModifier;
    std::string text;        // what the key types, UTF-8 ("" for none)
    char32_t character = 0;  // the key's own character whatever the modifiers ('C' for Ctrl+C)
};

enum class ReturnSends { Cr, Lf, CrLf };
// Most consoles (a Linux login, U-Boot's command line) erase with DEL; some want BS.
enum class BackspaceSends { Del, Bs };

struct KeyChoices {
    ReturnSends returnSends = ReturnSends::Cr;
    BackspaceSends backspace = BackspaceSends::Del;
};

// The bytes the key sends; nothing for a key a terminal sends nothing for, which the pane then
// handles as its own (Alt with a key is the window's).
std::optional<std::string> bytesForKey(const KeyPress& press, const KeyChoices& choices);

// The bytes a paste of `text` (UTF-8) sends: as typed, each of its line ends (CR LF, LF or a lone
// CR, whichever the clipboard holds) as Return sends one, as a terminal sends a paste.
std::string bytesForPaste(std::string_view text, ReturnSends returnSends);

}  // namespace serial
