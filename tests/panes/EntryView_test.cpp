/*
 * Fixes the exact text of the hex view and of the time stamp, down to each blank. Row layout is
 * tested by itself through a parameterized table, then the whole view, which puts an optional
 * label and byte count above such rows or passes plain words through.
 */
#include "panes/EntryView.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

struct HexCase {
    const char* what;
    std::string data;
    std::string rows;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const HexCase& c, std::ostream* os) { *os << c.what; }

class HexRows : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexRows, SixteenBytesToARowWithTheirCharacters)
{
    EXPECT_EQ(panes::hexRows(GetParam().data), GetParam().rows);
}

// Characters start at column 50, counted from 0: sixteen bytes take 3 columns each, plus one for
// the gap after eight and one before the text. Short rows are padded to it. The s suffix keeps the
// bytes after \x00, where a plain literal would end the string. Rows are joined by \r\n, with none
// after the last.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexRows,
    ::testing::Values(
        HexCase{"nothing", "", ""},
        HexCase{"one byte, padded", "A",
                "41                                                A"},
        HexCase{"controls and 8-bit bytes as dots", "\r\n\x00\x7F\x80\xFF "s,
                "0D 0A 00 7F 80 FF 20                              ...... "},
        HexCase{"exactly one row, gap after eight", "0123456789abcdef",
                "30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  0123456789abcdef"},
        HexCase{"a second row", "0123456789abcdefg",
                "30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  0123456789abcdef\r\n"
                "67                                                g"}));

TEST(HexView, LabelAndCountAboveTheRowsWhenThereIsALabel)
{
    EXPECT_EQ(panes::hexView({"127.0.0.1, Port 5000[Hi]", true, "127.0.0.1, Port 5000", "Hi"}),
              "127.0.0.1, Port 5000, 2 bytes\r\n48 69                                             Hi");
    // Empty data still gets its label and count, but no line break after them.
    EXPECT_EQ(panes::hexView({"10.0.0.7, Port 1024[]", true, "10.0.0.7, Port 1024", ""}), "10.0.0.7, Port 1024, 0 bytes");
    EXPECT_EQ(panes::hexView({"x", true, "Received from 127.0.0.1", "x"}),
              "Received from 127.0.0.1, 1 byte\r\n78                                                x");
    // A client's entry is all data: rows only. The program's own words stay words.
    EXPECT_EQ(panes::hexView({"OK", true, "", "OK"}), "4F 4B                                             OK");
    // With the flag false the text comes back unchanged.
    EXPECT_EQ(panes::hexView({"Client 1 connected", false, "", ""}), "Client 1 connected");
}

TEST(TimeStamp, TimeOfDayToTheMillisecond)
{
    EXPECT_EQ(panes::timeStamp(0, 0, 0, 0), "00:00:00.000 ");
    // Every field is zero-padded, milliseconds to three digits (42 gives 042), and a blank ends
    // the stamp.
    EXPECT_EQ(panes::timeStamp(9, 5, 7, 42), "09:05:07.042 ");
    EXPECT_EQ(panes::timeStamp(23, 59, 59, 999), "23:59:59.999 ");
}

}  // namespace
