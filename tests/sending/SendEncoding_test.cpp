/*
 * Checks how typed text becomes the bytes to send, and how the modes and line ends are named in
 * settings. A table drives the encoder through plain text, backslash escapes and hex, each with a
 * line end to append. Input that does not read must give a message with a column and no bytes at
 * all. The setting names are checked by turning each value into its name and back.
 */
#include "sending/SendEncoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using sending::LineEnd;
using sending::SendMode;

// A row expects either bytes or an error, and errorColumn decides which. Columns count from 1,
// which leaves 0 free to mean success.
struct Case {
    const char* what;
    std::string text;
    SendMode mode;
    LineEnd end;
    std::string bytes;          // when it reads
    std::size_t errorColumn;    // 0: it reads
    const char* errorMessage;
};

}  // namespace

TEST(SendEncoding, EachModeAndLineEndAgainstTheBytesItStandsFor)
{
    using std::string_literals::operator""s;
    // Backslashes meant for the encoder are doubled, while single ones are resolved by the
    // compiler. Expected bytes that contain a zero need the s suffix, or the string would end
    // there.
    const Case cases[] = {
        {"text as it stands, CR LF", "time", SendMode::Text, LineEnd::CrLf, "time\r\n", 0, ""},
        {"text keeps backslashes", "a\\nb", SendMode::Text, LineEnd::None, "a\\nb", 0, ""},
        {"empty text, LF", "", SendMode::Text, LineEnd::Lf, "\n", 0, ""},
        {"8-bit text, CR", "\xe9t\xe9", SendMode::Text, LineEnd::Cr, "\xe9t\xe9\r", 0, ""},
        {"every escape", "\\r\\n\\t\\0\\\\\\x41\\xfF", SendMode::Escapes, LineEnd::None, "\r\n\t\0\\A\xff"s, 0, ""},
        {"escapes amid text", "AT\\r", SendMode::Escapes, LineEnd::Lf, "AT\r\n", 0, ""},
        {"unknown escape", "ab\\q", SendMode::Escapes, LineEnd::None, "", 4, "Unknown escape at column 4: '\\q'"},
        {"escape at the end", "ab\\", SendMode::Escapes, LineEnd::None, "", 3, "Escape cut short at column 3: '\\'"},
        {"\\x with one digit at the end", "\\x4", SendMode::Escapes, LineEnd::None, "", 2,
         "Escape cut short at column 2: '\\x4'"},
        {"\\x with a letter that is not hex", "12\\x4g", SendMode::Escapes, LineEnd::None, "", 6,
         "Not hex at column 6: 'g'"},
        {"\\x with a control", "\\x\t1", SendMode::Escapes, LineEnd::None, "", 3, "Not hex at column 3: '\\x09'"},
        {"hex with blanks", "01 02 ff", SendMode::Hex, LineEnd::None, "\x01\x02\xff", 0, ""},
        {"hex run", "0102FF", SendMode::Hex, LineEnd::None, "\x01\x02\xff", 0, ""},
        {"hex with 0x and commas", "0x01,0x02", SendMode::Hex, LineEnd::None, "\x01\x02", 0, ""},
        {"hex with colons and tabs", "de:ad\tBE:ef", SendMode::Hex, LineEnd::CrLf, "\xde\xad\xbe\xef\r\n", 0, ""},
        {"hex zero byte", "00", SendMode::Hex, LineEnd::None, "\0"s, 0, ""},
        {"empty hex", " , ", SendMode::Hex, LineEnd::None, "", 0, ""},
        {"not hex", "01 02 0g", SendMode::Hex, LineEnd::None, "", 8, "Not hex at column 8: 'g'"},
        {"odd run", "010", SendMode::Hex, LineEnd::None, "", 3, "Odd number of hex digits at column 3: '0' has no pair"},
        {"lone digit between pairs", "01 2 03", SendMode::Hex, LineEnd::None, "", 4,
         "Odd number of hex digits at column 4: '2' has no pair"},
        {"0x with nothing after", "0x", SendMode::Hex, LineEnd::None, "", 2, "Not hex at column 2: 'x'"},
        {"x within a group", "01x2", SendMode::Hex, LineEnd::None, "", 3, "Not hex at column 3: 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sending::Encoded encoded = sending::encodeForSending(c.text, c.mode, c.end);
        // The message is streamed only when the expectation fails, which is just when error holds
        // a value to read.
        if (c.errorColumn == 0) {
            EXPECT_FALSE(encoded.error.has_value()) << encoded.error->message;
            EXPECT_EQ(encoded.bytes, c.bytes);
        } else {
            // ASSERT leaves the test here, so the lines below never read an error that is absent.
            ASSERT_TRUE(encoded.error.has_value());
            EXPECT_EQ(encoded.error->column, c.errorColumn);
            EXPECT_EQ(encoded.error->message, c.errorMessage);
            // Bytes read before the fault are dropped: "01 02 0g" fails at column 8 and must not
            // hand back its first two.
            EXPECT_EQ(encoded.bytes, "");
        }
    }
}

TEST(SendEncoding, SettingsNamesGoBothWays)
{
    for (SendMode mode : {SendMode::Text, SendMode::Escapes, SendMode::Hex})
        EXPECT_EQ(sending::sendModeOfSetting(sending::settingOf(mode)), mode);
    for (LineEnd end : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr, LineEnd::None})
        EXPECT_EQ(sending::lineEndOfSetting(sending::settingOf(end)), end);
    EXPECT_EQ(sending::settingOf(SendMode::Hex), "hex");
    EXPECT_EQ(sending::settingOf(LineEnd::CrLf), "crlf");
    // Names match by exact case, and an unknown or empty one gives no value, leaving the choice of
    // a default to the caller.
    EXPECT_FALSE(sending::sendModeOfSetting("HEX").has_value());
    EXPECT_FALSE(sending::lineEndOfSetting("").has_value());
}
