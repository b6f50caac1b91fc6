#pragma once
// The TCP client socket of the "TCP" page's two clients: a non-blocking connection driven by
// the Qt event loop, reporting through four notifications and never raising. Failures of its
// own operations go to OnError; what a handler lets escape a notification that came from the
// event loop goes to the error box.
#include "net/ClientEndpoint.h"
#include "net/ConnectAttempt.h"
#include "net/ConnectRace.h"
#include "net/Delivery.h"
#include "net/KeepAliveChoice.h"
#include "net/KeepAliveSwitch.h"
#include "net/SendQueue.h"
#include "net/SocketState.h"
#include "net/SocketWatch.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TWSocket : public QObject, private net::SocketEvents, private net::ConnectAttempt::Owner {
public:
    using TSessionConnected = std::function<void(TWSocket& sender, std::uint16_t error)>;
    using TDataAvailable = std::function<void(TWSocket& sender, std::uint16_t error)>;
    using TSessionClosed = std::function<void(TWSocket& sender, std::uint16_t error)>;
    using TNotifyEvent = std::function<void(TWSocket& sender)>;
    using TAttemptDelay = std::function<void(std::chrono::milliseconds delay, std::function<void()> due)>;

    explicit TWSocket(QObject* parent = nullptr);
    ~TWSocket() override;

    // Stored trimmed; empty means not given. A change is refused (OnError) unless closed.
    void SetProto(std::string_view value);
    void SetAddr(std::string_view value);
    void SetPort(std::string_view value);
    const std::string& Proto() const { return proto_; }
    const std::string& Addr() const { return addr_; }
    const std::string& Port() const { return port_; }
    TSocketState State() const { return state_; }

    // Keep-alive probes with the times of SetKeepAliveTimes (net::kBoardKeepAlive unless changed)
    // on every socket of each Connect, its raced attempts too, and at once on the connection or
    // attempts there are; off, the system's own keep-alive, as the socket had it. A connection the
    // probes find dead ends with the close code 10060. Times the system refuses are told through
    // OnError, and the connection goes on with the system's own.
    void SetKeepAlive(bool on);
    bool KeepAlive() const { return keepAlive_.on(); }
    void SetKeepAliveTimes(const net::KeepAliveTimes& times);

    // Resolves Port then Addr (a host name blocks until the resolver answers) and starts a
    // non-blocking connect; the outcome comes later through OnSessionConnected. A name's addresses
    // are raced (net/ConnectRace.h): the first connection wins, and only when every address has
    // failed is that told, with the failure that came last, as a single address's would be.
    void Connect();
    // The host name that Connect would look up for the settings as they stand; empty where it
    // would look up none (an address, or settings that fail before).
    std::string HostToLookUp() const;
    // Connect with that name's answer already known: looked up away from the window.
    void Connect(const net::HostLookup& answer);
    // Ends the connection or the pending attempt at once; the peer sees a reset.
    void Close();
    // Queues the bytes, written in order as the connection takes them.
    void SendStr(std::string_view data);
    // Bytes given to SendStr that the connection has not taken yet.
    std::size_t SendQueueBytes() const { return sendQueue_.size(); }
    // How far the bytes given to SendStr on this connection have got; once it has ended, as far
    // as they had got at its end.
    net::Delivery Delivered() const;
    // Of the connection last asked for, from 0 at each Connect: the bytes its reads returned (also
    // through Receive), and the bytes the system took to send; kept once it has ended.
    std::uint64_t BytesReceived() const { return receivedBytes_; }
    std::uint64_t BytesSent() const { return written_; }
    // The system's socket while there is one (its options can be asked of the system).
    net::SocketHandle Handle() const { return fd_; }
    // Everything readable at this moment, taken in one read.
    std::string ReceiveStr();
    // The same, without a string of its own: valid until the next read.
    std::string_view ReceiveView();
    // The same in two steps, for a reader that gives the room itself: how many bytes are readable
    // at this moment (0 also when that cannot be told, a failure reported as a read's is), then
    // the read of up to `size` of them into `buffer`, which returns how many came and reports
    // nothing (a lost connection is reported by the close that follows).
    std::size_t ReadableBytes();
    std::size_t Receive(char* buffer, std::size_t size);

    TSessionConnected OnSessionConnected;
    TDataAvailable OnDataAvailable;
    TSessionClosed OnSessionClosed;
    TNotifyEvent OnError;
    // Why OnError was told, last: "connection refused (10061)", "no interface named 'eth9'".
    const std::string& ErrorReason() const { return errorReason_; }
    // The connection has taken every queued byte, after it had to wait for room: from the event
    // loop, also when a later SendStr was the one that found the room.
    TNotifyEvent OnDataSent;

    // The services database and resolver that Connect consults.
    net::NameLookups Lookups;
    // Waits out the delay before a name's next address is tried, then calls due: a timer of this
    // socket's. A test hands in its own, to move the time on by hand.
    TAttemptDelay AttemptDelay;

private:
    void changeSetting(std::string& setting, std::string_view value);
    void connectWith(const net::NameLookups& lookups);
    void applyKeepAlive();
    void tryNextAddress();
    void waitForNextAttempt();
    void attemptEnded(net::ConnectAttempt& attempt) override;
    void attemptFailure(const Exception& e) noexcept override { onBackgroundFailure(e); }
    void onWritable() override;
    void onReadable() override;
    void onBackgroundFailure(const Exception& e) noexcept override;
    void reportCompletion(int code);
    // Hands what is readable to the handler, `readable` bytes of it first, while more comes.
    void deliverArrivals(long long readable);
    void peerClosed();
    // The closed notification of the peer's end, then the close of this side.
    void endAfterPeerClose(unsigned connection);
    void notifyData();
    long long readableNow();
    void tryToSend();
    void postDataSent();
    net::Delivery deliveryNow() const;
    // The connection has ended: how far its bytes got is kept as it stands now.
    void markEnded();
    int releaseSocket();
    void closeWithoutNotification();
    void notifyClosed(int code);
    void failOperation(int code);
    void reportError(std::string reason);

    std::string proto_ = "tcp";
    std::string addr_;
    std::string port_;
    net::KeepAliveChoice keepAlive_;
    TSocketState state_ = wsClosed;
    // The connection; while it is being made, the attempts at it.
    net::SocketHandle fd_ = net::kNoSocket;
    std::unique_ptr<net::SocketWatch> watch_;
    // What the connection's keep-alive was from the system.
    net::KeepAliveSwitch keepAliveSwitch_;
    std::vector<net::IpEndpoint> addresses_;
    net::ConnectRace race_;
    std::vector<std::unique_ptr<net::ConnectAttempt>> attempts_;
    // Counts the delays begun, so that one overtaken by a later attempt or the race's end is over.
    unsigned delays_ = 0;
    net::SendQueue sendQueue_;
    bool waitingForRoom_ = false;
    // Of this connection: bytes given to SendStr, bytes the system took, and how far they had
    // got when it ended.
    std::uint64_t handed_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t receivedBytes_ = 0;
    net::Delivery atEnd_;
    std::string received_;
    // Counts connections, so that work begun for one connection stops once another has begun.
    unsigned connection_ = 0;
    bool closedNotified_ = false;
    // The readable count last asked for, and the one a data notification hands its handler's read.
    long long lastReadable_ = -1;
    long long announcedReadable_ = -1;
    bool destroying_ = false;
    std::string errorReason_;
};
