#pragma once
// How a pane shows each byte: one character per byte, every byte visible. Text is shown in the
// program's code page; the controls (other than the CR LF pair that ends a line) as their
// symbols from the Control Pictures block, so that a lone CR or LF, a NUL or an escape shows
// where it is without splitting or hiding the line. A tab advances to the next tab stop.
#include <string>
#include <string_view>

namespace panes {

char16_t glyphOf(unsigned char byte);

// The byte a character typed or pasted into a pane stands for: the inverse of glyphOf, and "?"
// for a character that no byte shows as.
char byteOfTyped(char16_t character);

std::u16string glyphsOf(std::string_view bytes);

}  // namespace panes
