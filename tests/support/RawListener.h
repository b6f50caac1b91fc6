#pragma once
// The far end that our client connects to: a raw listening socket of its own on 127.0.0.1 (or ::1)
// at a port the system chooses (or the one given), so a fault of our socket layer cannot hide
// behind the same fault here.
#include "support/RawSocket.h"

#include <cstdint>

namespace testsupport {

class RawListener {
public:
    explicit RawListener(int backlog = 5, int family = AF_INET, std::uint16_t port = 0);
    ~RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    std::uint16_t port() const { return port_; }
    // The next connection (non-blocking), processing Qt events while none is there; -1 if none
    // came within the time.
    RawSocket accept(int timeoutMs = 5000);

    // Fills a listen queue of backlog 0 with a connection of our own that nobody accepts: the
    // next attempt to connect then stays pending, its SYN dropped, until the queue has room.
    void fillQueue();

private:
    RawSocket fd_ = kNoRawSocket;
    std::uint16_t port_ = 0;
    int family_ = AF_INET;
    RawSocket filler_ = kNoRawSocket;
};

// Whether a socket of ours could be bound to that family's loopback address at the port now. A
// port the system chose for one family may be held on the other by any socket of the machine
// (another test's connection among them): a test that needs the same port on both asks first.
bool loopbackPortFree(int family, std::uint16_t port);

// A port on 127.0.0.1 (or ::1) that is taken but refuses every connection: bound, never listening.
class RefusingPort {
public:
    explicit RefusingPort(int family = AF_INET, std::uint16_t port = 0);
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::uint16_t port() const { return port_; }

private:
    RawSocket fd_ = kNoRawSocket;
    std::uint16_t port_ = 0;
};

}  // namespace testsupport
