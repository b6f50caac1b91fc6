/*
 * Exercises IniDocument, which parses INI text, answers lookups, takes edits and serializes itself
 * again, together with the helpers that limit a value's length. Table-driven cases cover single
 * reads and single writes; the tests after them run sequences of edits on one document, where each
 * step depends on the state left by those before. Most checks compare the complete serialized
 * text, so an unwanted change to a comment, a line end or a neighbouring section fails them too.
 */
#include "settings/IniDocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using settings::IniDocument;
using namespace std::string_literals;

// One whole edit: parse, set a single value, serialize. The result is the complete text, which
// lets a write case notice changes anywhere in the file.
std::string edited(std::string_view before, std::string_view section, std::string_view key, std::string_view value)
{
    IniDocument doc = IniDocument::parse(std::string(before));
    doc.setValue(section, key, value);
    return doc.serialize();
}

// The text is a std::string, not a C string, because some cases contain NUL bytes that would
// otherwise cut it short. In expected, nullopt means the key is absent, while an empty string
// means it is present without a value.
struct ReadCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

// A failing case shows as text, its control bytes escaped, instead of the struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.what << ": [" << c.section << "] " << c.key << " in " << ::testing::PrintToString(c.file)
        << " gives " << ::testing::PrintToString(c.expected);
}

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValue)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(IniDocument::parse(c.file).value(c.section, c.key), c.expected) << c.what;
}

// Texts with NUL bytes need the s suffix, which takes the length from the literal instead of
// stopping at the first NUL. The literal with 60 is split after its \0 because the digits behind
// it would otherwise join the octal escape: \000 is one byte, not a NUL and two zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[server]\nport=6000\n", "server", "port", "6000"},
        ReadCase{"section and key in any case", "[SerVer]\nPORT=6000\n", "server", "Port", "6000"},
        ReadCase{"missing key", "[server]\nport=6000\n", "server", "ip", std::nullopt},
        ReadCase{"missing section", "[server]\nport=6000\n", "client1", "port", std::nullopt},
        ReadCase{"empty file", "", "server", "port", std::nullopt},
        ReadCase{"present but empty", "[server]\nport=\n", "server", "port", ""},
        ReadCase{"key of another section", "[client1]\nport=1\n[server]\nip=x\n", "server", "port", std::nullopt},
        ReadCase{"first of two keys", "[server]\nport=1\nport=2\n", "server", "port", "1"},
        ReadCase{"first of two sections", "[server]\nport=1\n[server]\nport=2\n", "server", "port", "1"},
        ReadCase{"blanks around the name", "[ server ]\n  port =6000\n", "server", "port", "6000"},
        ReadCase{"blanks and quotes are part of the value", "[client1]\nip= \"a b\" \n", "client1", "ip",
                 " \"a b\" "},
        ReadCase{"an equals sign inside the value", "[client1]\nip=a=b\n", "client1", "ip", "a=b"},
        ReadCase{"CR LF lines", "[server]\r\nport=6000\r\n", "server", "port", "6000"},
        ReadCase{"last line without a line end", "[server]\nport=6000", "server", "port", "6000"},
        ReadCase{"commented-out key", "[server]\n;port=1\n#port=2\n", "server", "port", std::nullopt},
        ReadCase{"key before any section", "port=1\n[server]\n", "server", "port", std::nullopt},
        ReadCase{"NUL ends the value", "[server]\nport=60\0" "00\n"s, "server", "port", "60"},
        ReadCase{"binary junk around it", "\x01\xff[\n\0\0=\n[server]\nport=7\n\xfe"s, "server",
                 "port", "7"}));

// C strings are enough here, since no case puts a NUL byte into its text or value.
struct WriteCase {
    const char* what;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.what << ": [" << c.section << "] " << c.key << "=" << ::testing::PrintToString(std::string(c.value))
        << " into " << ::testing::PrintToString(std::string(c.before)) << " gives "
        << ::testing::PrintToString(std::string(c.after));
}

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItMust)
{
    const WriteCase& c = GetParam();
    EXPECT_EQ(edited(c.before, c.section, c.key, c.value), c.after) << c.what;
}

// A replacement keeps the line up to and including the equals sign. With "Port = 5000" and the
// value 6000 that gives "Port =6000": the blank before the sign stays, while the one after it
// belonged to the old value and goes with it. A value is cut at its first line break, so
// "evil\n[form]..." is stored as "evil".
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"new file", "", "server", "port", "5000", "[server]\nport=5000\n"},
        WriteCase{"new section goes to the end", "[a]\nx=1\n\n; tail\n", "server", "port", "1",
                  "[a]\nx=1\n\n; tail\n[server]\nport=1\n"},
        WriteCase{"new key after the section's last key, before its trailing comment",
                  "[server]\nport=1\n; note\n\n[next]\n", "server", "ip", "h",
                  "[server]\nport=1\nip=h\n; note\n\n[next]\n"},
        WriteCase{"new key into an empty section", "[server]\n[next]\nk=v\n", "server", "port", "1",
                  "[server]\nport=1\n[next]\nk=v\n"},
        WriteCase{"existing key replaced in place, keeping its spelling and everything else",
                  "; head\n[Server]\nextra=keep\nPort = 5000\nzz=1\n[other]\nport=9\n", "server", "port", "6000",
                  "; head\n[Server]\nextra=keep\nPort =6000\nzz=1\n[other]\nport=9\n"},
        WriteCase{"CR LF file stays CR LF", "[server]\r\nport=1\r\n", "client1", "ip", "x",
                  "[server]\r\nport=1\r\n[client1]\r\nip=x\r\n"},
        WriteCase{"value written exactly", "", "client1", "ip", " \"quoted\" ;x ", "[client1]\nip= \"quoted\" ;x \n"},
        WriteCase{"empty value", "[client1]\nip=localhost\n", "client1", "ip", "", "[client1]\nip=\n"},
        WriteCase{"a line break cannot plant a section", "", "client1", "ip", "evil\n[form]\nFormVersion=-1",
                  "[client1]\nip=evil\n"}));

TEST(IniDocument, FileFromScratchKeepsSectionsAndKeysInFirstWrittenOrder)
{
    // Writes to client1 and client2 alternate on purpose: each port must join its own section, not
    // the one written last.
    IniDocument doc;
    doc.setValue("form", "FormVersion", "0");
    doc.setValue("form", "Flags", "0");
    doc.setValue("server", "port", "5000");
    doc.setValue("client1", "ip", "localhost");
    doc.setValue("client2", "ip", "localhost");
    doc.setValue("client1", "port", "5000");
    doc.setValue("client2", "port", "5000");
    doc.setValue("form", "FormVersion", "0");  // a second write moves nothing
    EXPECT_EQ(doc.serialize(),
              "[form]\nFormVersion=0\nFlags=0\n"
              "[server]\nport=5000\n"
              "[client1]\nip=localhost\nport=5000\n"
              "[client2]\nip=localhost\nport=5000\n");
}

TEST(IniDocument, RoundTripsAFileItDoesNotChange)
{
    // Includes blank lines, a comment and an indented line without an equals sign, none of which a
    // lookup would ever return but which must survive as they are.
    const std::string file = "; made by hand\n\n[form]\nFlags=0\n  odd line\n[server]\nport=1\n";
    EXPECT_EQ(IniDocument::parse(file).serialize(), file);
}

TEST(IniDocument, StrayCarriageReturnsSurviveRepeatedWrites)
{
    // Lines end in LF, yet some carry a CR of their own; a CR LF file has one line with two CRs.
    for (const std::string& file : {std::string("a=1\n[s]\r\nk=v\r\r\n"), std::string("a=1\r\nb=2\r\r\n[s]\r\n")}) {
        const std::string once = settings::IniDocument::parse(file).serialize();
        EXPECT_EQ(once, file);
        // The second pass shows that the text is stable: a CR gained or lost on each parse and
        // serialize would add up over repeated saves.
        EXPECT_EQ(settings::IniDocument::parse(once).serialize(), once);
    }
    // The first line ends in LF alone, yet the CR before the second line's LF still does not count
    // as part of the value.
    EXPECT_EQ(settings::IniDocument::parse("[s]\nk=v\r\n").value("s", "k"), "v");
}

TEST(IniDocument, LargeFileComesOutInPiecesThatMakeTheWholeFile)
{
    // Long enough for several pieces, with CR LF line ends split anywhere a piece may end.
    std::string lines;
    // The loop stops at the first length of 300 * 1024 = 307200 bytes or more. The growing number
    // makes lines longer along the way, from 12 bytes for key0 to 13 for key10, so line ends do
    // not fall at regular offsets.
    for (int i = 0; lines.size() < 300 * 1024; ++i)
        lines += "key" + std::to_string(i) + "=value\r\n";
    IniDocument doc = IniDocument::parse("[server]\r\nport=1\r\n" + lines);
    doc.setValue("server", "port", "6000");
    doc.setValue("client1", "ip", "board");
    std::string joined;
    std::size_t pieces = 0;
    // Each piece is only a view, so its bytes are appended during the call instead of keeping the
    // view for later.
    doc.serialize([&](std::string_view piece) {
        joined += piece;
        ++pieces;
    });
    // Without this check a serializer that handed over everything at once would pass as well.
    EXPECT_GT(pieces, 1u);
    EXPECT_EQ(joined, "[server]\r\nport=6000\r\n" + lines + "[client1]\r\nip=board\r\n");
}

TEST(IniDocument, RefusesNamesTheFormatCannotHold)
{
    IniDocument doc;
    // Each refused name would be read back as something else: a ] ends the section header early, a
    // line break splits it, an equals sign ends the key, and a leading semicolon turns the line
    // into a comment. An empty key leaves a line that names nothing.
    EXPECT_THROW(doc.setValue("a]b", "k", "v"), std::invalid_argument);
    EXPECT_THROW(doc.setValue("a\nb", "k", "v"), std::invalid_argument);
    EXPECT_THROW(doc.setValue("s", "k=x", "v"), std::invalid_argument);
    EXPECT_THROW(doc.setValue("s", "", "v"), std::invalid_argument);
    EXPECT_THROW(doc.setValue("s", ";k", "v"), std::invalid_argument);
    // Three of the calls above name the valid section "s". The text is still empty, so a refused
    // key must be detected before a header for its section is added.
    EXPECT_EQ(doc.serialize(), "");
}

TEST(IniDocument, RemovedKeyIsGoneAndNothingElseMoves)
{
    IniDocument doc = IniDocument::parse("[h]\r\nk.1=a\r\nK.1 =again\r\nk.2=b\r\n[other]\r\nk.1=x\r\n");
    // The section is matched without regard to case, and both k.1 lines go, including the one
    // spelled "K.1 ". Were only the first removed, the second would become visible to the lookup
    // below and bring back "again". The k.1 in [other] is untouched.
    doc.removeKey("H", "k.1");
    EXPECT_EQ(doc.value("h", "k.1"), std::nullopt);
    EXPECT_EQ(doc.serialize(), "[h]\r\nk.2=b\r\n[other]\r\nk.1=x\r\n");
    // Removing something that does not exist is no error and creates nothing. The second call
    // names a key that [h] does hold, which must not be found by way of the wrong section.
    doc.removeKey("h", "missing");
    doc.removeKey("missing", "k.2");
    EXPECT_EQ(doc.serialize(), "[h]\r\nk.2=b\r\n[other]\r\nk.1=x\r\n");
    // Taking the last key leaves the bare header [h] behind, so k.3 goes directly below it and not
    // into a new section at the end.
    doc.removeKey("h", "k.2");
    doc.setValue("h", "k.3", "c");
    EXPECT_EQ(doc.serialize(), "[h]\r\nk.3=c\r\n[other]\r\nk.1=x\r\n");
}

TEST(IniDocument, KeysAreThoseOfTheFirstMatchingSectionAsSpelled)
{
    const IniDocument doc = IniDocument::parse("[Answers]\r\nmode=rules\r\n; 3.line=commented\r\n  2.LINE = x\r\n"
                                               "not a key\r\n=no name\r\n1.when=equals\r\n[other]\r\nk=v\r\n"
                                               "[answers]\r\nlater=1\r\n");
    // Five lines drop out: the commented one, the one without an equals sign, the one with an
    // empty name, and the two that form the later [answers] section. The blanks around 2.LINE are
    // stripped, but its capitals are kept.
    EXPECT_EQ(doc.keys("answers"), (std::vector<std::string>{"mode", "2.LINE", "1.when"}));
    EXPECT_EQ(doc.keys("other"), std::vector<std::string>{"k"});
    EXPECT_EQ(doc.keys("missing"), std::vector<std::string>{});
}

TEST(IniDocument, SectionsAreFoundWhereverLinesCameAndWent)
{
    // Insertions and removals in early sections shift the lines of later ones. The edits therefore
    // jump between sections, so that a line position remembered from before an edit would send a
    // later one to the wrong place.
    IniDocument doc = IniDocument::parse("[a]\nx=1\n[b]\ny=2\n; note\n[c]\nz=3\n");
    doc.setValue("a", "x2", "1b");
    doc.setValue("a", "x3", "1c");
    doc.removeKey("a", "x");
    doc.setValue("d", "w", "4");
    doc.setValue("b", "y2", "2b");
    doc.removeKey("b", "y");
    doc.setValue("c", "z", "3!");
    // Back to the first section after [d] was added and [b] and [c] were edited: x4 must land
    // behind x3, still ahead of [b].
    doc.setValue("a", "x4", "1d");
    EXPECT_EQ(doc.value("c", "z"), "3!");
    EXPECT_EQ(doc.value("d", "w"), "4");
    EXPECT_EQ(doc.value("b", "y"), std::nullopt);
    EXPECT_EQ(doc.serialize(), "[a]\nx2=1b\nx3=1c\nx4=1d\n[b]\ny2=2b\n; note\n[c]\nz=3!\n[d]\nw=4\n");
    EXPECT_EQ(IniDocument::parse(doc.serialize()).value("b", "y2"), "2b");
}

// Which values a line of the file gives back as they were written, found by writing each byte
// value at the start, inside and at the end of a value, into a file of LF and one of CR LF lines,
// and reading the rewritten file anew.
TEST(IniDocument, EveryByteButLineBreaksAndNulComesBackFromALine)
{
    const std::string lost("\0\n\r", 3);
    for (const char* file : {"[other]\nk=v\n", "[other]\r\nk=v\r\n"}) {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            // The byte stands alone, then between two letters, then twice at the end, so trimming
            // at either edge or stopping in the middle would show up. For a blank these are " ",
            // "a b" and "ab  ".
            for (const std::string& value : {std::string(1, c), "a" + std::string(1, c) + "b", "ab" + std::string(2, c)}) {
                SCOPED_TRACE(::testing::PrintToString(value) + " in " + ::testing::PrintToString(std::string(file)));
                IniDocument doc = IniDocument::parse(file);
                doc.setValue("history", "txtSend1.1", value);
                const auto read = IniDocument::parse(doc.serialize()).value("history", "txtSend1.1");
                // Holds for the lost bytes too: the key is written in any case, only its value
                // comes back shorter. "a\nb", for instance, returns as "a".
                ASSERT_TRUE(read.has_value());
                const bool whole = settings::clipReadValue(*read) == value;
                EXPECT_EQ(whole, lost.find(c) == std::string::npos);
                // readsBackWhole has to predict from the value alone what the trip through the
                // file has just shown.
                EXPECT_EQ(settings::readsBackWhole(value), whole);
            }
        }
    }
    // 2047 bytes is the longest value that returns whole, the same limit that clipReadValue
    // applies when none is passed.
    EXPECT_TRUE(settings::readsBackWhole(std::string(2047, 'x')));
    EXPECT_FALSE(settings::readsBackWhole(std::string(2048, 'x')));
}

TEST(ClipReadValue, KeepsAtMost2047Bytes)
{
    EXPECT_EQ(settings::clipReadValue(std::string(3000, 'a')), std::string(2047, 'a'));
    EXPECT_EQ(settings::clipReadValue(std::string(2047, 'b')), std::string(2047, 'b'));
    EXPECT_EQ(settings::clipReadValue(""), "");
}

TEST(ClipReadValue, NeverEndsInHalfACharacter)
{
    // "é" is 2 bytes, "€" 3: a cut inside either drops the whole character.
    EXPECT_EQ(settings::clipReadValue("ab\xc3\xa9", 3), "ab");
    // The limit of 2 falls after the first of the three bytes of "€", so that byte goes as well
    // and only "a" remains. A limit of 3 cuts after the second byte with the same result.
    EXPECT_EQ(settings::clipReadValue("a\xe2\x82\xac", 2), "a");
    EXPECT_EQ(settings::clipReadValue("a\xe2\x82\xac", 3), "a");
    // The limit of 4 ends exactly behind the complete "€", so just the b is lost. The literal is
    // split because a hex escape takes in all hex digits that follow, and b is one.
    EXPECT_EQ(settings::clipReadValue("a\xe2\x82\xac" "b", 4), "a\xe2\x82\xac");
    // Bytes that are no UTF-8 at all are cut where the limit says.
    EXPECT_EQ(settings::clipReadValue("\x80\x80\x80\x80", 2), "\x80\x80");
}

}  // namespace
