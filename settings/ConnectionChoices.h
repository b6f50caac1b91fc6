#pragma once
// How each client and the server's sessions treat a connection beyond what it carries: whether a
// client connects again when its connection ends, and how often, and whether keep-alives look for
// a peer that vanished. Kept in the connection's own section of the settings file ("client1",
// "client2", "server"): "reconnect" the seconds between tries, 0 for never; "keepalive" "1" or
// "0". A choice at its default is written only over a stored one, so that the file of a user who
// never made one stays as it was. Pure.
#include "settings/IniDocument.h"
#include "settings/IniEntry.h"

#include <vector>

namespace settings {

// The intervals a client may try again at, in seconds.
inline constexpr int kReconnectSeconds[] = {1, 2, 5};

struct ConnectionChoices {
    int reconnectSeconds = 0;  // 0: a connection that ends stays ended
    bool keepAlive = false;
    bool operator==(const ConnectionChoices&) const = default;
};

// The defaults where the file holds nothing, or what it holds makes no sense (edited by hand).
ConnectionChoices loadConnectionChoices(const IniDocument* file, const char* section);
// A client's: both choices.
std::vector<IniEntry> connectionChoiceEntries(const char* section, const ConnectionChoices& choices);
// The server's sessions: keep-alives alone, as a server never reconnects.
IniEntry keepAliveEntry(const char* section, bool on);

}  // namespace settings
