#pragma once
// A foreign peer for loopback tests: a raw socket of its own, connecting to our server or accepted
// from our client, so that a bug on our side cannot hide behind the same bug on the other end.
// Waits are bounded and keep the Qt event loop running.
#include "support/RawSocket.h"
#include "support/StdStringPrinter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class LoopbackPeer {
public:
    LoopbackPeer() = default;
    // Takes over a connection accepted elsewhere (a RawListener's); -1 makes one that is not valid.
    explicit LoopbackPeer(RawSocket accepted);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    // Connects to 127.0.0.1:port (or [::1]:port), processing Qt events until connected (at most
    // timeoutMs).
    bool connectTo(std::uint16_t port, int timeoutMs = 5000, int family = AF_INET);
    RawSocket fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    std::uint16_t localPort() const;

    bool send(const std::string& bytes);
    // Reads until `count` bytes arrived or the time is up; processes Qt events meanwhile.
    std::string receive(std::size_t count, int timeoutMs = 5000);
    // Reads until text ends with `suffix` or the time is up.
    std::string receiveUntil(const std::string& suffix, int timeoutMs = 5000);
    // Whatever arrives within the time; with 0 ms, what earlier waits have read and kept.
    std::string receiveFor(int ms);
    // Reads what has arrived, without waiting, and keeps it for receive(); how many bytes it keeps.
    std::size_t readAvailable();
    // Every byte this socket's system has taken from the far end: what was read and what waits to
    // be (what this side acknowledged, on loopback).
    std::uint64_t arrived() const;
    // Shuts down this side's sending: the far end reads an orderly end, and this side still reads.
    void finishSending();

    // How the far end finished the connection, as this socket finds it. Told apart by the
    // connection's state, for a peer that has not shut down its own sending direction.
    enum class Ending {
        None,     // no end came within the time
        Orderly,  // a FIN alone: this side is left half-open (CLOSE_WAIT)
        Reset,    // a reset, with or without a FIN before it (the connection is CLOSED)
    };
    // Reads (and keeps for receive()) what arrives until the far end finishes.
    Ending waitForEnding(int timeoutMs = 5000);

    void closeNow();
    // Linger 0 then close: our side sees a reset.
    void reset();

private:
    // Reads what arrives until done() or the time is up: 0 when the peer ended in order, its
    // error (ECONNRESET...) when it failed, -1 when neither happened.
    int pump(const std::function<bool()>& done, int timeoutMs);
    std::string take(std::size_t count);

    void keep(const char* bytes, long count);

    RawSocket fd_ = kNoRawSocket;
    std::string buffered_;
    std::uint64_t read_ = 0;
};

// Reads from all of them at once, as peers that each read on their own would, processing Qt
// events meanwhile, until done() or the time is up; false when the time ran out.
bool readTogether(std::initializer_list<LoopbackPeer*> peers, const std::function<bool()>& done, int timeoutMs = 5000);
bool readTogether(const std::vector<LoopbackPeer*>& peers, const std::function<bool()>& done, int timeoutMs = 5000);

// QCOMPARE prints an ending by name.
char* toString(LoopbackPeer::Ending ending);

// Whether this Windows program runs under wine, which differs from Windows where a test says so.
bool underWine();

}  // namespace testsupport

// QCOMPARE of how a peer found its connection ended. What wine makes of a close with linger 0
// has changed between its versions (an orderly end with a FIN, later a reset as on Windows and
// Linux), so under wine an expected reset is only checked to be an end; that the program asks
// for the reset, linger on with 0 s, is checked on its sockets themselves (rawLinger).
#define VORNIC_COMPARE_ENDING(actual, expected)                                                                 \
    do {                                                                                                      \
        if (testsupport::underWine() && (expected) == testsupport::LoopbackPeer::Ending::Reset)               \
            QVERIFY((actual) != testsupport::LoopbackPeer::Ending::None);                                     \
        else                                                                                                  \
            QCOMPARE(actual, expected);                                                                       \
    } while (false)

namespace testsupport {

}  // namespace testsupport
