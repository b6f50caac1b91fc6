#pragma once
// One accepted connection of a TWSocketServer: a non-blocking stream socket driven by the Qt
// event loop, with an optional line mode that frames what arrives into edited CR LF lines.
#include "base/Exceptions.h"
#include "net/Delivery.h"
#include "net/KeepAliveSwitch.h"
#include "net/SendQueue.h"
#include "net/SocketState.h"
#include "net/WriteBatch.h"
#include "net/SocketWatch.h"
#include "net/SysSocket.h"
#include "net/LineFramer.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TWSocketClient;

// What a session tells the server that owns it.
class SessionOwner {
public:
    // The session has closed, however it closed; told once.
    virtual void sessionClosing(TWSocketClient& session) = 0;
    // What one read took from the connection, as it came, before any line framing.
    virtual void sessionReceived(TWSocketClient& session, std::string_view bytes) = 0;
    // The connection has taken every queued byte, after it had to wait for room. From the event
    // loop, or (fromEventLoop false) from inside a send that found the room.
    virtual void sessionDrained(TWSocketClient& session, bool fromEventLoop) = 0;

protected:
    ~SessionOwner() = default;
};

// Not a QObject: thousands of sessions wait at once, and each would carry the object's private
// part for nothing but a guard on work posted for later, which alive_ keeps instead.
class TWSocketClient : private net::SocketEvents, private net::QueuedWriter {
public:
    using TDataAvailable = std::function<void(TWSocketClient& sender, int error)>;
    using TBgExceptionEvent = std::function<void(TWSocketClient& sender, const Exception& e, bool& canClose)>;

    TWSocketClient();
    virtual ~TWSocketClient();
    TWSocketClient(const TWSocketClient&) = delete;
    TWSocketClient& operator=(const TWSocketClient&) = delete;

    TSocketState State() const { return state_; }
    // Written out when asked: a session keeps only the address and port, not their texts. An
    // IPv4 peer as "127.0.0.1" (also one that came to an IPv6 socket), an IPv6 one as "::1" or
    // "fe80::1%eth0"; where a port follows, net::addressWithPort() puts the brackets.
    std::string PeerAddr() const;
    std::string PeerPort() const;
    const net::IpEndpoint& Peer() const { return peer_; }

    std::string Banner;
    bool LineMode = false;
    bool LineEdit = false;
    // In line mode, a line past the framer's ceiling ends the session ("Line too long"), unless
    // this is not 0: the line is then delivered cut to its first this many bytes, and the
    // session goes on. Applies from the session's next arrival.
    std::size_t CutLongLinesTo = 0;
    TDataAvailable OnDataAvailable;
    TBgExceptionEvent OnBgException;

    // The line being delivered, inside OnDataAvailable; the line is consumed.
    std::string ReceiveStr();
    // The same without a string of its own: valid until the handler returns.
    std::string_view ReceiveView();
    // Inside OnDataAvailable: the length the line had as it came (line end left out) when it was
    // delivered cut; 0 for a line delivered whole.
    std::uint64_t ReceivedCutFrom() const { return arrivalCutFrom_; }

    // Queues all bytes for sending, in order. Raises ESocketException unless connected. Inside a
    // notification the write waits for its end (see net/WriteBatch.h).
    void SendStr(std::string_view data);
    // The same, written at once: for a sender that paces itself by what the connection holds.
    void SendNow(std::string_view data);
    // Bytes given to SendStr and SendNow that the connection has not taken yet; all of them; and
    // those the connection has taken.
    std::size_t SendQueueBytes() const { return sendQueue_.size(); }
    std::uint64_t BytesHanded() const { return handed_; }
    std::uint64_t BytesWritten() const { return written_; }
    // Bytes read from the connection, as they came, before any line framing.
    std::uint64_t BytesReceived() const { return received_; }
    // How far the bytes given to this session have got; once it has closed, as far as they had
    // got when it closed.
    net::Delivery Delivered() const;

    // Shuts down the sending direction and closes at once (linger 0: the peer sees a reset).
    void Close();
    // Closes once the current notification has been handled.
    void CloseDelayed();
    // Drops what is not yet sent and closes without a shutdown.
    void Abort();
    // Raises "Test exception in WSocket" into the background-exception path, later.
    void PostTestException();

    // Takes an accepted connection: linger on with 0 s, watched from now on; the owner is told
    // what SessionOwner says.
    void Accept(net::SocketHandle fd, const net::IpEndpoint& peer, SessionOwner& owner);
    // The system's socket while there is one (its options can be asked of the system).
    net::SocketHandle Handle() const { return fd_; }

    // Keep-alive probes with these times on the connection, or with none the system's own
    // keep-alive as the connection had it at accept. 0, or the system's code of what it refused.
    int SetKeepAlive(const std::optional<net::KeepAliveTimes>& times);
    // How the system said the connection had ended, when it ended it itself or told of the peer's
    // end: 0 for the peer's orderly end (and for a close of ours), 10054 for its reset, 10060 when
    // keep-alive probes went unanswered.
    int EndError() const { return endError_; }

private:
    void onReadable() override;
    void onWritable() override;
    void readArrival(bool& peerClosed);
    void deliverLines();
    net::LineFramer& framer();
    void dropFramerWhenIdle();
    void peerClosed();
    void reportClosing();
    void closeSocket(bool withShutdown);
    bool queue(std::string_view data);
    void tryToSend(bool fromEventLoop);
    net::Delivery deliveryNow() const;
    void writeQueued() noexcept override;
    void setWriteWatch(bool on);
    void deliver(std::string line, std::uint64_t cutFrom);
    // Hands arrival_ to the handler, then lets go of it.
    void notifyArrival();
    // The background-exception path: every failure while handling our own notifications.
    void onBackgroundFailure(const Exception& e) noexcept override;
    // Runs work on the background-exception path once the current notification has been handled.
    void postInBackground(std::function<void()> work);

    SessionOwner* owner_ = nullptr;
    net::SocketHandle fd_ = net::kNoSocket;
    TSocketState state_ = wsClosed;
    net::IpEndpoint peer_;
    std::unique_ptr<net::SocketWatch> watch_;
    net::KeepAliveSwitch keepAlive_;
    int endError_ = 0;
    // Only while bytes wait to be made lines: thousands of idle sessions hold none.
    std::unique_ptr<net::LineFramer> framer_;
    // The line being delivered, or with line mode off what the last arrival read; its room is
    // kept from one to the next, unless a long one needed it.
    std::string arrival_;
    bool arrivalTaken_ = false;
    std::uint64_t arrivalCutFrom_ = 0;
    net::SendQueue sendQueue_;
    // Bytes given to send, and those the system took; how far they had got when the session closed.
    std::uint64_t handed_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t received_ = 0;
    std::uint64_t reachedAtEnd_ = 0;
    bool acknowledgedAtEnd_ = false;
    bool waitingForRoom_ = false;
    bool writeDeferred_ = false;
    bool closingReported_ = false;
    int ignoreFailures_ = 0;  // inside an abort after a failure: further failures are dropped
    bool destroying_ = false;
    // Made false when this goes, so work posted for later is dropped; made at the first post
    // only, as most sessions never post any.
    std::shared_ptr<bool> alive_;
};
