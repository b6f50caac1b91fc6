// Line framing with the editing a terminal user relies on: the cases a board or a person
// produces, the bound on what a session holds, and that cutting a stream differently into
// arrivals never changes the lines.
#include "net/LineFramer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using net::LineFramer;

namespace {

// What one run of the framer gave: the delivered lines, each still carrying its CR LF, and the
// unfinished bytes left over at the end.
struct Framed {
    std::vector<std::string> lines;
    std::string rest;
};

// Feeds each arrival and takes every complete line after it, as a session does.
Framed frame(const std::vector<std::string>& arrivals, bool lineEdit = true, std::size_t limit = LineFramer::kDefaultLimit)
{
    // The limit has to leave room for the longest unfinished line in the arrivals, since a refused
    // feed() fails the helper's own expectation below.
    LineFramer framer(limit);
    framer.setLineEdit(lineEdit);
    Framed out;
    for (const std::string& arrival : arrivals) {
        // EXPECT rather than ASSERT: GoogleTest's fatal assertions only compile in functions
        // returning void, and this one returns its result.
        EXPECT_TRUE(framer.feed(arrival));
        // Draining between arrivals is part of what is tested. A line taken here is out of reach
        // of a later backspace, so "ab\r\n" followed by "\bc\r\n" gives two lines, while the same
        // bytes in one arrival would be edited together.
        while (auto line = framer.nextLine())
            out.lines.push_back(*line);
    }
    out.rest = framer.takeRest();
    return out;
}

// One row of the table: the arrivals go in order through frame() with line editing on, and both
// the lines and the rest must match exactly.
struct Case {
    const char* name;
    std::vector<std::string> arrivals;
    std::vector<std::string> lines;
    std::string rest;
};

const std::string kBs(1, '\b');

// A tab becomes 1 to 8 spaces, up to the next multiple of 8 counted from the first pending byte.
// In "a\tb" one byte is pending, so 7 spaces follow; in "one\r\n\tX" five are pending, line end
// included, so 3 follow and end up at the head of the second line. The row with a NUL gives its
// length of 6, because a std::string built from the bare literal would stop at the NUL.
const Case kCases[] = {
    {"backspace deletes", {"ab\bc\r\n"}, {"ac\r\n"}, ""},
    {"backspace with nothing pending dropped", {"\bx\r\n"}, {"x\r\n"}, ""},
    {"backspace after a delivered line dropped", {"ab\r\n", "\bc\r\n"}, {"ab\r\n", "c\r\n"}, ""},
    {"backspaces take back a line end not yet delivered", {"one\r\n\b\bX\r\n"}, {"oneX\r\n"}, ""},
    {"line end taken back and given again", {"ab\r\n\b\n"}, {"ab\r\n"}, ""},
    {"CR taken back leaves a lone LF", {"ab\r\b\n"}, {}, "ab\n"},
    {"backspace reaches into an earlier arrival's partial", {"abc", "\b\bX\r\n"}, {"aX\r\n"}, ""},
    {"tab after one byte", {"a\tb\r\n"}, {"a       b\r\n"}, ""},
    {"tab as first pending byte", {"\tb\r\n"}, {"        b\r\n"}, ""},
    {"tab one short of a stop", {"abcdefg\t|\r\n"}, {"abcdefg |\r\n"}, ""},
    {"tab on a stop", {"abcdefgh\t|\r\n"}, {"abcdefgh        |\r\n"}, ""},
    {"two tabs", {"ab\tcdef\t|\r\n"}, {"ab      cdef    |\r\n"}, ""},
    // Columns count from the first pending byte: here the undelivered line before the tab.
    {"tab behind an undelivered line", {"one\r\n\tX\r\n"}, {"one\r\n", "   X\r\n"}, ""},
    {"tab behind a delivered line", {"one\r\n", "\tX\r\n"}, {"one\r\n", "        X\r\n"}, ""},
    {"tab counts from an earlier arrival's partial", {"abc", "\tX\r\n"}, {"abc     X\r\n"}, ""},
    {"backspace takes back one space of a tab", {"a\t\bb\r\n"}, {"a      b\r\n"}, ""},
    {"line in pieces", {"ti", "m", "e\r", "\n"}, {"time\r\n"}, ""},
    {"CR and LF in different arrivals", {"abc\r", "\ndef\r\n"}, {"abc\r\n", "def\r\n"}, ""},
    {"several lines in one arrival", {"a\r\nbb\r\n\r\nccc\r\n"}, {"a\r\n", "bb\r\n", "\r\n", "ccc\r\n"}, ""},
    {"lone CR and lone LF stay in the line", {"a\rb\nc\r\n"}, {"a\rb\nc\r\n"}, ""},
    {"CR CR LF", {"time\r\r\n"}, {"time\r\r\n"}, ""},
    {"LF CR LF", {"time\n\r\n"}, {"time\n\r\n"}, ""},
    {"NUL and DEL pass", {std::string("a\0b\x7f\r\n", 6)}, {std::string("a\0b\x7f\r\n", 6)}, ""},
    {"partial line stays pending", {"x\r\nabc"}, {"x\r\n"}, "abc"},
    {"nothing pending", {"a\r\n"}, {"a\r\n"}, ""},
};

}  // namespace

TEST(LineFramer, EditsAndFrames)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Framed got = frame(c.arrivals);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.rest, c.rest);
    }
}

TEST(LineFramer, WithoutLineEditBackspaceAndTabAreKept)
{
    // With editing on, the same bytes would come out as "b", seven spaces and "c"; here they must
    // pass unchanged.
    const Framed got = frame({"a\bb\tc\r\n"}, false);
    EXPECT_EQ(got.lines, std::vector<std::string>{"a\bb\tc\r\n"});
}

// The limit applies to the edited bytes behind the last CR LF. Going past it makes feed() return
// false and drops the partial line, but complete lines ahead of it can still be taken.
TEST(LineFramer, BoundOnTheBytesAfterTheLastLineEnd)
{
    struct Bound {
        const char* name;
        std::string arrival;
        bool kept;
        std::vector<std::string> lines;
        std::string rest;
    };
    const std::string sixteen(16, 'x');
    // Traced against the limit of 16: ten bytes and a tab make 10 + 6 = 16 and are kept, sixteen
    // and a tab make 24 and are refused. Taking back the line end after "abcdefgh" leaves 8 bytes,
    // and the 9 that follow make 17. In the last row the backspaces come at the very end and
    // reopen a line of 17 bytes, so the limit must also be checked when an arrival ends in an edit
    // that removes bytes.
    const Bound bounds[] = {
        {"exactly the limit", sixteen, true, {}, sixteen},
        {"one past the limit", sixteen + "y", false, {}, ""},
        {"complete lines before it stay", "ok\r\n" + sixteen + "y", false, {"ok\r\n"}, ""},
        {"only the partial line counts", sixteen + "\r\n" + sixteen, true, {sixteen + "\r\n"}, sixteen},
        {"counted after editing: a tab past it", sixteen + "\t", false, {}, ""},
        {"counted after editing: a tab up to it", std::string(10, 'x') + "\t", true, {}, std::string(10, 'x') + "      "},
        {"taken back in time", sixteen + "\by", true, {}, sixteen.substr(1) + "y"},
        {"a line end taken back joins the lines", "abcdefgh\r\n\b\bijklmnop+", false, {}, ""},
        {"a line end taken back last of all", sixteen + "y\r\n\b\b", false, {}, ""},
    };
    for (const Bound& b : bounds) {
        SCOPED_TRACE(b.name);
        LineFramer framer(16);
        framer.setLineEdit(true);
        EXPECT_EQ(framer.feed(b.arrival), b.kept);
        std::vector<std::string> lines;
        // Lines are taken even after a refused feed(), to show that those completed before the
        // overflow survive it.
        while (auto line = framer.nextLine())
            lines.push_back(*line);
        EXPECT_EQ(lines, b.lines);
        EXPECT_EQ(framer.takeRest(), b.rest);
    }
}

TEST(LineFramer, BoundHoldsAcrossArrivals)
{
    LineFramer framer(16);
    framer.setLineEdit(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(framer.feed("abcd"));
    // Four arrivals of 4 bytes fill the limit exactly; the 17th byte is refused, and the 16
    // accepted earlier are dropped with it.
    EXPECT_FALSE(framer.feed("e"));
    EXPECT_EQ(framer.pendingSize(), 0u);
}

namespace {

// The editing and framing applied to a whole stream at once, written as plainly as possible.
std::vector<std::string> referenceLines(const std::string& stream, std::string& rest)
{
    std::string edited;
    for (char c : stream) {
        if (c == '\b') {
            if (!edited.empty())
                edited.pop_back();
        } else if (c == '\t') {
            // The column here counts from the start of the whole stream, whereas the framer counts
            // from its first pending byte. The two can differ once a line has been delivered, so
            // streams compared across different splits must hold no tabs; randomStream() produces
            // none.
            edited.append(8 - edited.size() % 8, ' ');
        } else {
            edited.push_back(c);
        }
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each line keeps its CR LF, hence the + 2. For "a\r\nbb\r\n" the first match is at 1 and
    // gives bytes 0 to 2; the search resumes at 3, matches at 5 and gives "bb\r\n".
    for (std::size_t at; (at = edited.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(edited.substr(start, at + 2 - start));
    rest = edited.substr(start);
    return lines;
}

// Letters, CR, LF and backspaces, the backspaces never reaching behind the last line end (so
// what is delivered between arrivals cannot make a difference), lines now and then long.
std::string randomStream(std::mt19937& random)
{
    std::string stream;
    std::string line;  // the line being built, as edited
    const int bytes = std::uniform_int_distribution<int>(0, 3000)(random);
    // About one stream in four draws from 2001 values instead of 21, so CR, LF and backspace
    // become rare and lines grow long.
    const int spread = random() % 4 == 0 ? 2000 : 20;
    for (int i = 0; i < bytes; ++i) {
        const int pick = std::uniform_int_distribution<int>(0, spread)(random);
        // This letter stands unless a case below replaces it. A pick of 2 with an empty line
        // therefore yields 'c' instead of a backspace.
        char c = static_cast<char>('a' + pick % 26);
        if (pick == 0)
            c = '\r';
        else if (pick == 1)
            c = '\n';
        else if (pick == 2 && !line.empty())
            c = '\b';
        stream.push_back(c);
        if (c == '\b')
            line.pop_back();
        else
            line.push_back(c);
        // Forgetting the finished line is what keeps a backspace from following a line end
        // directly. Such a backspace would remove the LF in a single arrival, but be dropped if
        // the line had already been delivered.
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
            line.clear();
    }
    return stream;
}

}  // namespace

TEST(LineFramer, AnySplitGivesTheSameLines)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const std::string stream = randomStream(random);
        std::string expectedRest;
        const std::vector<std::string> expected = referenceLines(stream, expectedRest);

        std::vector<std::string> arrivals;
        for (std::size_t at = 0; at < stream.size();) {
            // At least one byte, so the loop always advances. The upper bound is drawn anew each
            // time, which favours short pieces and so cuts between CR and LF.
            const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 1 + random() % 200)(random);
            arrivals.push_back(stream.substr(at, piece));
            at += piece;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const Framed whole = frame({stream});
        EXPECT_EQ(whole.lines, expected);
        EXPECT_EQ(whole.rest, expectedRest);
        const Framed pieces = frame(arrivals);
        EXPECT_EQ(pieces.lines, expected);
        EXPECT_EQ(pieces.rest, expectedRest);
    }
}

TEST(LineFramer, ManyLinesWithLongOnesKeepTheirOrder)
{
    // Enough bytes that delivered ones are dropped from the front several times.
    LineFramer framer;
    framer.setLineEdit(true);
    std::vector<std::string> sent;
    std::string stream;
    for (int i = 0; i < 2000; ++i) {
        // Neighbouring lines differ in their letter, so a swapped, lost or merged line shows up in
        // the comparison. The 286 long lines alone make over 1.4 million bytes, enough for more
        // than 20 arrivals.
        sent.push_back(std::string(static_cast<std::size_t>(i % 7 == 0 ? 5000 : 40 + i % 50), static_cast<char>('a' + i % 26)) + "\r\n");
        stream += sent.back();
    }
    std::vector<std::string> got;
    for (std::size_t at = 0; at < stream.size(); at += 65536) {
        ASSERT_TRUE(framer.feed(std::string_view(stream).substr(at, 65536)));
        std::string line;
        while (framer.nextLine(line))
            got.push_back(line);
    }
    EXPECT_EQ(got, sent);
    EXPECT_EQ(framer.pendingSize(), 0u);
}

// With setCutLongLines() an overlong line is no longer refused: feed() stays true, and the line is
// delivered as its head plus CR LF.
TEST(LineFramer, LongLinesCutKeepTheirHeadAndLength)
{
    // A limit of 16 and heads of 4: each line is what the session delivers, with the length the
    // line had as it came (0 for one delivered whole).
    struct Cut {
        const char* name;
        std::vector<std::string> arrivals;
        std::vector<std::pair<std::string, std::uint64_t>> lines;
        std::pair<std::string, std::uint64_t> rest;
    };
    const std::string x20(20, 'x');
    // The length counts bytes as they arrived, without the final CR LF. Three tabs and an x edit
    // to 25 bytes, over the limit, yet count as 4. "abcdefgh", its line end, two backspaces and 9
    // more bytes count as 8 + 2 + 2 + 9 = 21, although only 17 remain after editing.
    const Cut cuts[] = {
        {"within the limit: whole", {std::string(16, 'x') + "\r\n"}, {{std::string(16, 'x') + "\r\n", 0}}, {"", 0}},
        {"past it in one arrival", {x20 + "ABC", "\r\n"}, {{"xxxx\r\n", 23}}, {"", 0}},
        {"its line end split over two arrivals", {x20, "yy\r", "\nok\r\n"}, {{"xxxx\r\n", 22}, {"ok\r\n", 0}}, {"", 0}},
        {"lone CR and LF inside it are its bytes", {x20, "\n\rz\r", "\r\n"}, {{"xxxx\r\n", 24}}, {"", 0}},
        {"lines before and after it whole", {"ok\r\n" + x20, "\r\nfine\r\n"},
         {{"ok\r\n", 0}, {"xxxx\r\n", 20}, {"fine\r\n", 0}}, {"", 0}},
        {"two long lines in one arrival, each cut", {x20, "\r\n" + std::string(30, 'y') + "-", "\r\n"},
         {{"xxxx\r\n", 20}, {"yyyy\r\n", 31}}, {"", 0}},
        {"edits past the head are counted, not applied", {x20, "\b\b\tz\r\n"}, {{"xxxx\r\n", 24}}, {"", 0}},
        {"its line end is not taken back", {x20, "\r\n\b\bab\r\n"}, {{"xxxx\r\n", 20}, {"ab\r\n", 0}}, {"", 0}},
        {"tabs before the cut count as the bytes they were", {"\t\t\tx", "\r\n"}, {{"    \r\n", 4}}, {"", 0}},
        {"a line end taken back makes a long line", {"abcdefgh\r\n\b\bijklmnop+", "\r\n"}, {{"abcd\r\n", 21}}, {"", 0}},
        {"unended at the close: the rest is cut", {x20, "yy"}, {}, {"xxxx", 22}},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        LineFramer framer(16);
        framer.setLineEdit(true);
        framer.setCutLongLines(4);
        std::vector<std::pair<std::string, std::uint64_t>> lines;
        for (const std::string& arrival : c.arrivals) {
            EXPECT_TRUE(framer.feed(arrival));
            // lastLineCutFrom() speaks of the line just taken, so it is read before the next call
            // replaces it.
            while (auto line = framer.nextLine())
                lines.emplace_back(*line, framer.lastLineCutFrom());
        }
        EXPECT_EQ(lines, c.lines);
        // Taken in a statement of its own because the order in which function arguments are
        // evaluated is unspecified, and the length must be read after takeRest().
        const std::string rest = framer.takeRest();
        EXPECT_EQ(std::make_pair(rest, framer.lastLineCutFrom()), c.rest);
    }
}

TEST(LineFramer, CutLineHoldsOnlyItsHeadHoweverLong)
{
    LineFramer framer;
    framer.setCutLongLines(4096);
    const std::string piece(65536, '\x5a');
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(framer.feed(piece));
    // After 4 MiB without a line end only the head is held, while the count goes on to the full 64
    // * 65536.
    EXPECT_EQ(framer.pendingSize(), 4096u);
    ASSERT_TRUE(framer.feed("\r\nnext\r\n"));
    std::string line;
    ASSERT_TRUE(framer.nextLine(line));
    EXPECT_EQ(line, std::string(4096, '\x5a') + "\r\n");
    EXPECT_EQ(framer.lastLineCutFrom(), 64u * 65536u);
    ASSERT_TRUE(framer.nextLine(line));
    EXPECT_EQ(line, "next\r\n");
    // The length returns to 0 for a whole line, so a cut does not carry over to the line after it.
    EXPECT_EQ(framer.lastLineCutFrom(), 0u);
}
