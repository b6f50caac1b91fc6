/*
 * Converts between UTF-16 and the code page, one unit at a time in either direction. Only
 * 0x80-0x9F needs the table; elsewhere byte and code point are equal. The string functions loop
 * over the single-character ones, so the length stays the same, and an undefined byte comes back
 * from a round trip as "?".
 */
#include "text/AnsiCodePage.h"

#include <array>

namespace text {
namespace {

constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC', kUndefinedByte, u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', kUndefinedByte, u'\u017D', kUndefinedByte,
    kUndefinedByte, u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', kUndefinedByte, u'\u017E', u'\u0178',
};

}  // namespace

char16_t characterOf(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return static_cast<char16_t>(byte);
}

std::optional<unsigned char> byteOf(char16_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    // The table itself holds this marker, so without this return the search would match at index 1
    // and give 0x81.
    if (character == kUndefinedByte)
        return std::nullopt;
    // U+2019, for example, is found at index 18, which gives 0x92.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string bytesOf(std::u16string_view characters)
{
    std::string bytes;
    bytes.reserve(characters.size());
    for (char16_t c : characters)
        bytes.push_back(static_cast<char>(byteOf(c).value_or('?')));
    return bytes;
}

std::u16string charactersOf(std::string_view bytes)
{
    std::u16string characters;
    characters.reserve(bytes.size());
    for (char b : bytes)
        characters.push_back(characterOf(static_cast<unsigned char>(b)));
    return characters;
}

}  // namespace text
