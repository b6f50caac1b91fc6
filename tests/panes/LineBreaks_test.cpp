#include "panes/LineBreaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The CR LF pairs of a text, counted one find after another.
int pairsFound(const std::string& text)
{
    int count = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++count;
    return count;
}

// Texts of CR, LF and letters in every arrangement a step of sixteen bytes can cut: pairs across
// the steps' edges, CR CR LF, LF CR LF, runs of breaks and none, at every length up to a few
// hundred bytes, where the counting changes its step.
TEST(LineBreaks, CountedFromTheEndAsEveryPairIsFound)
{
    std::mt19937 random(2024);
    const char alphabet[] = {'\r', '\n', 'x', '\r', '\n'};
    for (std::size_t length = 0; length < 700; ++length) {
        for (int round = 0; round < 4; ++round) {
            std::string text(length, 'x');
            for (char& c : text)
                c = alphabet[random() % sizeof alphabet];
            const int all = pairsFound(text);
            EXPECT_EQ(panes::lineBreaksFromEnd(text, 1 << 20), all) << length;
            // Stops at enough: as many as asked for when there are more, and only those.
            const int enough = all / 2 + 1;
            EXPECT_EQ(panes::lineBreaksFromEnd(text, enough), std::min(all, enough)) << length;
        }
    }
}

TEST(LineBreaks, StreamOfShortLinesCountsToTheBound)
{
    std::string stream;
    for (int i = 0; i < 300; ++i)
        stream += "line " + std::to_string(i) + " \r\r\n";
    EXPECT_EQ(panes::lineBreaksFromEnd(stream, 252), 252);
    EXPECT_EQ(panes::lineBreaksFromEnd(stream, 1000), 300);
    EXPECT_EQ(panes::lineBreaksFromEnd(stream.substr(0, stream.size() - 1), 1000), 299);  // the last LF cut off
}

TEST(LineBreaks, LastBreakIsTheLastPairBeforeTheEnd)
{
    std::mt19937 random(7);
    const char alphabet[] = {'\r', '\n', 'x'};
    for (std::size_t length = 0; length < 200; ++length) {
        std::string text(length, 'x');
        for (char& c : text)
            c = alphabet[random() % sizeof alphabet];
        for (std::size_t end = 0; end <= length; ++end) {
            const std::size_t expected = end < 2 ? std::string::npos : text.rfind("\r\n", end - 2);
            ASSERT_EQ(panes::lastLineBreak(text, end), expected) << length << " " << end;
        }
    }
}

}  // namespace
