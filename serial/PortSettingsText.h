#pragma once
// How the pane's lines name a port's set-up and each of its settings. Pure.
#include "serial/PortSettings.h"

#include <string>

namespace serial {

// "115200 8N1", "9600 7E2", "250000 8M1.5", with ", RTS/CTS" or ", XON/XOFF" when flow is on.
std::string settingsText(const PortSettings& settings);

enum class Setting { Baud, DataBits, Parity, StopBits, Flow };
// One setting as a sentence names it: "3000000 baud", "7 data bits", "mark parity", "1.5 stop
// bits", "RTS/CTS flow control", "no flow control".
std::string settingText(Setting which, const PortSettings& settings);
// "the device refuses 3000000 baud"
std::string refusedText(Setting which, const PortSettings& settings);

}  // namespace serial
