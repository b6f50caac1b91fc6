/*
 * Puts a port's settings into words: the whole set-up in its short form, one setting as part of a
 * sentence, or the refusal built on that. The helpers turn each enum value into its letter or
 * word.
 */
#include "serial/PortSettingsText.h"

namespace serial {
namespace {

char parityLetter(Parity parity)
{
    switch (parity) {
    case Parity::None: return 'N';
    case Parity::Odd: return 'O';
    case Parity::Even: return 'E';
    case Parity::Mark: return 'M';
    case Parity::Space: return 'S';
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new enumerator lacks its case; the other switches here are built the same way.
    return '?';
}

const char* parityName(Parity parity)
{
    switch (parity) {
    case Parity::None: return "no";
    case Parity::Odd: return "odd";
    case Parity::Even: return "even";
    case Parity::Mark: return "mark";
    case Parity::Space: return "space";
    }
    return "unknown";
}

const char* stopBitsText(StopBits stopBits)
{
    switch (stopBits) {
    case StopBits::One: return "1";
    case StopBits::OneAndHalf: return "1.5";
    case StopBits::Two: return "2";
    }
    return "?";
}

const char* flowName(FlowControl flow)
{
    switch (flow) {
    case FlowControl::None: return "no";
    case FlowControl::RtsCts: return "RTS/CTS";
    case FlowControl::XonXoff: return "XON/XOFF";
    }
    return "unknown";
}

}  // namespace

std::string settingsText(const PortSettings& settings)
{
    // For 19200 baud, 8 data bits, odd parity and one stop bit this gives "19200 8O1".
    std::string text = std::to_string(settings.baud) + ' ' + std::to_string(settings.dataBits) +
                       parityLetter(settings.parity) + stopBitsText(settings.stopBits);
    // No flow control is left unsaid here, while settingText names it, since there the setting is
    // the subject.
    if (settings.flow != FlowControl::None)
        text += std::string(", ") + flowName(settings.flow);
    return text;
}

std::string settingText(Setting which, const PortSettings& settings)
{
    switch (which) {
    case Setting::Baud: return std::to_string(settings.baud) + " baud";
    case Setting::DataBits: return std::to_string(settings.dataBits) + " data bits";
    case Setting::Parity: return std::string(parityName(settings.parity)) + " parity";
    case Setting::StopBits:
        // Only One takes the singular: OneAndHalf gives "1.5 stop bits".
        return std::string(stopBitsText(settings.stopBits)) + (settings.stopBits == StopBits::One ? " stop bit" : " stop bits");
    case Setting::Flow: return std::string(flowName(settings.flow)) + " flow control";
    }
    return {};
}

// Names the value in `settings`, so the caller passes the settings that were asked for, not those
// the device kept.
std::string refusedText(Setting which, const PortSettings& settings)
{
    return "the device refuses " + settingText(which, settings);
}

}  // namespace serial
