// What the serial page's pane and baud box show: the typed rate read or refused with the
// pane's words, a port's set-up in short, and the port list's order.
#include "serial/BaudText.h"
#include "serial/PortOrder.h"
#include "serial/PortSettingsText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using serial::FlowControl;
using serial::Parity;
using serial::PortSettings;
using serial::Setting;
using serial::StopBits;

// One typed text with the whole result expected for it. A rate of 0 can't be valid, so baud
// doubles as the verdict and the test derives the expected ok() from it. An accepted text must
// leave why empty.
struct BaudCase {
    const char* typed;
    std::int32_t baud;  // 0: refused
    const char* why;
};

class BaudTextTest : public testing::TestWithParam<BaudCase> {};

TEST_P(BaudTextTest, ReadsTheTypedRateOrSaysWhyNot)
{
    const BaudCase& c = GetParam();
    const serial::BaudText parsed = serial::parseBaud(c.typed);
    EXPECT_EQ(parsed.baud, c.baud);
    // ok() has to agree with the number: a refusal that left a rate behind fails here, and so does
    // an accepted text that gave 0.
    EXPECT_EQ(parsed.ok(), c.baud > 0);
    EXPECT_EQ(parsed.why, c.why);
}

// The rows sit on the edges of the reading. Blanks around the digits are dropped and leading zeros
// count for nothing, so ' 9600\t' gives 9600 and '007' gives 7, but a blank between digits is
// refused. 2147483647, the largest signed 32-bit value, passes; one more gets the "at most" words,
// and so does a number too long for 64 bits, so overflow may neither wrap nor fall back to the
// other message. A refusal quotes the text as typed, blanks included.
INSTANTIATE_TEST_SUITE_P(
    Typed, BaudTextTest,
    testing::Values(BaudCase{"115200", 115200, ""}, BaudCase{"1", 1, ""}, BaudCase{"250000", 250000, ""},
                    BaudCase{"3000000", 3000000, ""}, BaudCase{" 9600\t", 9600, ""}, BaudCase{"007", 7, ""},
                    BaudCase{"2147483647", 2147483647, ""},
                    BaudCase{"2147483648", 0, "baud rate must be at most 2147483647: '2147483648'"},
                    BaudCase{"99999999999999999999999", 0,
                             "baud rate must be at most 2147483647: '99999999999999999999999'"},
                    BaudCase{"0", 0, "baud rate must be a positive whole number: '0'"},
                    BaudCase{"000", 0, "baud rate must be a positive whole number: '000'"},
                    BaudCase{"-9600", 0, "baud rate must be a positive whole number: '-9600'"},
                    BaudCase{"+9600", 0, "baud rate must be a positive whole number: '+9600'"},
                    BaudCase{"fast", 0, "baud rate must be a positive whole number: 'fast'"},
                    BaudCase{"115200.5", 0, "baud rate must be a positive whole number: '115200.5'"},
                    BaudCase{"115 200", 0, "baud rate must be a positive whole number: '115 200'"},
                    BaudCase{"9600x", 0, "baud rate must be a positive whole number: '9600x'"},
                    BaudCase{"", 0, "baud rate must be a positive whole number: ''"},
                    BaudCase{"   ", 0, "baud rate must be a positive whole number: '   '"}));

// A whole set-up and its short text. The rows fill PortSettings by position (rate, data bits,
// parity, stop bits, flow control), so they depend on the order of its members.
struct SettingsCase {
    PortSettings settings;
    const char* text;
};

class SettingsTextTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTextTest, NamesTheSetUpAsThePaneLinesDo)
{
    EXPECT_EQ(serial::settingsText(GetParam().settings), GetParam().text);
}

// The text is the rate, a space, then data bits, parity letter and stop bits run together: 300
// baud, 5 bits, mark, one and a half gives "300 5M1.5". Flow control follows a comma, and only
// when there is some. The empty braces of the first row pin the defaults of PortSettings at 115200
// 8N1.
INSTANTIATE_TEST_SUITE_P(
    SetUps, SettingsTextTest,
    testing::Values(SettingsCase{{}, "115200 8N1"},
                    SettingsCase{{9600, 7, Parity::Even, StopBits::One, FlowControl::None}, "9600 7E1"},
                    SettingsCase{{250000, 8, Parity::Odd, StopBits::Two, FlowControl::None}, "250000 8O2"},
                    SettingsCase{{300, 5, Parity::Mark, StopBits::OneAndHalf, FlowControl::None}, "300 5M1.5"},
                    SettingsCase{{1200, 6, Parity::Space, StopBits::One, FlowControl::None}, "1200 6S1"},
                    SettingsCase{{115200, 8, Parity::None, StopBits::One, FlowControl::RtsCts}, "115200 8N1, RTS/CTS"},
                    SettingsCase{{57600, 8, Parity::None, StopBits::Two, FlowControl::XonXoff},
                                 "57600 8N2, XON/XOFF"}));

TEST(SettingText, EachSettingAsASentenceNamesIt)
{
    // Between them the three set-ups hold one, one and a half and two stop bits, each kind of flow
    // control the short texts use, and mark, no and space parity. Asking for one setting out of a
    // full set-up shows that the others don't slip into the words.
    const PortSettings a{3000000, 7, Parity::Mark, StopBits::OneAndHalf, FlowControl::RtsCts};
    const PortSettings b{1, 5, Parity::None, StopBits::One, FlowControl::XonXoff};
    const PortSettings c{9600, 8, Parity::Space, StopBits::Two, FlowControl::None};
    const struct {
        Setting which;
        PortSettings settings;
        const char* text;
    } cases[] = {
        {Setting::Baud, a, "3000000 baud"},          {Setting::Baud, b, "1 baud"},
        {Setting::DataBits, a, "7 data bits"},       {Setting::DataBits, b, "5 data bits"},
        {Setting::Parity, a, "mark parity"},         {Setting::Parity, b, "no parity"},
        {Setting::Parity, c, "space parity"},        {Setting::StopBits, a, "1.5 stop bits"},
        {Setting::StopBits, b, "1 stop bit"},        {Setting::StopBits, c, "2 stop bits"},
        {Setting::Flow, a, "RTS/CTS flow control"},  {Setting::Flow, b, "XON/XOFF flow control"},
        {Setting::Flow, c, "no flow control"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(serial::settingText(k.which, k.settings), k.text);
        // A refusal is the same words behind a fixed start, so one row checks both functions: "1.5
        // stop bits" becomes "the device refuses 1.5 stop bits".
        EXPECT_EQ(serial::refusedText(k.which, k.settings), std::string("the device refuses ") + k.text);
    }
}

TEST(PortOrder, NumbersInPathsGoByTheirValue)
{
    // A row asks whether a comes strictly before b. Digits compare as numbers, so ttyUSB2 goes
    // before ttyUSB10 although '1' sorts before '2' as text. Equal paths give false, which a sort
    // needs from its comparison. A path that is the start of another goes first, and text after
    // equal numbers still decides, as in ttyUSB1a before ttyUSB1b.
    const struct {
        const char* a;
        const char* b;
        bool before;
    } cases[] = {
        {"/dev/ttyUSB2", "/dev/ttyUSB10", true}, {"/dev/ttyUSB10", "/dev/ttyUSB2", false},
        {"COM9", "COM10", true},                 {"COM10", "COM9", false},
        {"/dev/ttyACM0", "/dev/ttyUSB0", true},  {"/dev/ttyS1", "/dev/ttyS01", false},
        {"/dev/ttyS0", "/dev/ttyS0", false},     {"/dev/ttyS", "/dev/ttyS0", true},
        {"/dev/ttyS0", "/dev/ttyS", false},      {"/dev/ttyUSB1a", "/dev/ttyUSB1b", true},
        {"/dev/ttyS3", "/dev/ttyS21", true},     {"/dev/ttyS21", "/dev/ttyS3", false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(serial::portPathBefore(k.a, k.b), k.before) << k.a << " before " << k.b;
}

}  // namespace
