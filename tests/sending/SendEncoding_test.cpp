/*
 * Checks how typed text becomes the bytes to send. encodeForSending takes the text, a mode and a
 * line end, and gives either bytes or an error with a message, a column and an offset. Tables of
 * cases cover both outcomes, first for the bytes and then for where an error points. Further tests
 * take the settings names of modes and line ends there and back, and feed the output of
 * shownAsEscapes to the Escapes mode to get the same bytes again.
 */
#include "base/ShownBytes.h"
#include "sending/SendEncoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using sending::LineEnd;
using sending::SendMode;

// One input with its expected outcome. Columns count from 1, which leaves 0 free to mean that the
// text reads; then only bytes is compared, otherwise the error's fields are and bytes must be
// empty.
struct Case {
    const char* what;
    std::u16string text;
    SendMode mode;
    LineEnd end;
    std::string bytes;          // when it reads
    std::size_t errorColumn;    // 0: it reads
    const char* errorMessage;   // UTF-8
};

}  // namespace

TEST(SendEncoding, EachModeAndLineEndAgainstTheBytesItStandsFor)
{
    using std::string_literals::operator""s;
    // Texts with a zero byte need the s suffix, as a plain literal would end at the zero. The line
    // end is added after the mode has done its work, so hex "de:ad" with CR LF ends in the bytes
    // 0D 0A. An error points at the character that breaks the rule: in "12\x4g" that is the g at
    // column 6, not the backslash at column 3, while an unknown escape points at the letter after
    // the backslash.
    const Case cases[] = {
        {"text as it stands, CR LF", u"time", SendMode::Text, LineEnd::CrLf, "time\r\n", 0, ""},
        {"text keeps backslashes", u"a\\nb", SendMode::Text, LineEnd::None, "a\\nb", 0, ""},
        {"empty text, LF", u"", SendMode::Text, LineEnd::Lf, "\n", 0, ""},
        {"8-bit text, CR", u"\xe9t\xe9", SendMode::Text, LineEnd::Cr, "\xe9t\xe9\r", 0, ""},
        {"every escape", u"\\r\\n\\t\\0\\\\\\x41\\xfF", SendMode::Escapes, LineEnd::None, "\r\n\t\0\\A\xff"s, 0, ""},
        {"escapes amid text", u"AT\\r", SendMode::Escapes, LineEnd::Lf, "AT\r\n", 0, ""},
        {"unknown escape", u"ab\\q", SendMode::Escapes, LineEnd::None, "", 4, "Unknown escape at column 4: '\\q'"},
        {"escape at the end", u"ab\\", SendMode::Escapes, LineEnd::None, "", 3, "Escape cut short at column 3: '\\'"},
        {"\\x with one digit at the end", u"\\x4", SendMode::Escapes, LineEnd::None, "", 2,
         "Escape cut short at column 2: '\\x4'"},
        {"\\x with a letter that is not hex", u"12\\x4g", SendMode::Escapes, LineEnd::None, "", 6,
         "Not hex at column 6: 'g'"},
        {"\\x with a control", u"\\x\t1", SendMode::Escapes, LineEnd::None, "", 3, "Not hex at column 3: '\\x09'"},
        {"hex with blanks", u"01 02 ff", SendMode::Hex, LineEnd::None, "\x01\x02\xff", 0, ""},
        {"hex run", u"0102FF", SendMode::Hex, LineEnd::None, "\x01\x02\xff", 0, ""},
        {"hex with 0x and commas", u"0x01,0x02", SendMode::Hex, LineEnd::None, "\x01\x02", 0, ""},
        {"hex with colons and tabs", u"de:ad\tBE:ef", SendMode::Hex, LineEnd::CrLf, "\xde\xad\xbe\xef\r\n", 0, ""},
        {"hex zero byte", u"00", SendMode::Hex, LineEnd::None, "\0"s, 0, ""},
        {"empty hex", u" , ", SendMode::Hex, LineEnd::None, "", 0, ""},
        {"not hex", u"01 02 0g", SendMode::Hex, LineEnd::None, "", 8, "Not hex at column 8: 'g'"},
        {"odd run", u"010", SendMode::Hex, LineEnd::None, "", 3, "Odd number of hex digits at column 3: '0' has no pair"},
        {"lone digit between pairs", u"01 2 03", SendMode::Hex, LineEnd::None, "", 4,
         "Odd number of hex digits at column 4: '2' has no pair"},
        {"0x with nothing after", u"0x", SendMode::Hex, LineEnd::None, "", 2, "Not hex at column 2: 'x'"},
        {"x within a group", u"01x2", SendMode::Hex, LineEnd::None, "", 3, "Not hex at column 3: 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sending::Encoded encoded = sending::encodeForSending(c.text, c.mode, c.end);
        if (c.errorColumn == 0) {
            // The message is streamed only when the check fails, that is when there is an error to
            // dereference.
            EXPECT_FALSE(encoded.error.has_value()) << encoded.error->message;
            EXPECT_EQ(encoded.bytes, c.bytes);
        } else {
            // Has to stop the test, because the lines below dereference the error.
            ASSERT_TRUE(encoded.error.has_value());
            EXPECT_EQ(encoded.error->column, c.errorColumn);
            EXPECT_EQ(encoded.error->message, c.errorMessage);
            EXPECT_EQ(encoded.bytes, "");
        }
    }
}

// The message names the character the user typed, not the byte the code page has for it (or the
// '?' it has for none), and counts columns as the user does: an emoji is one character though the
// field holds it as two units. The caret goes to the unit where the character begins.
TEST(SendEncoding, TheBadCharacterIsNamedAsTypedAtTheColumnTheUserCounts)
{
    // column counts characters from 1, offset counts UTF-16 units from 0. They differ by one until
    // a character outside the basic plane comes before the bad one.
    struct Row {
        const char* what;
        std::u16string text;
        SendMode mode;
        const char* message;  // UTF-8
        std::size_t column;
        std::size_t offset;
    };
    // Two emoji before "\x4g" take four units, so the g has offset 7 but column 6. A lone
    // surrogate has no character to show, so the message names U+FFFD in its place.
    const Row rows[] = {
        {"ASCII", u"01 0g", SendMode::Hex, "Not hex at column 5: 'g'", 5, 4},
        {"a full-width digit", u"\uFF11", SendMode::Hex, "Not hex at column 1: '１'", 1, 0},
        {"a full-width digit after pairs", u"01 \uFF10\uFF11", SendMode::Hex, "Not hex at column 4: '０'", 4, 3},
        {"an emoji that is not hex", u"01 \U0001F600", SendMode::Hex, "Not hex at column 4: '😀'", 4, 3},
        {"an emoji before the bad character", u"\U0001F600\\q", SendMode::Escapes, "Unknown escape at column 3: '\\q'",
         3, 3},
        {"two emoji before a bad digit", u"\U0001F600\U0001F680\\x4g", SendMode::Escapes, "Not hex at column 6: 'g'", 6, 7},
        {"a code-page character", u"01 \u20AC", SendMode::Hex, "Not hex at column 4: '€'", 4, 3},
        {"a code-page character escaped", u"\\\u00E9", SendMode::Escapes, "Unknown escape at column 2: '\\é'", 2, 1},
        {"a full-width escape", u"ab\\\uFF4E", SendMode::Escapes, "Unknown escape at column 4: '\\ｎ'", 4, 3},
        {"a full-width hex digit in an escape", u"\\x4\uFF11", SendMode::Escapes, "Not hex at column 4: '１'", 4, 3},
        {"half an emoji", u"01 \xD83D", SendMode::Hex, "Not hex at column 4: '\uFFFD'", 4, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const sending::Encoded encoded = sending::encodeForSending(r.text, r.mode, LineEnd::None);
        ASSERT_TRUE(encoded.error.has_value());
        EXPECT_EQ(encoded.error->message, r.message);
        EXPECT_EQ(encoded.error->column, r.column);
        EXPECT_EQ(encoded.error->offset, r.offset);
    }
}

// What reads goes as the code page's bytes: its characters as their byte, others as '?'.
TEST(SendEncoding, TypedCharactersGoAsTheCodePagesBytes)
{
    using sending::encodeForSending;
    // The euro sign and the é have a byte in the code page, 80 and E9; the full-width digit has
    // none and goes as '?'.
    EXPECT_EQ(encodeForSending(u"\u20AC\u00E9\uFF11", SendMode::Text, LineEnd::None).bytes, "\x80\xE9?");
    // The expected literal is split because "\x80A" would be read as one hex escape.
    EXPECT_EQ(encodeForSending(u"\u20AC\\x41\uFF11", SendMode::Escapes, LineEnd::None).bytes, "\x80" "A?");
}

TEST(SendEncoding, SettingsNamesGoBothWays)
{
    for (SendMode mode : {SendMode::Text, SendMode::Escapes, SendMode::Hex})
        EXPECT_EQ(sending::sendModeOfSetting(sending::settingOf(mode)), mode);
    for (LineEnd end : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr, LineEnd::None})
        EXPECT_EQ(sending::lineEndOfSetting(sending::settingOf(end)), end);
    EXPECT_EQ(sending::settingOf(SendMode::Hex), "hex");
    EXPECT_EQ(sending::settingOf(LineEnd::CrLf), "crlf");
    // Setting names match by case: "hex" is the name, "HEX" is not.
    EXPECT_FALSE(sending::sendModeOfSetting("HEX").has_value());
    EXPECT_FALSE(sending::lineEndOfSetting("").has_value());
}

TEST(SendEncoding, ShownAsEscapesReadsBackAsEveryByteAndHoldsNoControlByte)
{
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    // Doubling the run also puts byte 0 right after byte 255, so each byte has a neighbour on both
    // sides somewhere.
    const std::string shown = base::shownAsEscapes(every + every);
    for (const char c : shown) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the comparison with
        // 0x20.
        const auto b = static_cast<unsigned char>(c);
        EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int(b) << " left as it is";
    }
    // The string_view picks the overload that takes bytes rather than UTF-16 text.
    const sending::Encoded back = sending::encodeForSending(std::string_view(shown), SendMode::Escapes, LineEnd::None);
    ASSERT_FALSE(back.error);
    EXPECT_EQ(back.bytes, every + every);
    // The bytes a person reads as text stay as they are.
    EXPECT_EQ(base::shownAsEscapes("reboot 1.2"), "reboot 1.2");
}
