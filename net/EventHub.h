#pragma once
// The one watcher that every SocketWatch registers with: how the system tells the event loop
// that sockets are ready. One interface, a twin per system: an epoll set behind one notifier on
// Linux (SocketWatch_linux.cpp), the window-message notifications of Winsock, through Qt's
// socket notifiers, on Windows (SocketWatch_win.cpp). Internal to the socket layer.
#include "net/SocketWatch.h"

#include <cstdint>

namespace net {

class EventHub {
public:
    // Watches the socket as the watch asks (reading, at first); an id of its own. Raises
    // ESocketException when the system will not watch it.
    static std::uint64_t add(SocketWatch& watch);
    // The watch changed what it wants to hear of.
    static void update(SocketWatch& watch);
    // Never again: no event of it is delivered after this.
    static void remove(SocketWatch& watch) noexcept;

    // What both twins do with a socket found ready: its owner's handlers, through the boundary,
    // each only while its watch still exists and still asks for it.
    static void deliver(SocketWatch* (*find)(std::uint64_t id), std::uint64_t id, bool readable, bool writable);

    static SocketHandle socketOf(const SocketWatch& watch) { return watch.fd_; }
    static bool wantsReading(const SocketWatch& watch) { return watch.read_; }
    static bool wantsWriting(const SocketWatch& watch) { return watch.write_; }
    static std::uint64_t idOf(const SocketWatch& watch) { return watch.id_; }
};

}  // namespace net
