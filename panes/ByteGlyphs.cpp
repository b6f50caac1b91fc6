/*
 * Turns bytes into visible characters and back, testing tab, control and DEL cases before the code
 * page in both directions.
 */
#include "panes/ByteGlyphs.h"

#include "text/AnsiCodePage.h"

namespace panes {
namespace {
constexpr char16_t kControlPictures = u'\u2400';
constexpr char16_t kDeletePicture = u'\u2421';
}  // namespace

char16_t glyphOf(unsigned char byte)
{
    if (byte == '\t')
        return u'\t';
    // Picture code points follow the byte values, so 0x0D shows as U+240D.
    if (byte < 0x20)
        return static_cast<char16_t>(kControlPictures + byte);
    if (byte == 0x7F)
        return kDeletePicture;
    return text::characterOf(byte);
}

char byteOfTyped(char16_t character)
{
    if (character == u'\t')
        return '\t';
    // U+2409 gives a tab here too, although glyphOf shows a tab as itself.
    if (character >= kControlPictures && character < kControlPictures + 0x20)
        return static_cast<char>(character - kControlPictures);
    if (character == kDeletePicture)
        return 0x7F;
    // Controls typed as such (not as their pictures) have no place inside a line.
    if (character < 0x20 || character == 0x7F)
        return '?';
    return static_cast<char>(text::byteOf(character).value_or('?'));
}

std::u16string glyphsOf(std::string_view bytes)
{
    // One character per byte, so an index into the result is also the byte's index.
    std::u16string glyphs;
    glyphs.reserve(bytes.size());
    for (char b : bytes)
        glyphs.push_back(glyphOf(static_cast<unsigned char>(b)));
    return glyphs;
}

}  // namespace panes
