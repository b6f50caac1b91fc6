/*
 * Checks the conversion between single bytes and UTF-16 characters in both directions: fixed pairs
 * first, then a round trip over the whole byte range, then whole strings.
 */
#include "text/AnsiCodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiCodePage, CharactersOfTheHighControlRange)
{
    // The printable characters the code page puts where Latin-1 has invisible controls.
    EXPECT_EQ(text::characterOf(0x80), u'\u20AC');  // euro sign
    EXPECT_EQ(text::characterOf(0x85), u'\u2026');  // ellipsis
    EXPECT_EQ(text::characterOf(0x9F), u'\u0178');  // Y with diaeresis
    for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(text::characterOf(undefined), u'\uFFFD') << int(undefined);
    EXPECT_EQ(text::characterOf('A'), u'A');
    EXPECT_EQ(text::characterOf(0xE9), u'\u00E9');
}

TEST(AnsiCodePage, EveryDefinedByteComesBackAsItself)
{
    // The counter is an int because an unsigned char wraps at 255 and the loop would never end.
    for (int b = 0; b < 256; ++b) {
        const char16_t c = text::characterOf(static_cast<unsigned char>(b));
        if (c == text::kUndefinedByte)
            continue;
        ASSERT_EQ(text::byteOf(c), static_cast<unsigned char>(b)) << b;
    }
}

TEST(AnsiCodePage, CharactersWithoutAByteBecomeQuestionMarks)
{
    // The literal is split after \x80 because a following b would be read as another hex digit.
    EXPECT_EQ(text::bytesOf(u"a\u20ACb\u4E2D\uFFFD\u0085"), "a\x80" "b???");
    EXPECT_EQ(text::charactersOf("a\x80\xE9"), u"a\u20AC\u00E9");
}

}  // namespace
