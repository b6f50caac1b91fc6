#pragma once
// The counts of a client's connection beside its Connect box: bytes received and sent since it
// connected, short in the label ("In 12.3 kB, out 456 B") and exact in its tool tip. Looked at a
// few times a second while the connection is open, since a send the connection takes at once
// tells nobody; drawn again only when a count has changed. A closed connection's counts stay
// until the next one connects.
#include "base/PacedRefresh.h"

#include <cstdint>
#include <string>

class QLabel;
class TWSocket;
namespace base {
class Scheduler;
}

namespace clients {

class ClientCounters {
public:
    // name: "Client 1", as the tool tip names it.
    ClientCounters(QLabel& label, const TWSocket& socket, base::Scheduler& timers, std::string name);

    // The connection is made: counted from nothing, shown at once.
    void connected();
    // It has ended: its last counts, shown at once and kept.
    void closed();

private:
    void refresh();
    void show(std::uint64_t received, std::uint64_t sent, bool open);

    QLabel& label_;
    const TWSocket& socket_;
    std::string name_;
    bool open_ = false;
    // What the label shows, so that an unchanged count is not drawn again.
    std::uint64_t shownReceived_ = 0;
    std::uint64_t shownSent_ = 0;
    base::PacedRefresh paced_;
};

}  // namespace clients
