#include "settings/ConnectionChoices.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace settings {

ConnectionChoices loadConnectionChoices(const IniDocument* file, const char* section)
{
    ConnectionChoices c;
    if (file == nullptr)
        return c;
    // Only the intervals the menu offers: another number would be a choice nobody can see.
    if (const auto text = file->value(section, "reconnect")) {
        for (int seconds : kReconnectSeconds)
            if (*text == std::to_string(seconds))
                c.reconnectSeconds = seconds;
    }
    c.keepAlive = file->value(section, "keepalive") == "1";
    return c;
}

IniEntry keepAliveEntry(const char* section, bool on)
{
    return {section, "keepalive", on ? "1" : "0", !on};
}

std::vector<IniEntry> connectionChoiceEntries(const char* section, const ConnectionChoices& c)
{
    return {{section, "reconnect", std::to_string(c.reconnectSeconds), c.reconnectSeconds == 0},
            keepAliveEntry(section, c.keepAlive)};
}

}  // namespace settings
