// The stream append, as a console's bytes reach a pane: the lines a user sees for each way the
// bytes may be cut into reads.
#include "panes/PaneModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ten characters to a row, wrapped anywhere: rows are easy to count by hand.
class TenColumns : public panes::RowMeasure {
public:
    std::size_t nextRowStart(std::string_view line, std::size_t start) const override
    {
        return std::min(line.size(), start + 10);
    }
};

struct StreamCase {
    const char* what;
    std::vector<std::string> reads;
    std::u16string shown;  // lines joined by '\n'
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

class StreamAppend : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamAppend, ShowsTheLinesAConsoleWrote)
{
    TenColumns measure;
    panes::PaneModel model(measure);
    for (const std::string& read : GetParam().reads)
        model.appendStream(read);
    EXPECT_EQ(model.text(), GetParam().shown);
}

// The same bytes in one read, and in two cut at every place, show the same.
TEST_P(StreamAppend, ReadsCutAnywhereShowTheSame)
{
    std::string all;
    for (const std::string& read : GetParam().reads)
        all += read;
    for (std::size_t cut = 0; cut <= all.size(); ++cut) {
        TenColumns measure;
        panes::PaneModel model(measure);
        model.appendStream(all.substr(0, cut));
        model.appendStream(all.substr(cut));
        EXPECT_EQ(model.text(), GetParam().shown) << "cut after " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamAppend,
    ::testing::Values(StreamCase{"a line in pieces", {"U-Boot", " 2024", ".01\n"}, u"U-Boot 2024.01\n"},
                      StreamCase{"LF starts a new line", {"a\nb\nc"}, u"a\nb\nc"},
                      StreamCase{"CR LF is one line end", {"one\r\ntwo\r", "\nthree"}, u"one\ntwo\nthree"},
                      StreamCase{"a CR alone shows where it is", {"50%\r60%"}, u"50%\u240D60%"},
                      StreamCase{"empty lines", {"a\n\n\nb"}, u"a\n\n\nb"},
                      StreamCase{"a prompt waits on its line", {"login: ", "root\n"}, u"login: root\n"}));

TEST(StreamAppendWithOthers, AStreamStartsBelowAnotherAppendsLine)
{
    TenColumns measure;
    panes::PaneModel model(measure);
    model.appendBounded("Opened /dev/pts/7");
    model.appendStream("boot");
    model.appendStream("ing\n=> ");
    model.appendBounded("Closed /dev/pts/7");
    // The stream's open line stays as it is; the next bytes go below the other append's line.
    model.appendStream("more");
    EXPECT_EQ(model.text(), u"Opened /dev/pts/7\nbooting\n=> \nClosed /dev/pts/7\nmore");
}

TEST(StreamAppendWithOthers, EveryLineTheBytesBeginIsStamped)
{
    TenColumns measure;
    panes::PaneModel model(measure);
    model.appendStream("a", "[1] ");
    model.appendStream("b\nc\n\nd", "[2] ");
    model.appendStream("e\n", "[3] ");
    EXPECT_EQ(model.text(), u"[1] ab\n[2] c\n\n[2] de\n");
}

TEST(StreamAppendBound, AStreamIsTrimmedAsEntriesAre)
{
    TenColumns measure;
    panes::PaneModel model(measure);
    for (int i = 1; i <= 300; ++i)
        model.appendStream("line " + std::to_string(i) + "\n");
    model.appendStream("x");
    // Over 200 rows, and the oldest go by the bound's batches; the newest line is whole.
    EXPECT_LE(model.rowCount(), panes::PaneModel::kRowBound + panes::PaneModel::kTrimBatch);
    EXPECT_GE(model.rowCount(), panes::PaneModel::kRowBound);
    const std::u16string all = model.text();
    EXPECT_EQ(all.substr(all.size() - 10), u"line 300\nx");
}

// A line that grows a byte at a time, long past a block of the store, keeps every byte.
TEST(StreamAppendBound, ALongLineGrowingByBytesKeepsThemAll)
{
    class NoWrap : public panes::RowMeasure {
    public:
        std::size_t nextRowStart(std::string_view line, std::size_t) const override { return line.size(); }
    } measure;
    panes::PaneModel model(measure);
    std::string expected;
    for (int i = 0; i < 200000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        model.appendStream(std::string_view(&c, 1));
        expected += c;
    }
    ASSERT_EQ(model.lineCount(), 1u);
    EXPECT_EQ(model.line(0), expected);
}

// A console that never sends a line end, in a pane that keeps lines by count and bytes: its one
// line keeps its newest bytes within the cap instead of growing for as long as the board talks.
TEST(StreamAppendBound, ALineWithoutEndStaysWithinTheByteCap)
{
    TenColumns measure;
    panes::PaneModel model(measure);
    model.setLinesKept(panes::LinesKept{100, 1000, 10});
    std::string sent;
    for (int i = 0; i < 5000; ++i) {
        const std::string read = std::to_string(i) + ",";
        model.appendStream(read);
        sent += read;
        ASSERT_LE(model.bytes(), 1000u) << "after read " << i;
    }
    ASSERT_EQ(model.lineCount(), 1u);
    // What is kept is the newest bytes, each as sent.
    const std::string_view kept = model.line(0);
    EXPECT_GE(kept.size(), 500u);
    EXPECT_EQ(kept, std::string_view(sent).substr(sent.size() - kept.size()));
}

}  // namespace
