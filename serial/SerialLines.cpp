/*
 * Builds the lines that the serial page logs to its pane, and translates parity, stop bits and
 * flow control to and from the words of the settings file. Each of the three has one table that is
 * searched in both directions, so whatever is written can be read back. The functions keep no
 * state.
 */
#include "serial/SerialLines.h"

#include "serial/PortSettingsText.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace serial {
namespace {


constexpr std::pair<Parity, std::string_view> kParities[] = {
    {Parity::None, "none"}, {Parity::Odd, "odd"}, {Parity::Even, "even"}, {Parity::Mark, "mark"}, {Parity::Space, "space"}};
constexpr std::pair<StopBits, std::string_view> kStopBits[] = {
    {StopBits::One, "1"}, {StopBits::OneAndHalf, "1.5"}, {StopBits::Two, "2"}};
constexpr std::pair<FlowControl, std::string_view> kFlows[] = {
    {FlowControl::None, "none"}, {FlowControl::RtsCts, "rtscts"}, {FlowControl::XonXoff, "xonxoff"}};

// The array is taken by reference so that its length is deduced and a new row needs no other
// change. A value without a row gives an empty view.
template <typename Value, std::size_t N>
std::string_view wordOf(const std::pair<Value, std::string_view> (&words)[N], Value value)
{
    for (const auto& [v, word] : words)
        if (v == value)
            return word;
    return {};
}

// The match is exact, case included: "odd" gives Parity::Odd and "Odd" gives nothing, which leaves
// the choice of a fallback to the caller.
template <typename Value, std::size_t N>
std::optional<Value> valueOf(const std::pair<Value, std::string_view> (&words)[N], std::string_view word)
{
    for (const auto& [v, w] : words)
        if (w == word)
            return v;
    return std::nullopt;
}

// Copies the parts into a string of its own, so views of temporaries made for the call are fine.
std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string line;
    for (std::string_view part : parts)
        line += part;
    return line;
}

}  // namespace

std::string openedLine(std::string_view path, const PortSettings& settings)
{
    return joined({"Opened ", path, " at ", settingsText(settings)});
}

std::string reopenedLine(std::string_view path, std::string_view was, const PortSettings& settings)
{
    // The former path is named only if it tells something new: back at /dev/ttyUSB1 after
    // /dev/ttyUSB0, the line reads "Reopened /dev/ttyUSB1 (the device of /dev/ttyUSB0) at ...".
    if (was.empty() || was == path)
        return joined({"Reopened ", path, " at ", settingsText(settings)});
    return joined({"Reopened ", path, " (the device of ", was, ") at ", settingsText(settings)});
}

std::string cannotOpenLine(std::string_view path, std::string_view why)
{
    return joined({"Cannot open ", path, ": ", why});
}

std::string closedLine(std::string_view path) { return joined({"Closed ", path}); }

std::string wentAwayLine(std::string_view path, std::string_view why) { return joined({path, " went away: ", why}); }

std::string waitingLine(std::string_view path) { return joined({"Waiting for ", path, " to return"}); }

std::string noModemLinesLine(std::string_view path, std::string_view why)
{
    return joined({path, " has no modem lines: ", why});
}

// `what` is a phrase that fits after "Cannot apply", such as "DTR" or "a break".
std::string cannotApplyLine(std::string_view what, std::string_view path, std::string_view why)
{
    return joined({"Cannot apply ", what, " on ", path, ": ", why});
}

// The views returned here point at string literals, so they stay valid for the whole run.
std::string_view settingOf(Parity parity) { return wordOf(kParities, parity); }
std::string_view settingOf(StopBits stopBits) { return wordOf(kStopBits, stopBits); }
std::string_view settingOf(FlowControl flow) { return wordOf(kFlows, flow); }
std::optional<Parity> parityOfSetting(std::string_view setting) { return valueOf(kParities, setting); }
std::optional<StopBits> stopBitsOfSetting(std::string_view setting) { return valueOf(kStopBits, setting); }
std::optional<FlowControl> flowOfSetting(std::string_view setting) { return valueOf(kFlows, setting); }

}  // namespace serial
