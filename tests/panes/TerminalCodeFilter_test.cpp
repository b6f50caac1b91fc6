/*
 * Feeds console bytes to the terminal code filter and compares what comes through with the text a
 * user should see. The rows of one table run both as a single read and cut in two at each byte, so
 * what the filter must remember between reads is checked by the same rows. One filter object
 * carries that memory from feed to feed and appends to the string it is given. Two more tests look
 * at the memory directly: a reset in the middle of a sequence, and a CR held until the next byte
 * is known.
 */
#include "panes/TerminalCodeFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rows that leave utf8 out take the bytes as code page text, where 0x9b, 0x9d and 0x90 open
// sequences of their own; with it set, such bytes can be part of a character and show.
struct CodeCase {
    const char* what;
    std::string bytes;
    std::string shown;
    bool utf8 = false;
};

// GoogleTest finds this beside the type and names a failing row by its description instead of
// dumping the struct's bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.what; }

std::string filtered(const std::string& bytes, bool utf8)
{
    panes::TerminalCodeFilter filter(utf8);
    std::string shown;
    filter.feed(bytes, shown);
    return shown;
}

class TerminalCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TerminalCodes, OnlyTheTextShows)
{
    EXPECT_EQ(filtered(GetParam().bytes, GetParam().utf8), GetParam().shown);
}

// However the bytes are cut into two reads, what shows is the same.
TEST_P(TerminalCodes, ASplitAtAnyByteShowsTheSame)
{
    const CodeCase& c = GetParam();
    // The end is included, so the first read is empty at one extreme and the second at the other.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        panes::TerminalCodeFilter filter(c.utf8);
        std::string shown;
        filter.feed(std::string_view(c.bytes).substr(0, cut), shown);
        filter.feed(std::string_view(c.bytes).substr(cut), shown);
        EXPECT_EQ(shown, c.shown) << "cut after " << cut << " bytes";
    }
}

// Literals are split where a hex digit follows an escape, since \x07 followed by c would otherwise
// be read as one longer escape. The row with a NUL gives its length, 12, because a plain literal
// would stop there.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalCodes,
    ::testing::Values(
        CodeCase{"plain text", "login: root\n", "login: root\n"},
        CodeCase{"SGR colour", "\x1b[0;32mOK\x1b[0m done", "OK done"},
        CodeCase{"SGR without parameters", "\x1b[mA", "A"},
        CodeCase{"clear screen and cursor home", "\x1b[2J\x1b[HReady", "Ready"},
        CodeCase{"cursor position", "a\x1b[10;5Hb", "ab"},
        CodeCase{"private mode with an intermediate", "\x1b[?25lx\x1b[ q", "x"},
        CodeCase{"parameter after an intermediate: ignored to its final", "\x1b[1 2mz", "z"},
        CodeCase{"OSC title ended by BEL", "\x1b]0;board: ~\x07$ ", "$ "},
        CodeCase{"OSC title ended by ESC \\", "\x1b]2;title\x1b\\$ ", "$ "},
        CodeCase{"OSC text is swallowed up to its end, LF included", "\x1b]0;a\nb\x07" "c", "c"},
        CodeCase{"DCS string up to ST", "\x1bPq#0;2;0;0;0#1!\x1b\\ok", "ok"},
        CodeCase{"SOS, PM and APC strings", "\x1bXsos\x1b\\1\x1b^pm\x1b\\2\x1b_apc\x1b\\3", "123"},
        CodeCase{"BEL does not end a DCS string", "\x1bPab\x07" "cd\x1b\\e", "e"},
        CodeCase{"two-byte escapes", "\x1b" "7a\x1b" "8b\x1b=c\x1b" "Dd", "abcd"},
        CodeCase{"three-byte escape: character set", "\x1b(Bx\x1b)0y", "xy"},
        CodeCase{"CAN aborts a sequence, the rest shows", "\x1b[12\x18" "34m", "34m"},
        CodeCase{"SUB aborts an OSC string", "\x1b]0;tit\x1a" "back", "back"},
        CodeCase{"ESC inside a sequence starts a new one", "\x1b[1\x1b[2mq", "q"},
        CodeCase{"C0 controls but LF and TAB go", std::string("a\x07" "b\x08" "c\0d\te\x0c" "f\n", 12), "abcd\tef\n"},
        CodeCase{"DEL goes", "ab\x7f" "c", "abc"},
        CodeCase{"LF and TAB inside a CSI are still executed", "\x1b[1\n2\tm!", "\n\t!"},
        CodeCase{"CR LF stays a line end", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        CodeCase{"a CR alone goes", "50%\r60%\r", "50%60%"},
        CodeCase{"CR CR LF is one line end", "x\r\r\ny", "x\r\ny"},
        CodeCase{"a CR before an escape goes", "a\r\x1b[Kb", "ab"},
        CodeCase{"8-bit CSI in the code page", "a\x9b" "1mb", "ab"},
        CodeCase{"8-bit OSC ended by 8-bit ST", "\x9d" "0;t\x9c" "z", "z"},
        CodeCase{"8-bit DCS up to ST", "\x90qdata\x9c" "y", "y"},
        CodeCase{"another C1 control goes", "a\x85" "b", "ab"},
        CodeCase{"code page text above the C1 range shows", "caf\xe9 \xa9", "caf\xe9 \xa9"},
        CodeCase{"UTF-8: C1 bytes are continuation bytes", "\xe2\x80\x9b" "x\xc2\x9b" "y", "\xe2\x80\x9b" "x\xc2\x9b" "y",
                 true},
        CodeCase{"UTF-8: an emoji after a colour", "\x1b[31m\xf0\x9f\x94\xa5\x1b[0m", "\xf0\x9f\x94\xa5", true},
        CodeCase{"UTF-8: 7-bit CSI still goes", "a\x1b[1;31mb", "ab", true}));

TEST(TerminalCodeFilter, AResetForgetsASequenceBegun)
{
    panes::TerminalCodeFilter filter;
    std::string shown;
    // An OSC string swallows what follows up to its end, so without the reset the next read's text
    // would vanish too.
    filter.feed("\x1b]0;never ended", shown);
    filter.reset();
    filter.feed("text", shown);
    EXPECT_EQ(shown, "text");
}

TEST(TerminalCodeFilter, AHeldCrGoesWhenTheNextReadBringsNoLf)
{
    panes::TerminalCodeFilter filter;
    std::string first;
    filter.feed("10%\r", first);
    // The CR may still turn out to be half of a CR LF, so it is held back here, and dropped once a
    // 2 follows it.
    EXPECT_EQ(first, "10%");
    std::string second;
    filter.feed("20%", second);
    EXPECT_EQ(second, "20%");
}

}  // namespace
