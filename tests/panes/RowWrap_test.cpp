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
