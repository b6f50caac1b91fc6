#include "panes/PaneModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// A pane so many characters wide that wraps anywhere: rows are easy to count by hand.
template <std::size_t Columns>
class FixedColumns : public panes::RowMeasure {
public:
    std::size_t nextRowStart(std::string_view line, std::size_t start) const override
    {
        return std::min(line.size(), start + Columns);
    }
};
using TenColumns = FixedColumns<10>;

class PaneModelTest : public ::testing::Test {
protected:
    TenColumns measure;
    panes::PaneModel model{measure};

    void fill(int lines)
    {
        for (int i = 1; i <= lines; ++i)
            model.appendBounded("line " + std::to_string(i));
    }
    std::u16string firstLine() const
    {
        const std::u16string all = model.text();
        return all.substr(0, all.find(u'\n'));
    }
};

TEST_F(PaneModelTest, TrimsFiftyRowsOnceOverTwoHundred)
{
    fill(200);
    EXPECT_EQ(model.rowCount(), 200);
    model.appendBounded("next");
    EXPECT_EQ(model.rowCount(), 201);
    model.appendBounded("after");
    EXPECT_EQ(model.rowCount(), 152);
    EXPECT_EQ(firstLine(), u"line 51");
    // The next 49 one-row appends delete nothing.
    for (int i = 0; i < 49; ++i)
        model.appendBounded("x");
    EXPECT_EQ(model.rowCount(), 201);
}

TEST_F(PaneModelTest, MultiRowEntryPushesAboveBoundThenTrims)
{
    fill(180);
    std::string entry = "a";
    for (int i = 0; i < 29; ++i)
        entry += "\r\nb";
    model.appendBounded(entry);
    EXPECT_EQ(model.rowCount(), 210);
    model.appendBounded("one");
    EXPECT_EQ(model.rowCount(), 161);
}

TEST_F(PaneModelTest, EntriesOfManyRowsStayBounded)
{
    std::string entry(1000, 'z');  // 100 rows each
    for (int i = 0; i < 100; ++i)
        model.appendBounded(entry);
    EXPECT_LE(model.rowCount(), 300);
}

TEST_F(PaneModelTest, WrappedRowsCountAndGoOneByOne)
{
    model.appendLine("ABCDEFGHIJ0123456789abcdefghij");  // 3 rows
    for (int i = 0; i < 199; ++i)
        model.appendLine("x");
    EXPECT_EQ(model.rowCount(), 202);
    // 50 rows go: the wrapped entry's three, then 47 single lines.
    model.appendBounded("y");
    EXPECT_EQ(model.rowCount(), 153);
    EXPECT_EQ(firstLine(), u"x");
}

TEST_F(PaneModelTest, PartialDeletionOfWrappedLine)
{
    // 201 rows whose first line wraps into 60 rows: the 50 deletions all fall inside it.
    model.appendLine(std::string(600, 'w'));
    for (int i = 0; i < 141; ++i)
        model.appendLine("x");
    ASSERT_EQ(model.rowCount(), 201);
    model.appendBounded("new");
    EXPECT_EQ(firstLine(), std::u16string(100, u'w'));
    EXPECT_EQ(model.rowCount(), 152);
}

TEST_F(PaneModelTest, HugeEntryKeepsItsNewestRows)
{
    fill(150);
    // 5000 rows in one line: the next append keeps the newest 200 rows, all of them inside it.
    std::string huge;
    for (int i = 0; i < 5000; ++i)
        huge += "row  " + std::to_string(100000 + i).substr(1);  // ten characters a row
    model.appendBounded(huge);
    model.appendBounded("after");
    EXPECT_EQ(model.rowCount(), 201);
    EXPECT_EQ(firstLine().substr(0, 10), u"row  04800");
}

TEST(PaneModelAppend, LineRules)
{
    TenColumns measure;
    struct Case {
        std::vector<std::string> entries;
        std::u16string text;
    };
    const Case cases[] = {
        {{"a", "b"}, u"a\nb\n"},
        {{""}, u"\n"},
        {{"ok\r\n"}, u"ok\n\n"},
        {{"O", "K\r\n"}, u"O\nK\n\n"},
        {{std::string("ab\0cd", 5), "next"}, u"ab\nnext"},
        {{std::string("ab\0cd", 5), "next", "again"}, u"ab\nnext\nagain"},
        {{"lone\rcr", "lone\nlf", "tab\there"}, u"lone\u240Dcr\nlone\u240Alf\ntab\there\n"},
        {{"\x01\x7F\xE9"}, u"\u2401\u2421\u00E9\n"},
        {{"\x80\x81\x9F"}, u"\u20AC\uFFFD\u0178\n"},
        {{"cr at end\r", "x"}, u"cr at end\u240D\nx\n"},
    };
    for (const auto& c : cases) {
        panes::PaneModel model{measure};
        for (const auto& e : c.entries)
            model.appendLine(e);
        EXPECT_EQ(model.text(), c.text) << c.entries.front();
    }
}

TEST(PaneModelAppend, TextTypedAfterLastLineBreak)
{
    TenColumns measure;
    panes::PaneModel model{measure};
    model.appendLine("first");
    // The user types "abc" on the empty last line.
    EXPECT_EQ(model.replace({1, 0}, {1, 0}, {"abc"}), (panes::PanePosition{1, 3}));
    model.appendLine("entry");
    model.appendLine("later");
    EXPECT_EQ(model.text(), u"first\nabc\nentry\nlater");
    EXPECT_EQ(model.rowCount(), 4);
}

TEST(PaneModelEdits, ReplaceJoinsAndSplitsLines)
{
    TenColumns measure;
    panes::PaneModel model{measure};
    for (const char* line : {"one", "two", "three"})
        model.appendLine(line);
    // Select from "o|ne" to "th|ree" and type a line break and "X".
    EXPECT_EQ(model.replace({0, 1}, {2, 2}, {"", "X"}), (panes::PanePosition{1, 1}));
    EXPECT_EQ(model.text(), u"o\nXree\n");
    // Backwards ranges are the same range.
    EXPECT_EQ(model.replace({1, 1}, {0, 1}, {""}), (panes::PanePosition{0, 1}));
    EXPECT_EQ(model.text(), u"oree\n");
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(PaneModelAppend, PlainAppendHasNoBound)
{
    TenColumns measure;
    panes::PaneModel model{measure};
    for (int i = 0; i < 1000; ++i)
        model.appendLine("datagram");
    EXPECT_EQ(model.rowCount(), 1000);
}

TEST(PaneModelAppend, LineCapDropsOldestLines)
{
    TenColumns measure;
    panes::PaneModel model{measure};
    model.setCapacity(1000, 0);
    for (int i = 1; i <= 1500; ++i)
        model.appendLine(std::to_string(i));
    EXPECT_EQ(model.lineCount(), 1000u);
    EXPECT_EQ(model.text().substr(0, 4), u"502\n");  // 999 numbered lines and the empty last one
    EXPECT_EQ(model.firstLineNumber(), 501u);
}

TEST(PaneModelAppend, ByteCapDropsOldestLinesWhole)
{
    TenColumns measure;
    panes::PaneModel model{measure};
    model.setCapacity(0, 100);
    for (int i = 0; i < 50; ++i)
        model.appendLine(std::string(9, static_cast<char>('a' + i % 26)));
    EXPECT_LE(model.bytes(), 100u);
    EXPECT_EQ(model.text().substr(0, 10), u"nnnnnnnnn\n");  // the newest eleven lines, whole
}

TEST(PaneModelRows, PlainAppendsMeasureNothingUntilRowsAreAsked)
{
    struct Counting : TenColumns {
        mutable int calls = 0;
        std::size_t nextRowStart(std::string_view line, std::size_t start) const override
        {
            ++calls;
            return TenColumns::nextRowStart(line, start);
        }
    } measure;
    panes::PaneModel model{measure};
    for (int i = 0; i < 100; ++i)
        model.appendLine(std::string(25, 'x'));
    EXPECT_EQ(measure.calls, 0);
    EXPECT_EQ(model.rowCount(), 300);
    const int calls = measure.calls;
    EXPECT_EQ(model.rowCount(), 300);
    EXPECT_EQ(measure.calls, calls);  // measured once
}

// The rules as written: count every row, then delete the first row 50 times (or as many as bring
// the pane back to 200), one row at a time. Slow and plain, to check the model against.
class ReferencePane {
public:
    explicit ReferencePane(std::size_t columns = 10) : columns_(columns) {}
    void appendLine(std::string_view bytes)
    {
        const std::size_t nul = bytes.find('\0');
        std::string inserted(bytes.substr(0, nul));
        if (lines_.back().empty()) {
            if (nul == std::string_view::npos)
                inserted += "\r\n";
        } else {
            inserted.insert(0, "\r\n");
        }
        std::size_t start = 0;
        for (std::size_t at; (at = inserted.find("\r\n", start)) != std::string::npos; start = at + 2) {
            lines_.back() += inserted.substr(start, at - start);
            lines_.emplace_back();
        }
        lines_.back() += inserted.substr(start);
    }
    void appendBounded(std::string_view bytes)
    {
        const int count = rowCount();
        if (count > 200) {
            const int toDelete = std::max(50, count - 200);
            for (int i = 0; i < toDelete; ++i)
                deleteFirstRow();
        }
        appendLine(bytes);
    }
    int rowCount() const
    {
        int rows = 0;
        for (const std::string& line : lines_)
            rows += line.empty() ? 1 : static_cast<int>((line.size() + columns_ - 1) / columns_);
        return rows - (lines_.back().empty() ? 1 : 0);
    }
    std::u16string text() const
    {
        std::u16string out;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (i > 0)
                out += u'\n';
            for (char c : lines_[i])
                out += static_cast<char16_t>(static_cast<unsigned char>(c));
        }
        return out;
    }
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.assign(1, ""); }
    void typeAtEnd(const std::string& bytes) { lines_.back() += bytes; }

private:
    void deleteFirstRow()
    {
        std::string& first = lines_.front();
        if (first.size() > columns_)
            first.erase(0, columns_);
        else if (lines_.size() > 1)
            lines_.erase(lines_.begin());
        else
            first.clear();
    }
    std::size_t columns_;
    std::vector<std::string> lines_{""};
};

// Entries of many rows appended one after another onto a nearly empty pane, nothing read in
// between: where the newest rows alone decide the cut, and where the lines before them still count.
TEST(PaneModelRows, StreamEntriesCutAsTheRuleDoes)
{
    std::string numbered;
    for (int i = 0; i < 260; ++i)
        numbered += std::to_string(i) + std::string(30, 'n') + "\r\n";
    const std::vector<std::vector<std::string>> sequences = {
        {"a\r\n" + std::string(8200, 'l'), "next"},
        {"a\r\n" + std::string(8200, 'l') + "\r\n", "next"},
        {"first", "\r\n" + std::string(7960, 'm') + "\r\nb", "next"},
        {numbered, numbered, "next"},
        // An entry alone past the bound, then one that goes onto the empty line it leaves.
        {numbered, std::string(4321, 'h')},
        {numbered, numbered, numbered + "open", std::string(4321, 'h'), "next"},
        {"x\r\n" + std::string(10400, 'y'), "z"},
        {numbered.substr(0, 600) + std::string(4000, 'k'), "next", numbered},
    };
    for (const std::vector<std::string>& entries : sequences) {
        FixedColumns<40> measure;
        panes::PaneModel model{measure};
        ReferencePane reference(40);
        for (const std::string& entry : entries) {
            model.appendBounded(entry);
            reference.appendBounded(entry);
        }
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < model.lineCount(); ++i)
            lines.emplace_back(model.line(i));
        EXPECT_EQ(lines, reference.lines()) << entries.front().substr(0, 20);
        EXPECT_EQ(model.rowCount(), reference.rowCount()) << entries.front().substr(0, 20);
    }
}

// The model's bounded append, given a piece: as a copy, or as bytes written into its store.
using BoundedAppend = std::function<void(panes::PaneModel&, const std::string&)>;

void agreesWithTheRowByRowRuleOverEveryMix(const BoundedAppend& appendBounded)
{
    TenColumns measure;
    panes::PaneModel model{measure};
    ReferencePane reference;
    std::mt19937 random(12345);
    std::vector<std::string> pieces = {"short", "a line that wraps into rows", "", "two\r\nlines", "ends\r\n",
                                       std::string(95, 'q'), std::string(4321, 'h')};
    // A stream's entries: many lines each, most dropped by the next entry's trim before anything
    // reads them (the model reads them only when asked, below every 97 steps).
    std::string many;
    std::string wrapped;
    for (int i = 0; i < 500; ++i) {
        many += "entry " + std::to_string(i) + "\r\n";
        wrapped += std::string(static_cast<std::size_t>(i % 31), 'w') + std::to_string(i) + "\r\n";
    }
    pieces.push_back(many);
    pieces.push_back(wrapped + "unfinished");
    pieces.push_back(wrapped + "\r\n\r\n");
    pieces.push_back(many + std::string(1, '\0') + "after the zero\r\n");
    pieces.push_back("\r\r\n\n\r\n" + many.substr(0, 4500) + "\r");
    for (int step = 0; step < 20000; ++step) {
        const unsigned r = random() % 100;
        const std::string& piece = pieces[random() % pieces.size()];
        if (r < 60) {
            appendBounded(model, piece);
            reference.appendBounded(piece);
        } else if (r < 95) {
            model.appendLine(piece);
            reference.appendLine(piece);
        } else if (r < 98) {
            // The user types at the end of the last line.
            const std::size_t last = model.lineCount() - 1;
            const panes::PanePosition end{last, model.line(last).size()};
            model.replace(end, end, {"typed"});
            reference.typeAtEnd("typed");
        } else {
            model.clear();
            reference.clear();
        }
        if (step % 97 == 0) {
            ASSERT_EQ(model.rowCount(), reference.rowCount()) << "step " << step;
            std::vector<std::string> lines;
            for (std::size_t i = 0; i < model.lineCount(); ++i)
                lines.emplace_back(model.line(i));
            ASSERT_EQ(lines, reference.lines()) << "step " << step;
        }
    }
    EXPECT_EQ(model.text(), reference.text());
}

TEST(PaneModelRows, AgreesWithTheRowByRowRuleOverEveryMix)
{
    agreesWithTheRowByRowRuleOverEveryMix([](panes::PaneModel& model, const std::string& piece) {
        model.appendBounded(piece);
    });
}

// A socket's read writes into the room the store gives, which may be more than the read brings:
// what it wrote, and nothing more, is the entry, cut at a zero byte as any other.
TEST(PaneModelRows, BytesWrittenIntoTheStoreAgreeWithTheRowByRowRule)
{
    agreesWithTheRowByRowRuleOverEveryMix([](panes::PaneModel& model, const std::string& piece) {
        const std::size_t room = piece.size() + piece.size() % 3;
        const std::string_view written = model.appendBounded(room, [&piece](char* at, std::size_t size) {
            EXPECT_GE(size, piece.size());
            piece.copy(at, piece.size());
            // What lies beyond what was written must never be taken.
            std::fill(at + piece.size(), at + size, '\n');
            return piece.size();
        });
        EXPECT_EQ(written, piece);
    });
}

}  // namespace

namespace {

// A pane fed far more than it keeps, each line "<n>" padded with dots to `length` bytes.
struct KeepingCase {
    const char* name;
    panes::LinesKept kept;
    std::size_t length;
    int fed;
    std::size_t linesLeft;  // worked out by hand from the caps and the batch
};

std::string numbered(int n, std::size_t length)
{
    std::string line = std::to_string(n);
    line.resize(std::max(line.size(), length), '.');
    return line;
}

class PaneModelKeeping : public ::testing::TestWithParam<KeepingCase> {};

}  // namespace

TEST_P(PaneModelKeeping, KeepsTheNewestLinesWithinBothCaps)
{
    const KeepingCase& c = GetParam();
    TenColumns measure;
    panes::PaneModel model{measure};
    model.setLinesKept(c.kept);
    for (int i = 1; i <= c.fed; ++i)
        model.appendBounded(numbered(i, c.length));
    // Every entry leaves an empty last line, which no user counts.
    ASSERT_EQ(model.lineCount(), c.linesLeft + 1);
    EXPECT_EQ(model.line(0), numbered(c.fed - static_cast<int>(c.linesLeft) + 1, c.length));
    EXPECT_EQ(model.line(c.linesLeft - 1), numbered(c.fed, c.length));
    if (!c.kept.aboutRows()) {
        // Fed far more than either cap, the pane holds no more than them.
        EXPECT_LE(model.lineCount() - 1, c.kept.lines);
        if (c.kept.bytes != 0) {
            EXPECT_LE(model.bytes(), c.kept.bytes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachChoice, PaneModelKeeping,
    ::testing::Values(
        // 1,000 one-row lines: over 200 rows, 50 go; 151 after the trim at 201, 49 since.
        KeepingCase{"AboutRows", panes::kAboutRows, 8, 1000, 200},
        // Over 10,000 lines, 100 go: 9,901 after the trim at the 25,001st line, 49 since.
        KeepingCase{"TenThousandLines", panes::kTenThousandLines, 5, 25050, 9950},
        // 4 KiB lines: 16 MiB holds 4,096; over it at the 4,097th, 100 go, and again at
        // 4,197 ... 9,997: 3,997 then, 3 since.
        KeepingCase{"TenThousandLinesByBytes", panes::kTenThousandLines, 4096, 10000, 4000},
        // Over 1,000,000 lines, 10,000 go: 990,001 after the trim at the 1,050,001st, 49 since.
        KeepingCase{"MillionLines", panes::kMillionLines, 1, 1050050, 990050},
        // 1 KiB lines: 128 MiB holds 131,072; over it at 131,073, 10,000 go, and again every
        // 10,000 up to 191,073: 121,073 then, 8,927 since.
        KeepingCase{"MillionLinesByBytes", panes::kMillionLines, 1024, 200000, 130000},
        // A cap of one's own (the UDP pane's) with a batch of one: always at the cap.
        KeepingCase{"OwnCapOneAtATime", panes::LinesKept{300, 0, 1}, 4, 1000, 300}),
    [](const ::testing::TestParamInfo<KeepingCase>& info) { return std::string(info.param.name); });

TEST(PaneModelKeepingChange, SmallerTrimsAtOnceLargerKeepsWhatIsThere)
{
    TenColumns measure;
    panes::PaneModel model{measure};
    model.setLinesKept(panes::kMillionLines);
    for (int i = 1; i <= 20000; ++i)
        model.appendBounded(numbered(i, 5));
    struct Step {
        panes::LinesKept kept;
        std::size_t lines;
        int first;
    };
    const Step steps[] = {
        {panes::kTenThousandLines, 10000, 10001},  // the oldest 10,000 go at once
        {panes::kAboutRows, 200, 19801},           // one row each: the newest 200 rows stay
        {panes::kMillionLines, 200, 19801},        // nothing comes back, nothing more goes
    };
    for (const Step& step : steps) {
        model.setLinesKept(step.kept);
        EXPECT_EQ(model.lineCount(), step.lines + 1);
        EXPECT_EQ(model.line(0), numbered(step.first, 5));
    }
    // The row bound again, and appends trim by rows as before.
    model.setLinesKept(panes::kAboutRows);
    model.appendBounded("next");
    EXPECT_EQ(model.rowCount(), 201);
    model.appendBounded("after");
    EXPECT_EQ(model.rowCount(), 152);
}

TEST(LinesKeptText, SettingsTextsNameTheChoicesAndThePanesOwn)
{
    const panes::LinesKept own{2000000, 1000, 1};
    struct Case {
        const char* text;
        std::optional<panes::LinesKept> kept;
    };
    const Case cases[] = {
        {"200", panes::kAboutRows},       {"10000", panes::kTenThousandLines}, {"1000000", panes::kMillionLines},
        {"2000000", own},                 {"", std::nullopt},                  {"5000", std::nullopt},
        {"10000 ", std::nullopt},         {"1e6", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panes::linesKeptFromText(c.text, own), c.kept) << c.text;
        if (c.kept) {
            EXPECT_EQ(panes::linesKeptText(*c.kept), c.text);
        }
    }
    EXPECT_EQ(panes::linesKeptLabel(panes::kAboutRows), "About 200 rows (trimmed by 50)");
    EXPECT_EQ(panes::linesKeptLabel(panes::kTenThousandLines), "10,000 lines");
    EXPECT_EQ(panes::linesKeptLabel(panes::kMillionLines), "1,000,000 lines");
    EXPECT_EQ(panes::linesKeptLabel(own), "2,000,000 lines");
    // An owner's count of its own, in the menu beside the three, grouped as they are.
    EXPECT_EQ(panes::linesKeptLabel(panes::LinesKept{100000, 0, 1}), "100,000 lines");
    EXPECT_EQ(panes::linesKeptLabel(panes::LinesKept{500, 0, 1}), "500 lines");
}
