#pragma once
// One accepted connection of a TWSocketServer: a non-blocking stream socket driven by the Qt
// event loop, with an optional line mode that frames what arrives into edited CR LF lines.
#include "base/Exceptions.h"
#include "net/SendQueue.h"
#include "net/SocketState.h"
#include "net/WriteBatch.h"
#include "net/SocketWatch.h"
#include "net/SysSocket.h"
#include "net/LineFramer.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Not a QObject: thousands of sessions wait at once, and each would carry the object's private
// part for nothing but a guard on work posted for later, which alive_ keeps instead.
class TWSocketClient : private net::SocketEvents, private net::QueuedWriter {
public:
    using TDataAvailable = std::function<void(TWSocketClient& sender, int error)>;
    using TBgExceptionEvent = std::function<void(TWSocketClient& sender, const Exception& e, bool& canClose)>;
    using ClosingEvent = std::function<void(TWSocketClient& sender)>;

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

    std::string Banner;
    bool LineMode = false;
    bool LineEdit = false;
    TDataAvailable OnDataAvailable;
    TBgExceptionEvent OnBgException;

    // The line being delivered, inside OnDataAvailable; the line is consumed.
    std::string ReceiveStr();
    // The same without a string of its own: valid until the handler returns.
    std::string_view ReceiveView();

    // Queues all bytes for sending, in order. Raises ESocketException unless connected.
    void SendStr(std::string_view data);

    // Shuts down the sending direction and closes at once (linger 0: the peer sees a reset).
    void Close();
    // Closes once the current notification has been handled.
    void CloseDelayed();
    // Drops what is not yet sent and closes without a shutdown.
    void Abort();
    // Raises "Test exception in WSocket" into the background-exception path, later.
    void PostTestException();

    // Takes an accepted connection: linger on with 0 s, watched from now on. onClosing is told,
    // once, that the session has closed, however it closed.
    void Accept(net::SocketHandle fd, const net::IpEndpoint& peer, ClosingEvent onClosing);
    // The system's socket while there is one (its options can be asked of the system).
    net::SocketHandle Handle() const { return fd_; }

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
    void tryToSend();
    void writeQueued() noexcept override;
    void setWriteWatch(bool on);
    void deliver(std::string line);
    // Hands arrival_ to the handler, then lets go of it.
    void notifyArrival();
    // The background-exception path: every failure while handling our own notifications.
    void onBackgroundFailure(const Exception& e) noexcept override;
    // Runs work on the background-exception path once the current notification has been handled.
    void postInBackground(std::function<void()> work);

    ClosingEvent onClosing_;
    net::SocketHandle fd_ = net::kNoSocket;
    TSocketState state_ = wsClosed;
    net::IpEndpoint peer_;
    std::unique_ptr<net::SocketWatch> watch_;
    // Only while bytes wait to be made lines: thousands of idle sessions hold none.
    std::unique_ptr<net::LineFramer> framer_;
    // The line being delivered, or with line mode off what the last arrival read; its room is
    // kept from one to the next, unless a long one needed it.
    std::string arrival_;
    bool arrivalTaken_ = false;
    net::SendQueue sendQueue_;
    bool writeDeferred_ = false;
    bool closingReported_ = false;
    int ignoreFailures_ = 0;  // inside an abort after a failure: further failures are dropped
    bool destroying_ = false;
    // Made false when this goes, so work posted for later is dropped; made at the first post
    // only, as most sessions never post any.
    std::shared_ptr<bool> alive_;
};
