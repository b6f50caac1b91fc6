// Where a device that went away stands now that something may have come back.
#include "serial/ReturnedPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using serial::PortEntry;
using serial::ReplugLook;

namespace {

const std::string kAdapter = "usb-FTDI_FT232R_A1-if00-port0";
const std::string kOther = "usb-Prolific_PL2303_B2-if00-port0";

struct Case {
    const char* name;
    // In order: the path the device had, its stable name, whether something is at that path now,
    // the stable name found there, and the ports listed now, each with its own stable name last.
    ReplugLook look;
    std::optional<std::string> path;
};

// A known stable name outweighs the path: with kOther at /dev/ttyUSB0 and kAdapter listed at
// /dev/ttyUSB1, the answer is /dev/ttyUSB1. A node whose link has yet to appear gives nullopt,
// since it could still be another device. Only a device without a stable name is taken back on its
// path alone.
const Case kCases[] = {
    {"no stable name, not back yet", {"/dev/pts/7", "", false, "", {}}, std::nullopt},
    {"no stable name, the path is back", {"/dev/pts/7", "", true, "", {}}, "/dev/pts/7"},
    {"no stable name: a listed port elsewhere is not it",
     {"/dev/ttyS5", "", false, "", {{"/dev/ttyS6", "", ""}}}, std::nullopt},
    {"back at its own path", {"/dev/ttyUSB0", kAdapter, true, kAdapter, {{"/dev/ttyUSB0", "FT232R", kAdapter}}},
     "/dev/ttyUSB0"},
    {"back under another number", {"/dev/ttyUSB0", kAdapter, false, "", {{"/dev/ttyUSB1", "FT232R", kAdapter}}},
     "/dev/ttyUSB1"},
    {"another device took its path, it came back elsewhere",
     {"/dev/ttyUSB0", kAdapter, true, kOther,
      {{"/dev/ttyUSB0", "PL2303", kOther}, {"/dev/ttyUSB1", "FT232R", kAdapter}}},
     "/dev/ttyUSB1"},
    {"another device took its path, it is not back", {"/dev/ttyUSB0", kAdapter, true, kOther, {{"/dev/ttyUSB0", "PL2303", kOther}}},
     std::nullopt},
    {"its node is back before its stable link", {"/dev/ttyUSB0", kAdapter, true, "", {{"/dev/ttyUSB0", "FT232R", ""}}},
     std::nullopt},
    {"nothing listed and nothing at the path", {"/dev/ttyUSB0", kAdapter, false, "", {}}, std::nullopt},
};

}  // namespace

TEST(ReturnedPath, TheSameDeviceIsFoundByItsStableNameOrItsPath)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serial::returnedPath(c.look), c.path);
    }
}
