// Keys typed in the serial pane as the bytes a terminal sends for them (the bytes as VT100 and
// xterm consoles document them).
#include "serial/KeyBytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using serial::BackspaceSends;
using serial::Key;
using serial::KeyChoices;
using serial::KeyPress;
using serial::ReturnSends;

namespace {

struct Case {
    const char* name;
    KeyPress press;
    KeyChoices choices;
    // nullopt means the press sends nothing, which EXPECT_EQ tells apart from a string of no
    // bytes. The NUL rows build std::string(1, '\0') because a "\0" literal would convert as a C
    // string and end before its first byte.
    std::optional<std::string> bytes;
};

// Rows that use it for Return and Backspace pin the defaults too: CR and DEL. A changed default in
// KeyChoices fails them.
const KeyChoices kDefaults{};

// Text stays blank and character 0, so the expected bytes can come only from the key, the
// modifiers and the choices.
KeyPress key(Key k, unsigned modifiers = serial::NoModifier) { return {k, modifiers, "", 0}; }
// text is what the press types, character tells which key it was, and the two can differ: the
// AltGr row types "@" with U'Q', and Ctrl+C comes with the text \x03.
KeyPress typed(const char* text, char32_t character, unsigned modifiers = serial::NoModifier)
{
    return {Key::Text, modifiers, text, character};
}

// With Control alone, most rows expect the low five bits of the character: U'C' 0x43 and U'c' 0x63
// both give 0x03, U'[' 0x5b gives 0x1b. Two stand apart: U'?' gives 0x7f, and U'5' gives nothing
// rather than 0x15. Control with Alt sends the text if there is some, else nothing. In new rows,
// mind that a \x escape takes in every hex digit after it; "\x1b[A" works because [ ends it.
const Case kCases[] = {
    {"a letter", typed("a", U'A'), kDefaults, "a"},
    {"a capital with Shift", typed("A", U'A', serial::Shift), kDefaults, "A"},
    {"a letter outside ASCII as UTF-8", typed("\xc3\xa9", U'\xc9'), kDefaults, "\xc3\xa9"},
    {"a euro sign as UTF-8", typed("\xe2\x82\xac", U'\x20ac'), kDefaults, "\xe2\x82\xac"},
    {"Ctrl+C", typed("\x03", U'C', serial::Control), kDefaults, "\x03"},
    {"Ctrl+c where the key gives the small letter", typed("c", U'c', serial::Control), kDefaults, "\x03"},
    {"Ctrl+A", typed("", U'A', serial::Control), kDefaults, "\x01"},
    {"Ctrl+Z", typed("", U'Z', serial::Control), kDefaults, "\x1a"},
    {"Ctrl+@ is NUL", typed("", U'@', serial::Control), kDefaults, std::string(1, '\0')},
    {"Ctrl+[ is ESC", typed("", U'[', serial::Control), kDefaults, "\x1b"},
    {"Ctrl+\\", typed("", U'\\', serial::Control), kDefaults, "\x1c"},
    {"Ctrl+]", typed("", U']', serial::Control), kDefaults, "\x1d"},
    {"Ctrl+_", typed("", U'_', serial::Control), kDefaults, "\x1f"},
    {"Ctrl+Space is NUL", typed(" ", U' ', serial::Control), kDefaults, std::string(1, '\0')},
    {"Ctrl+? is DEL", typed("", U'?', serial::Control), kDefaults, "\x7f"},
    {"Ctrl with a digit sends nothing", typed("", U'5', serial::Control), kDefaults, std::nullopt},
    {"Alt with a letter is the window's", typed("x", U'X', serial::Alt), kDefaults, std::nullopt},
    {"Alt with an arrow is the window's", key(Key::Left, serial::Alt), kDefaults, std::nullopt},
    {"AltGr as Windows tells it types its text", typed("@", U'Q', serial::Control | serial::Alt), kDefaults, "@"},
    {"Ctrl+Alt with a letter that types nothing", typed("", U'Q', serial::Control | serial::Alt), kDefaults, std::nullopt},
    {"Return sends CR by default", key(Key::Return), kDefaults, "\r"},
    {"Return as LF", key(Key::Return), {ReturnSends::Lf, BackspaceSends::Del}, "\n"},
    {"Return as CR LF", key(Key::Return), {ReturnSends::CrLf, BackspaceSends::Del}, "\r\n"},
    {"Backspace sends DEL by default", key(Key::Backspace), kDefaults, "\x7f"},
    {"Backspace as BS", key(Key::Backspace), {ReturnSends::Cr, BackspaceSends::Bs}, "\x08"},
    {"Tab", key(Key::Tab), kDefaults, "\t"},
    {"Shift+Tab", key(Key::BackTab, serial::Shift), kDefaults, "\x1b[Z"},
    {"Esc", key(Key::Escape), kDefaults, "\x1b"},
    {"Up", key(Key::Up), kDefaults, "\x1b[A"},
    {"Down", key(Key::Down), kDefaults, "\x1b[B"},
    {"Right", key(Key::Right), kDefaults, "\x1b[C"},
    {"Left", key(Key::Left), kDefaults, "\x1b[D"},
    {"Home", key(Key::Home), kDefaults, "\x1b[H"},
    {"End", key(Key::End), kDefaults, "\x1b[F"},
    {"Page Up", key(Key::PageUp), kDefaults, "\x1b[5~"},
    {"Page Down", key(Key::PageDown), kDefaults, "\x1b[6~"},
    {"Insert", key(Key::Insert), kDefaults, "\x1b[2~"},
    {"Delete", key(Key::Delete), kDefaults, "\x1b[3~"},
    {"a key that types no text sends nothing", typed("", 0), kDefaults, std::nullopt},
    {"a control character as text sends nothing without Control", typed("\x03", U'C'), kDefaults, std::nullopt},
};

}  // namespace

TEST(KeyBytes, EachKeySendsWhatATerminalSends)
{
    for (const Case& c : kCases) {
        // The rows share one EXPECT_EQ, so a failure needs the name to tell which row it was.
        // EXPECT also lets the later rows run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serial::bytesForKey(c.press, c.choices), c.bytes);
    }
}

namespace {

struct PasteCase {
    const char* name;
    const char* text;
    ReturnSends returnSends;
    std::string bytes;
};

// A terminal sends a paste as typed, each line end as Return: xterm a CR for each.
const PasteCase kPastes[] = {
    {"a line without an end", "printenv", ReturnSends::Cr, "printenv"},
    {"LF ends as CR", "setenv a 1\nsaveenv\n", ReturnSends::Cr, "setenv a 1\rsaveenv\r"},
    {"CR LF is one line end", "a\r\nb\r\n", ReturnSends::Cr, "a\rb\r"},
    {"a lone CR is a line end", "a\rb", ReturnSends::Lf, "a\nb"},
    {"LF as CR LF", "a\nb", ReturnSends::CrLf, "a\r\nb"},
    {"CR LF as CR LF, not doubled", "a\r\nb", ReturnSends::CrLf, "a\r\nb"},
    {"CR LF as LF", "a\r\n", ReturnSends::Lf, "a\n"},
    {"LF CR is two line ends", "a\n\rb", ReturnSends::CrLf, "a\r\n\r\nb"},
    {"empty lines each have their end", "\n\n\r\n", ReturnSends::Cr, "\r\r\r"},
    {"a CR at the very end", "ls\r", ReturnSends::CrLf, "ls\r\n"},
    {"UTF-8 and tabs pass as they are", "gr\xc3\xbc\xc3\x9f\t\xe2\x82\xac", ReturnSends::Cr, "gr\xc3\xbc\xc3\x9f\t\xe2\x82\xac"},
    {"nothing", "", ReturnSends::Cr, ""},
};

}  // namespace

// CR LF has to be matched as a pair before either byte counts alone: with CrLf, "a\r\nb" gives one
// "\r\n", but "a\n\rb" gives two, as LF before CR is no pair.
TEST(KeyBytes, APasteSendsItsTextWithEachLineEndAsReturn)
{
    for (const PasteCase& c : kPastes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serial::bytesForPaste(c.text, c.returnSends), c.bytes);
    }
}
