#pragma once
// How a pane that shows text as UTF-8 cuts a line's bytes into characters. A character is a
// well-formed UTF-8 sequence (no overlong form, no surrogate, nothing past U+10FFFF); every other
// byte is a character of its own, shown as the code page shows it. So the cut is found from any
// character boundary alone, in either direction, and no line is ever decoded again from its start.
// Pure.
#include <cstddef>
#include <string>
#include <string_view>

namespace panes {

// The bytes of the character that starts at `at`: 2 to 4 for a well-formed multi-byte sequence,
// else 1 (0 at or past the end).
std::size_t utf8Length(std::string_view bytes, std::size_t at);

// The code point of the well-formed sequence at `at` (see utf8Length), or the byte itself.
char32_t utf8CodePoint(std::string_view bytes, std::size_t at, std::size_t length);

// The start of the character that ends at the boundary `at` (0 stays 0).
std::size_t utf8PreviousStart(std::string_view bytes, std::size_t at);

// How many bytes at the end could still become one character with bytes yet to come: the start
// of a sequence that is well-formed as far as it goes. 0 to 3.
std::size_t utf8OpenTail(std::string_view bytes);

// Whether any byte is outside ASCII: where none is, UTF-8 and the code page read alike.
bool hasNonAscii(std::string_view bytes);

// The characters as UTF-16: each sequence as its code point, each other byte as `glyph` gives it.
std::u16string utf8Glyphs(std::string_view bytes, char16_t (*glyph)(unsigned char));

// The character as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace panes
