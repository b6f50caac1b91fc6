// The serial pane's own lines as the page's users read them.
#include "serial/PortSettingsText.h"
#include "serial/SerialLines.h"

#include <gtest/gtest.h>

#include <string>

using serial::FlowControl;
using serial::Parity;
using serial::PortSettings;
using serial::StopBits;

TEST(SerialLines, FramingNamesBaudBitsParityStopBitsAndFlow)
{
    // Local to this test, so it can't clash with a Case in another test file.
    struct Case {
        PortSettings settings;
        const char* text;
    };
    // Baud, data bits, parity, stop bits, flow. The row with {} pins the defaults of PortSettings,
    // and the rows with FlowControl::None show that no flow adds no comma or suffix.
    const Case cases[] = {
        {{}, "115200 8N1"},
        {{9600, 7, Parity::Even, StopBits::Two, FlowControl::None}, "9600 7E2"},
        {{300, 5, Parity::Odd, StopBits::OneAndHalf, FlowControl::RtsCts}, "300 5O1.5, RTS/CTS"},
        {{3000000, 6, Parity::Mark, StopBits::One, FlowControl::XonXoff}, "3000000 6M1, XON/XOFF"},
        {{57600, 8, Parity::Space, StopBits::One, FlowControl::None}, "57600 8S1"},
    };
    // No trace is needed here: each row expects a different text, and a failed EXPECT_EQ prints
    // it.
    for (const Case& c : cases)
        EXPECT_EQ(serial::settingsText(c.settings), c.text);
}

TEST(SerialLines, EachEventHasItsLine)
{
    // Differs from the default settings only in its flow control, so the two opened lines below
    // differ only by ", RTS/CTS".
    const PortSettings rtscts{115200, 8, Parity::None, StopBits::One, FlowControl::RtsCts};
    EXPECT_EQ(serial::openedLine("/dev/pts/7", {}), "Opened /dev/pts/7 at 115200 8N1");
    EXPECT_EQ(serial::openedLine("/dev/pts/7", rtscts), "Opened /dev/pts/7 at 115200 8N1, RTS/CTS");
    EXPECT_EQ(serial::cannotOpenLine("/dev/ttyS5", "permission denied"), "Cannot open /dev/ttyS5: permission denied");
    EXPECT_EQ(serial::closedLine("/dev/pts/7"), "Closed /dev/pts/7");
    EXPECT_EQ(serial::wentAwayLine("/dev/ttyUSB0", "the device was removed"),
              "/dev/ttyUSB0 went away: the device was removed");
    EXPECT_EQ(serial::waitingLine("/dev/ttyUSB0"), "Waiting for /dev/ttyUSB0 to return");
    // The path it came back at goes first, the one it had before second. When they are equal the
    // line names the path once; when they differ, as in the next check, the old path follows in
    // brackets so that users can link the two.
    EXPECT_EQ(serial::reopenedLine("/dev/ttyUSB0", "/dev/ttyUSB0", {}), "Reopened /dev/ttyUSB0 at 115200 8N1");
    EXPECT_EQ(serial::reopenedLine("/dev/ttyUSB1", "/dev/ttyUSB0", {}),
              "Reopened /dev/ttyUSB1 (the device of /dev/ttyUSB0) at 115200 8N1");
    EXPECT_EQ(serial::noModemLinesLine("/dev/pts/7", "not a terminal line"), "/dev/pts/7 has no modem lines: not a terminal line");
    EXPECT_EQ(serial::cannotApplyLine("parity even", "/dev/ttyUSB0", "not supported"),
              "Cannot apply parity even on /dev/ttyUSB0: not supported");
}
