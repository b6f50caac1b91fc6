/*
 * Checks that bytes are cut into UTF-8 characters the same way whether they are decoded to glyphs,
 * stepped over forward or stepped over backward, and that a character left open at the end of a
 * read is recognised. Bytes that form no valid character count as characters of their own, and a
 * function passed by the caller says how they show; here that is marked(), so an expected string
 * tells which byte fell through. The split test carries the open tail of one read to the front of
 * the next, as a reader of a stream has to.
 */
#include "panes/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a byte that is a character of its own shows as, here: ASCII as itself, a byte above it as
// a mark that says which byte it was.
char16_t marked(unsigned char byte) { return byte < 0x80 ? byte : static_cast<char16_t>(0xE000 + byte); }

// The starts are byte offsets, one a character, while shown counts UTF-16 units: the emoji row has
// the single start 0 for two units, then 4 for the '!'.
struct DecodeCase {
    const char* what;
    std::string bytes;
    std::u16string shown;
    std::vector<std::size_t> starts;  // where each character starts
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

class Utf8Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decoding, EachCharacterShowsAsOne)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(panes::utf8Glyphs(c.bytes, marked), c.shown);
    std::vector<std::size_t> forward;
    // The length must be at least one whatever the bytes are, or this loop would not end.
    for (std::size_t at = 0; at < c.bytes.size(); at += panes::utf8Length(c.bytes, at))
        forward.push_back(at);
    EXPECT_EQ(forward, c.starts);
    // Going back from the end finds the same boundaries.
    std::vector<std::size_t> backward;
    for (std::size_t at = c.bytes.size(); at > 0;) {
        at = panes::utf8PreviousStart(c.bytes, at);
        // Boundaries are found last to first, so each goes in at the front to compare with the
        // ascending starts.
        backward.insert(backward.begin(), at);
    }
    EXPECT_EQ(backward, c.starts);
}

// Where no valid form begins, one byte is given up and decoding goes on at the next: \xe2\x82x
// shows as two marked bytes and an x, and \xa9\xc3\xa9 still yields the e acute at offset 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decoding,
    ::testing::Values(
        DecodeCase{"ASCII", "ab", u"ab", {0, 1}},
        DecodeCase{"two bytes: e acute", "caf\xc3\xa9", u"caf\u00e9", {0, 1, 2, 3}},
        DecodeCase{"three bytes: euro sign", "\xe2\x82\xac" "1", u"\u20ac1", {0, 3}},
        DecodeCase{"four bytes: an emoji, a surrogate pair", "\xf0\x9f\x98\x80!", u"\U0001F600!", {0, 4}},
        DecodeCase{"the highest code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF", {0}},
        DecodeCase{"a code page byte alone", "caf\xe9", u"caf\ue0e9", {0, 1, 2, 3}},
        DecodeCase{"a lone continuation byte", "\x80" "a", u"\ue080a", {0, 1}},
        DecodeCase{"a lead byte cut short by ASCII", "\xe2\x82x", u"\ue0e2\ue082x", {0, 1, 2}},
        DecodeCase{"overlong two-byte form of '/'", "\xc0\xaf", u"\ue0c0\ue0af", {0, 1}},
        DecodeCase{"overlong three-byte form", "\xe0\x80\xaf", u"\ue0e0\ue080\ue0af", {0, 1, 2}},
        DecodeCase{"overlong four-byte form", "\xf0\x8f\xbf\xbf", u"\ue0f0\ue08f\ue0bf\ue0bf", {0, 1, 2, 3}},
        DecodeCase{"a surrogate's form", "\xed\xa0\x80", u"\ue0ed\ue0a0\ue080", {0, 1, 2}},
        DecodeCase{"past U+10FFFF", "\xf4\x90\x80\x80", u"\ue0f4\ue090\ue080\ue080", {0, 1, 2, 3}},
        DecodeCase{"bytes no form has", "\xf8\xff", u"\ue0f8\ue0ff", {0, 1}},
        DecodeCase{"a character after an invalid byte", "\xa9\xc3\xa9", u"\ue0a9\u00e9", {0, 1}}));

// open counts the bytes at the end that a later read could complete to one character. It is 0 for
// a start that no continuation makes valid, such as \xe0\x80, which is overlong already, so such
// bytes are not held back for nothing.
struct TailCase {
    const char* what;
    std::string bytes;
    std::size_t open;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.what; }

class Utf8OpenTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(Utf8OpenTail, OnlyAStartThatCanStillCompleteIsHeld)
{
    EXPECT_EQ(panes::utf8OpenTail(GetParam().bytes), GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8OpenTail,
    ::testing::Values(TailCase{"nothing", "", 0}, TailCase{"ASCII", "abc", 0}, TailCase{"a whole character", "\xc3\xa9", 0},
                      TailCase{"a whole emoji", "\xf0\x9f\x98\x80", 0}, TailCase{"two-byte lead", "a\xc3", 1},
                      TailCase{"three-byte lead", "\xe2", 1}, TailCase{"three-byte, two of them", "\xe2\x82", 2},
                      TailCase{"four-byte, three of them", "\xf0\x9f\x98", 3},
                      TailCase{"overlong start cannot complete", "\xe0\x80", 0},
                      TailCase{"surrogate start cannot complete", "\xed\xa0", 0},
                      TailCase{"a byte no form starts with", "\xff", 0},
                      TailCase{"a lone continuation byte", "a\x80", 0}));

// A character split at every place between two reads, each read's open tail carried to the
// next, shows as the one character.
TEST(Utf8Text, ACharacterSplitAnywhereComesTogether)
{
    for (const std::string whole : {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"}) {
        const std::string text = "<" + whole + ">";
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            std::string first = text.substr(0, cut);
            const std::size_t open = panes::utf8OpenTail(first);
            // With the euro sign cut after 3 bytes, first is '<', \xe2, \x82 and open is 2: those
            // two bytes go to the front of second and first keeps the '<'. They must be copied
            // before the resize drops them.
            const std::string held = first.substr(first.size() - open);
            first.resize(first.size() - open);
            const std::string second = held + text.substr(cut);
            EXPECT_EQ(panes::utf8Glyphs(first, marked) + panes::utf8Glyphs(second, marked),
                      panes::utf8Glyphs(text, marked))
                << "cut after " << cut;
            // second is empty or ends with the closing '>', so nothing may be left waiting.
            EXPECT_EQ(panes::utf8OpenTail(second), 0u);
        }
    }
}

TEST(Utf8Text, EncodesEachLength)
{
    // The function appends, so the encodings of one, two, three and four bytes stand one after
    // another.
    std::string out;
    for (char32_t c : {U'A', U'\u00e9', U'\u20ac', U'\U0001F600'})
        panes::appendUtf8(out, c);
    EXPECT_EQ(out, "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
}

TEST(Utf8Text, NonAsciiIsFoundAtEveryPlace)
{
    for (std::size_t at = 0; at < 20; ++at) {
        std::string bytes(20, 'a');
        EXPECT_FALSE(panes::hasNonAscii(bytes));
        // 0x80 is the lowest byte outside ASCII; it stands at each index in turn, first and last
        // included.
        bytes[at] = '\x80';
        EXPECT_TRUE(panes::hasNonAscii(bytes)) << at;
    }
}

}  // namespace
