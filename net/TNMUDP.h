#pragma once
// The UDP component of the "UDP" page: a datagram socket for each family, bound on all local
// addresses at the same port, that sends texts to a remote host and reports each datagram that
// arrives, on the event loop's thread. A reader thread of its own takes datagrams off the sockets
// as they come, so none is lost while the window is busy.
#include "net/DatagramQueue.h"
#include "net/HostLookupWait.h"
#include "net/SocketWatch.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace net {
class DatagramReader;
}

class TNMUDP : public QObject, private net::SocketEvents {
public:
    using TOnReceive = std::function<void(TNMUDP& sender, int NumberBytes, const std::string& FromIP, int Port)>;
    using TOnDropped = std::function<void(TNMUDP& sender, std::uint64_t count)>;
    using TNotifyEvent = std::function<void(TNMUDP& sender)>;

    // The largest payload of an IPv4 datagram (65535 less the IP and UDP headers).
    static constexpr int kMaxDatagram = 65507;
    // A lookup that has not answered by then ends the send with "Host Lookup Canceled".
    static constexpr std::chrono::milliseconds kLookupTimeLimit{10000};
    // Datagrams waiting for the window are held up to this much memory; beyond it they are
    // dropped and counted.
    static constexpr std::size_t kQueueBytes = std::size_t{64} << 20;

    explicit TNMUDP(QObject* parent = nullptr);
    ~TNMUDP() override;

    // Opens the socket and binds it to the port the system chooses; called once the window is built.
    void Open();

    // Every assignment re-opens the socket and binds it to the low 16 bits of the value. A
    // failed bind leaves the socket open but unbound (see BindError). Raises UDPSockError when
    // no socket can be opened; the value is then kept.
    int LocalPort() const { return localPort_; }
    void SetLocalPort(int port);
    // The system's error of the last bind; 0 when it succeeded.
    int BindError() const { return bindError_; }
    // The port the socket is bound to now; 0 when it has none (or no socket).
    std::uint16_t BoundPort() const;

    std::string RemoteHost;
    int RemotePort = 0;

    // Sends the first length bytes as one datagram to RemoteHost and RemotePort. A host name
    // is looked up while the event loop keeps running. Raises Exception "Invalid buffer" for
    // nothing to send, UDPSockError for a datagram that cannot go out.
    void SendBuffer(const char* buffer, int length);
    // Copies the datagram last received into buffer, at most length bytes (its size on entry);
    // length is set to the number copied.
    void ReadBuffer(char* buffer, int& length) const;
    // True while a send waits for a host lookup.
    bool LookupPending() const { return pendingLookup_ != nullptr; }

    // Datagrams to a broadcast address allowed, on this socket and on those set up after it.
    // Off at start: such a send fails with 10013.
    void SetBroadcast(bool on);
    bool Broadcast() const { return broadcast_; }
    // Where RemoteHost and RemotePort point now, worked out as a send does (a name is looked up
    // while the event loop runs); raises as SendBuffer does. Nothing when the lookup was given up.
    std::optional<net::IpEndpoint> RemoteEndpoint();
    // One datagram of those bytes to that endpoint: 0, or the socket error code; raises nothing.
    int SendTo(const net::IpEndpoint& to, std::string_view bytes);

    // Since the socket was last set up (a bind, also one that failed): the datagrams handed to
    // OnDataReceived and their bytes, and the datagrams the system took to send and theirs.
    struct Counts {
        std::uint64_t datagramsReceived = 0;
        std::uint64_t bytesReceived = 0;
        std::uint64_t datagramsSent = 0;
        std::uint64_t bytesSent = 0;
    };
    const Counts& Counted() const { return counts_; }
    // A datagram was counted, either way: told at every one, so that a view of them paces itself.
    // Not told of the counts' new start at a bind, which the one who asked for it knows of.
    TNotifyEvent OnCounted;

    TOnReceive OnDataReceived;
    // Datagrams were lost, that many since the last report, before the next one reported.
    TOnDropped OnDataDropped;

    // How host names are looked up, and how long a send waits for an answer.
    void SetHostResolver(net::HostLookupWait::Resolver resolver) { resolver_ = std::move(resolver); }
    void SetLookupTimeLimit(std::chrono::milliseconds limit) { lookupTimeLimit_ = limit; }

private:
    void reopen(int port);
    // The IPv6 socket beside the IPv4 one, at the port that one has (asked: what the page asked).
    void openIpv6(std::uint16_t asked);
    void closeSocket();
    // The socket that sends to that address's family, or none.
    net::SocketHandle socketFor(const net::IpAddress& to) const;
    void onReadable() override;
    void onWritable() override {}
    void onBackgroundFailure(const Exception& e) noexcept override;
    void deliverQueued();
    bool deliveryPending() const;
    void counted();
    // The address to send to; nothing when the send is to be dropped without a report.
    std::optional<net::IpAddress> remoteAddress(const std::string& host);

    int localPort_ = 0;
    // IPv4 on a socket of its own, as it always was, broadcast included; IPv6 on one beside it
    // for IPv6 alone, where the system has IPv6.
    net::SocketHandle fd_ = net::kNoSocket;
    net::SocketHandle fd6_ = net::kNoSocket;
    // Why there is no IPv6 socket beside an IPv4 one.
    int ipv6Failure_ = 0;
    int bindError_ = 0;
    net::DatagramQueue queue_{kQueueBytes};
    std::unique_ptr<net::DatagramReader> reader_;
    net::SocketHandle wakeup_ = net::kNoSocket;
    std::unique_ptr<net::SocketWatch> wakeupWatch_;
    // The batch being handed to the handler, the next entry of it, and the datagram reported now.
    net::DatagramQueue::Batch delivering_;
    std::size_t nextEntry_ = 0;
    unsigned socketGeneration_ = 0;
    std::string current_;
    std::string fromIp_;
    Counts counts_;
    net::HostLookupWait* pendingLookup_ = nullptr;
    net::HostLookupWait::Resolver resolver_;
    std::chrono::milliseconds lookupTimeLimit_ = kLookupTimeLimit;
    // Shared with a send that waits, so that it can tell whether this object still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool destroying_ = false;
    bool broadcast_ = false;
};
