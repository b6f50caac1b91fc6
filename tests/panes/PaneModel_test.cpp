#include "panes/PaneModel.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A pane ten characters wide that wraps anywhere: rows are easy to count by hand.
class TenColumns : public panes::RowMeasure {
public:
    int rowsOf(std::u16string_view line) const override
    {
        return line.empty() ? 1 : static_cast<int>((line.size() + 9) / 10);
    }
    std::size_t firstRowLength(std::u16string_view line) const override { return std::min<std::size_t>(line.size(), 10); }
};

// Stands in for the widget: applies each pending edit the way the pane applies it to its document.
class WidgetMirror {
public:
    void apply(const panes::PaneEdit& edit)
    {
        text_.erase(0, edit.removeFront);
        text_ += edit.append;
    }
    const std::u16string& text() const { return text_; }

private:
    std::u16string text_;
};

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

TEST(PaneModelRows, PartialDeletionOfWrappedLine)
{
    TenColumns measure;
    panes::PaneModel model{measure};
    // 201 rows whose first line wraps into 60 rows: the 50 deletions all fall inside it.
    model.appendLine(std::string(600, 'w'));
    for (int i = 0; i < 141; ++i)
        model.appendLine("x");
    ASSERT_EQ(model.rowCount(), 201);
    model.appendBounded("new");
    const std::u16string all = model.text();
    EXPECT_EQ(all.substr(0, all.find(u'\n')), std::u16string(100, u'w'));
    EXPECT_EQ(model.rowCount(), 152);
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
    WidgetMirror widget;
    model.appendLine("first");
    widget.apply(model.takePendingEdit());
    // The user types "abc" on the empty last line.
    model.replaceLines(1, 1, {u"abc"});
    model.appendLine("entry");
    model.appendLine("later");
    EXPECT_EQ(model.text(), u"first\nabc\nentry\nlater");
    EXPECT_EQ(model.rowCount(), 4);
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
    WidgetMirror widget;
    model.setCapacity(1000, 0);
    for (int i = 1; i <= 1500; ++i) {
        model.appendLine(std::to_string(i));
        if (i % 97 == 0)
            widget.apply(model.takePendingEdit());
    }
    widget.apply(model.takePendingEdit());
    EXPECT_EQ(model.lineCount(), 1000u);
    EXPECT_EQ(model.text().substr(0, 4), u"502\n");  // 999 numbered lines and the empty last one
    EXPECT_EQ(widget.text(), model.text());
}

TEST(PaneModelAppend, CharacterCapDropsOldestLinesWhole)
{
    TenColumns measure;
    panes::PaneModel model{measure};
    model.setCapacity(0, 100);
    for (int i = 0; i < 50; ++i)
        model.appendLine(std::string(9, static_cast<char>('a' + i % 26)));  // 10 characters a line
    EXPECT_LE(model.text().size(), 100u);
    EXPECT_EQ(model.text().substr(0, 10), u"ooooooooo\n");  // the last ten lines, whole
}

TEST(PaneModelRows, PlainAppendsMeasureNothingUntilRowsAreAsked)
{
    struct Counting : TenColumns {
        mutable int calls = 0;
        int rowsOf(std::u16string_view line) const override
        {
            ++calls;
            return TenColumns::rowsOf(line);
        }
    } measure;
    panes::PaneModel model{measure};
    for (int i = 0; i < 100; ++i)
        model.appendLine(std::string(25, 'x'));
    EXPECT_EQ(measure.calls, 0);
    EXPECT_EQ(model.rowCount(), 300);
    EXPECT_EQ(model.rowCount(), 300);
    EXPECT_EQ(measure.calls, 101);  // each line once, the empty last one included
}

TEST(PaneModelEdits, WidgetFollowsEveryMixOfAppendsTrimsAndClears)
{
    TenColumns measure;
    panes::PaneModel model{measure};
    WidgetMirror widget;
    std::mt19937 random(12345);
    const std::string pieces[] = {"short", "a line that wraps into rows", "", "two\r\nlines", "ends\r\n",
                                  std::string("nul\0tail", 8), std::string(95, 'q')};
    for (int step = 0; step < 20000; ++step) {
        const unsigned r = random() % 100;
        const std::string& piece = pieces[random() % std::size(pieces)];
        if (r < 60)
            model.appendBounded(piece);
        else if (r < 95)
            model.appendLine(piece);
        else if (r < 96)
            model.clear();
        if (random() % 7 == 0)
            widget.apply(model.takePendingEdit());
    }
    widget.apply(model.takePendingEdit());
    EXPECT_EQ(widget.text(), model.text());
    EXPECT_FALSE(model.hasPendingEdit());
}

}  // namespace
