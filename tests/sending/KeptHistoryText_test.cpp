/*
 * Checks that a text from the send history survives being kept in an INI file: keptHistoryText
 * turns it into one value, or into nothing when it can't be kept, and historyTextOf turns the
 * value back. The tests check the value and its escaped flag, then pass it through a written and
 * newly parsed document. The flag travels in the key's suffix, so writer and reader must agree on
 * it.
 */
#include "sending/KeptHistoryText.h"
#include "settings/IniDocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using sending::KeptHistoryText;
using namespace std::string_literals;

struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> value;  // as the file keeps it; nothing: not kept
    bool escaped;
};

// What a save writes into a file and a later start reads back from it anew.
std::string throughTheFile(const KeptHistoryText& kept, const std::string& file)
{
    // The suffix marks the value as escaped; without it a typed "\n" of two characters and a real
    // line break would read back alike.
    const std::string key = kept.escaped ? "txtSend1.1" + std::string(sending::kEscapedKeySuffix) : "txtSend1.1";
    settings::IniDocument doc = settings::IniDocument::parse(file);
    doc.setValue("history", key, kept.value);
    const auto read = settings::IniDocument::parse(doc.serialize()).value("history", key);
    return sending::historyTextOf({settings::clipReadValue(read.value_or("<missing>")), kept.escaped});
}

}  // namespace

TEST(KeptHistoryText, AsItStandsWhereALineHoldsItElseEscaped)
{
    const Case cases[] = {
        {"plain", "time", "time", false},
        {"empty", "", "", false},
        {"blanks around it", "  a b \t", "  a b \t", false},
        {"quotes, comment marks, equals signs, brackets", "\"q\" ;c #d a=b [s]", "\"q\" ;c #d a=b [s]", false},
        {"a line that looks like a section", "[history]", "[history]", false},
        {"backslashes stay as typed", "C:\\temp\\x41\\n", "C:\\temp\\x41\\n", false},
        {"8-bit bytes", "\x80\xe9\xff", "\x80\xe9\xff", false},
        {"pasted lines", "line1\nline2\n", "line1\\nline2\\n", true},
        {"zero byte", "nul\0byte"s, "nul\\0byte", true},
        {"CR LF", "AT\r\n", "AT\\r\\n", true},
        {"backslash beside a break", "C:\\dir\n", "C:\\\\dir\\n", true},
        {"2047 bytes", std::string(2047, 'a'), std::string(2047, 'a'), false},
        {"2048 bytes", std::string(2048, 'a'), std::nullopt, false},
        {"escaped to 2047 bytes", std::string(2045, 'a') + "\n", std::string(2045, 'a') + "\\n", true},
        {"2047 bytes, escaped to 2048", std::string(2046, 'a') + "\n", std::nullopt, false},
        {"half of it breaks", std::string(1024, '\n'), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<KeptHistoryText> kept = sending::keptHistoryText(c.text);
        // Stops here on a mismatch, since both optionals are dereferenced below.
        ASSERT_EQ(kept.has_value(), c.value.has_value());
        if (!kept)
            continue;
        EXPECT_EQ(kept->value, *c.value);
        EXPECT_EQ(kept->escaped, c.escaped);
        for (const char* file : {"", "[history]\r\ntxtSend2.1=x\r\n"})
            EXPECT_EQ(throughTheFile(*kept, file), c.text);
    }
}

TEST(KeptHistoryText, EveryByteComesBackAnywhereInAText)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (const std::string& text : {all, std::string(all.rbegin(), all.rend()), all + all + "\\"}) {
        const std::optional<KeptHistoryText> kept = sending::keptHistoryText(text);
        ASSERT_TRUE(kept.has_value());
        EXPECT_TRUE(kept->escaped);
        EXPECT_EQ(throughTheFile(*kept, ""), text);
    }
    for (int b = 0; b < 256; ++b) {
        // Blanks at both ends would show any trimming, and the doubled byte covers a pair such as
        // two quotes or two backslashes.
        const std::string text = " " + std::string(2, static_cast<char>(b)) + " ";
        const std::optional<KeptHistoryText> kept = sending::keptHistoryText(text);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(throughTheFile(*kept, "[history]\ntxtSend1.1=old\n"), text) << "byte " << b;
    }
}

TEST(KeptHistoryText, HandMadeEscapedValuesRead)
{
    // \x takes exactly two digits: 0A is the break, and the b after it stays a letter though it is
    // a hex digit too.
    EXPECT_EQ(sending::historyTextOf({"a\\x0Ab\\tc", true}), "a\nb\tc");
    // One that does not read is taken as it stands rather than lost.
    EXPECT_EQ(sending::historyTextOf({"C:\\work", true}), "C:\\work");
    EXPECT_EQ(sending::historyTextOf({"a\\nb", false}), "a\\nb");
}
