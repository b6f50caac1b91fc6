#include "panes/RowWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using panes::WrapMetrics;

// One pixel a byte, 'W' three, '#' twelve, rows ten pixels wide, tab stops every four pixels.
WrapMetrics tenPixels()
{
    WrapMetrics m;
    m.advance.fill(64);
    m.advance['W'] = 3 * 64;
    m.advance['#'] = 12 * 64;
    m.tabStop = 4 * 64;
    m.width = 10 * 64;
    m.finish();
    return m;
}

struct WrapCase {
    const char* what;
    std::string line;
    std::vector<std::uint32_t> starts;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }

class RowWrapCases : public ::testing::TestWithParam<WrapCase> {};

TEST_P(RowWrapCases, RowsStartWhereTheyMust)
{
    const WrapCase& c = GetParam();
    std::vector<std::uint32_t> starts;
    panes::rowStarts(c.line, tenPixels(), starts);
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(panes::rowsOf(c.line, tenPixels()), static_cast<int>(c.starts.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowWrapCases,
    ::testing::Values(WrapCase{"empty", "", {0}}, WrapCase{"exactly one row", "abcdefghij", {0}},
                      WrapCase{"one byte over, no blank: anywhere", "abcdefghijk", {0, 10}},
                      WrapCase{"word moves whole to the next row", "aaaa bbbbbbb", {0, 5}},
                      WrapCase{"word longer than a row: moved, then cut anywhere", "ab cdefghijklmnop", {0, 3, 13}},
                      WrapCase{"blanks hang past the edge", "abcdefghij   k", {0, 13}},
                      WrapCase{"last of several blanks", "ab  cd   efghijk", {0, 9}},
                      WrapCase{"wide glyphs", "WWWW", {0, 3}},
                      WrapCase{"a glyph wider than the row takes a row of its own", "##a", {0, 1, 2}},
                      WrapCase{"tab to the next stop", "a\tbcdefg", {0}},
                      WrapCase{"tab is a break opportunity", "abc\tdefghijkl", {0, 4}},
                      WrapCase{"no blank at all", std::string(25, 'x'), {0, 10, 20}}));

// Every glyph one pixel, rows ten wide, tab stops every eight: a short line fits by its glyphs
// alone, yet its tabs may carry it past the edge.
TEST(RowWrap, TabsCountWhereEveryGlyphIsNarrow)
{
    WrapMetrics m;
    m.advance.fill(64);
    m.tabStop = 8 * 64;
    m.width = 10 * 64;
    m.finish();
    std::vector<std::uint32_t> starts;
    panes::rowStarts("a\t\tb", m, starts);
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{0, 3}));
    panes::rowStarts("abcdefghij", m, starts);
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{0}));
}

TEST(RowWrap, XIsTheSumOfAdvancesWithTabStops)
{
    const WrapMetrics m = tenPixels();
    EXPECT_EQ(panes::rowX("aWa", 0, 3, m), 5 * 64);
    EXPECT_EQ(panes::rowX("a\tb", 0, 2, m), 4 * 64);
    EXPECT_EQ(panes::rowX("a\tb", 0, 3, m), 5 * 64);
    EXPECT_EQ(panes::rowX("xxa\tb", 2, 4, m), 4 * 64);  // stops count from the row's start
}

TEST(RowWrap, UnboundedWidthNeverWraps)
{
    WrapMetrics m = tenPixels();
    m.width = 0;
    EXPECT_EQ(panes::rowsOf(std::string(1000, 'x'), m), 1);
}

TEST(RowWrap, LongLinesWithoutBlanksAgreeWithTheRowRule)
{
    // Whatever the length, a line of one repeated glyph fills every row but the last.
    for (std::size_t length : {1u, 9u, 10u, 11u, 1000u, 1000001u})
        EXPECT_EQ(panes::rowsOf(std::string(length, 'x'), tenPixels()), static_cast<int>((length + 9) / 10)) << length;
}

}  // namespace

// The runs a row is painted in, at the x the wrapping measures.
#include "panes/RowRuns.h"

namespace {

TEST(RowRuns, SplitAtTabsAndSelectionEdges)
{
    const WrapMetrics m = tenPixels();
    using panes::RowRun;
    // "ab\tcd" with "bc" (through the tab) selected: a | b | tab | c | d.
    const std::vector<RowRun> runs = panes::rowRuns("ab\tcd", 0, 5, m, 1, 4);
    const std::vector<RowRun> expected = {
        {0, 1, 0, 64, false, false},
        {1, 2, 64, 128, false, true},
        {2, 3, 128, 256, true, true},
        {3, 4, 256, 320, false, true},
        {4, 5, 320, 384, false, false},
    };
    EXPECT_EQ(runs, expected);
    // Nothing selected, a later row: one run from the row's own start.
    EXPECT_EQ(panes::rowRuns("xxWy", 2, 4, m, 0, 0), (std::vector<RowRun>{{2, 4, 0, 256, false, false}}));
}

}  // namespace

namespace {

// Characters outside ASCII by their code point: e acute two pixels, the euro sign three, an
// emoji five; every byte of the table one pixel, as tenPixels() has it.
class FewAdvances : public panes::CharacterAdvances {
public:
    std::int32_t advanceOf(char32_t c) const override
    {
        switch (c) {
        case U'\u00e9': return 2 * 64;
        case U'\u20ac': return 3 * 64;
        case U'\U0001F600': return 5 * 64;
        default: return 64;
        }
    }
};

struct Utf8WrapCase {
    const char* what;
    std::string line;
    std::vector<std::uint32_t> starts;
    std::int32_t endX;  // x at the line's end, within its last row, in pixels
};

void PrintTo(const Utf8WrapCase& c, std::ostream* os) { *os << c.what; }

class Utf8RowWrap : public ::testing::TestWithParam<Utf8WrapCase> {};

TEST_P(Utf8RowWrap, ACharacterIsMeasuredAndKeptWhole)
{
    const Utf8WrapCase& c = GetParam();
    FewAdvances advances;
    WrapMetrics m = tenPixels();
    m.characters = &advances;
    std::vector<std::uint32_t> starts;
    panes::rowStarts(c.line, m, starts);
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(panes::rowX(c.line, starts.back(), c.line.size(), m), c.endX * 64);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8RowWrap,
    ::testing::Values(
        Utf8WrapCase{"ASCII as the table has it", "abcdefghijk", {0, 10}, 1},
        Utf8WrapCase{"e acute two pixels, not a pixel a byte", "abcdefgh\xc3\xa9", {0}, 10},
        Utf8WrapCase{"a character over the edge goes whole to the next row", "abcdefgh\xe2\x82\xac", {0, 8}, 3},
        Utf8WrapCase{"four bytes, five pixels", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80", {0, 8}, 5},
        Utf8WrapCase{"an invalid byte is one character of the table", "abcdefghi\xe9x", {0, 10}, 1},
        Utf8WrapCase{"fits by the table's bytes, not by the character's advance", "abcdef\xf0\x9f\x98\x80", {0, 6}, 5}));

TEST(Utf8RowWrap, CaretStepsGoByCharacters)
{
    FewAdvances advances;
    WrapMetrics m = tenPixels();
    const std::string line = "a\xc3\xa9\xf0\x9f\x98\x80\xe9z";  // a, e acute, emoji, a code page byte, z
    std::vector<std::size_t> forward{0};
    m.characters = &advances;
    while (forward.back() < line.size())
        forward.push_back(panes::nextCharacter(line, forward.back(), m));
    EXPECT_EQ(forward, (std::vector<std::size_t>{0, 1, 3, 7, 8, 9}));
    std::vector<std::size_t> back{line.size()};
    while (back.back() > 0)
        back.push_back(panes::previousCharacter(line, back.back(), m));
    EXPECT_EQ(back, (std::vector<std::size_t>{9, 8, 7, 3, 1, 0}));
    // At either end of the line there is no further to go.
    EXPECT_EQ(panes::previousCharacter(line, 0, m), 0u);
    EXPECT_EQ(panes::nextCharacter(line, line.size(), m), line.size());
    // Without the choice each byte is a place of its own.
    m.characters = nullptr;
    EXPECT_EQ(panes::nextCharacter(line, 1, m), 2u);
    EXPECT_EQ(panes::previousCharacter(line, 7, m), 6u);
}

}  // namespace
