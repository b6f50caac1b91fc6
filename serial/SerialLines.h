#pragma once
// The serial pane's own lines, and the texts of the page's settings. Pure.
#include "serial/PortSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace serial {

std::string openedLine(std::string_view path, const PortSettings& settings);
// `path` is where it came back; `was`, where it had been open, when that differs.
std::string reopenedLine(std::string_view path, std::string_view was, const PortSettings& settings);
std::string cannotOpenLine(std::string_view path, std::string_view why);
std::string closedLine(std::string_view path);
std::string wentAwayLine(std::string_view path, std::string_view why);
std::string waitingLine(std::string_view path);
std::string noModemLinesLine(std::string_view path, std::string_view why);
std::string cannotApplyLine(std::string_view what, std::string_view path, std::string_view why);

// The settings file's words for the choices, and back (nothing for a word it does not know).
std::string_view settingOf(Parity parity);
std::string_view settingOf(StopBits stopBits);
std::string_view settingOf(FlowControl flow);
std::optional<Parity> parityOfSetting(std::string_view setting);
std::optional<StopBits> stopBitsOfSetting(std::string_view setting);
std::optional<FlowControl> flowOfSetting(std::string_view setting);

}  // namespace serial
