#pragma once
// The 8-bit code page that every text of the program is in: one byte per character on the wire,
// in the panes and in the edit fields. It is the Western code page of the desktop the program was
// first written for (windows-1252): Latin-1 with printable characters in 0x80-0x9F where Latin-1
// has invisible controls. Written out here because no library of this system offers it without
// pulling in a conversion framework, and the table is small and fixed.
#include <optional>
#include <string>
#include <string_view>

namespace text {

// U+FFFD stands for the five bytes the code page leaves undefined.
inline constexpr char16_t kUndefinedByte = u'\uFFFD';

char16_t characterOf(unsigned char byte);

// The byte that stands for the character; nothing when the code page has none.
std::optional<unsigned char> byteOf(char16_t character);

// Characters without a byte become "?", as an 8-bit edit control would send them.
std::string bytesOf(std::u16string_view characters);
std::u16string charactersOf(std::string_view bytes);

}  // namespace text
