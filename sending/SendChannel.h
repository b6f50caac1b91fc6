#pragma once
// What a send field sends through, as its owner provides it: a client's connection, or the UDP
// endpoint.
#include "net/Delivery.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sending {

// The clock that sends fall due by and waits are timed with; tests move it.
using Clock = std::function<std::chrono::steady_clock::time_point()>;
inline std::chrono::steady_clock::time_point steadyNow() { return std::chrono::steady_clock::now(); }

class SendChannel {
public:
    virtual ~SendChannel() = default;
    // Sends the bytes now (a connection queues what it cannot take yet); false, with why, when
    // they cannot go (not connected, a failed send).
    virtual bool send(std::string_view bytes, std::string& why) = 0;
    // Bytes handed to send() that the connection has not taken yet (0 for datagrams).
    virtual std::size_t waiting() const = 0;
    // How far the bytes handed to send() on this connection have got; after its end, as far as
    // they had got then. Datagrams are gone once sent, so nothing is ever on its way.
    virtual net::Delivery delivery() const { return {}; }
    // How much of a file may wait in a connection slower than most (a serial line) before more
    // is read, so that a stop takes effect soon; 0: the file send's usual amount.
    virtual std::size_t mostWaiting() const { return 0; }
    // A line of the field's pane.
    virtual void report(const std::string& line) = 0;

    // How a send to several receivers stands, measured against `whole` bytes of it: how many it
    // began with, how many have had all of those (also those that have left since), the most any
    // had, and of those still receiving that lack some, how many and the one furthest behind.
    struct Spread {
        std::size_t began = 0;
        std::size_t hadAll = 0;
        std::uint64_t most = 0;
        std::size_t lacking = 0;
        std::string behind;
        std::uint64_t behindHas = 0;
    };
    // Nothing for a send to one receiver, whose lines speak of the connection.
    virtual std::optional<Spread> spread(std::uint64_t /*whole*/) const { return std::nullopt; }
    // Why the running send ended when its receivers have gone.
    virtual std::string endedText() const { return "the connection ended"; }

    // A repeat or a file send begins, and it has ended. A target that can change between sends
    // (the server's chosen sessions) keeps the same receivers from the one to the other, so that
    // no one gets half of a file.
    enum class Run { Repeat, File };
    virtual void runBegins(Run) {}
    // The file being sent has handed its every byte to send(): what is sent from now on goes
    // after it, while the send may still wait for the peer to have it.
    virtual void fileHandedWhole() {}
    virtual void runEnded() {}
};

// What a file is sent to as datagrams.
class DatagramTarget {
public:
    virtual ~DatagramTarget() = default;
    // Works out where the datagrams go, once per file; why it cannot, when it cannot.
    virtual std::optional<std::string> aim() = 0;
    // One datagram: 0, or the system's socket error code (10035 and 10055 mean "not now").
    virtual int sendOne(std::string_view datagram) = 0;
};

}  // namespace sending
