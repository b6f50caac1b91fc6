#pragma once
// What the "Serial" page keeps in section "serial" of the settings file: the port and its
// settings, the lines, the pulse lengths, reopening and how keys typed in the pane go out.
// Nothing is written for a page that was never used. Pure.
#include "serial/KeyBytes.h"
#include "serial/PortSettings.h"
#include "settings/IniDocument.h"
#include "settings/IniEntry.h"

#include <string>
#include <vector>

namespace serial {

struct PageChoices {
    std::string port;
    std::string baud = "115200";  // as typed: a text that is not yet a baud rate is kept too
    int dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    FlowControl flow = FlowControl::None;
    bool dtr = true;
    bool rts = true;
    int resetMs = 100;
    int breakMs = 250;
    bool reopen = true;
    bool typeToPort = true;
    BackspaceSends backspace = BackspaceSends::Del;
    bool localEcho = false;
    bool operator==(const PageChoices&) const = default;
};

inline constexpr const char* kSerialSection = "serial";
// The lengths a pulse may be chosen to have, in milliseconds.
inline constexpr int kPulseLengths[] = {10, 50, 100, 250, 500, 1000, 2000};

// The stored choices over the defaults; nothing where the file has no section "serial".
std::optional<PageChoices> loadPageChoices(const settings::IniDocument* file);
std::vector<settings::IniEntry> pageChoiceEntries(const PageChoices& choices);

}  // namespace serial
