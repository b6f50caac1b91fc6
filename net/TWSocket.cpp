#include "net/TWSocket.h"

#include "base/ErrorSink.h"
#include "base/Guarded.h"
#include "net/PortText.h"
#include "net/Resolve.h"
#include "net/SocketError.h"
#include "net/SysSocket.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

// A peer that never stops sending must not keep the window from its other events: data
// notifications repeat while bytes remain, but after this long control goes back to the event
// loop, and the socket, still readable, brings them back on its next turn.
constexpr std::chrono::milliseconds kLongestTurn{8};

// The read buffer is not kept from read to read beyond this (see ReceiveView).
constexpr std::size_t kKeptReceiveBuffer = std::size_t{1} << 20;

bool closesTheConnection(int code)
{
    return code == net::kConnectionReset || code == net::kNotConnected;
}

}  // namespace

TWSocket::TWSocket(QObject* parent)
    : QObject(parent),
      Lookups{net::lookupTcpService, net::lookupHost, net::interfaceIndex},
      AttemptDelay([this](std::chrono::milliseconds delay, std::function<void()> due) {
          QTimer::singleShot(delay, Qt::PreciseTimer, this, std::move(due));
      })
{
}

TWSocket::~TWSocket()
{
    destroying_ = true;
    releaseSocket();
}

void TWSocket::changeSetting(std::string& setting, std::string_view value)
{
    if (!net::assignSetting(setting, value, state_ == wsClosed))
        reportError("a setting changes only while the socket is closed");
}

void TWSocket::SetProto(std::string_view value) { changeSetting(proto_, value); }
void TWSocket::SetAddr(std::string_view value) { changeSetting(addr_, value); }
void TWSocket::SetPort(std::string_view value) { changeSetting(port_, value); }

void TWSocket::SetKeepAlive(bool on)
{
    if (keepAlive_.setOn(on))
        applyKeepAlive();
}

void TWSocket::SetKeepAliveTimes(const net::KeepAliveTimes& times)
{
    if (keepAlive_.setTimes(times))
        applyKeepAlive();
}

void TWSocket::applyKeepAlive()
{
    const std::optional<net::KeepAliveTimes> wanted = keepAlive_.wanted();
    int refused = 0;
    for (const auto& attempt : attempts_) {
        const int code = attempt->applyKeepAlive(wanted);
        refused = refused != 0 ? refused : code;
    }
    if (fd_ >= 0) {
        const int code = keepAliveSwitch_.apply(fd_, wanted);
        refused = refused != 0 ? refused : code;
    }
    if (refused != 0)
        reportError(net::socketErrorReason(refused));
}

void TWSocket::Connect()
{
    connectWith(Lookups);
}

std::string TWSocket::HostToLookUp() const
{
    std::string name;
    net::NameLookups asked = Lookups;
    asked.host = [&name](const std::string& host) {
        name = host;
        return net::HostLookup{{}, net::kHostNotFound};
    };
    net::resolveClientEndpoints(port_, addr_, asked);
    return name;
}

void TWSocket::Connect(const net::HostLookup& answer)
{
    net::NameLookups known = Lookups;
    known.host = [answer](const std::string&) { return answer; };
    connectWith(known);
}

void TWSocket::connectWith(const net::NameLookups& lookups)
{
    if (state_ != wsClosed || proto_ != "tcp") {
        reportError(state_ != wsClosed ? "the socket is not closed" : "only tcp connects");
        return;
    }
    net::ClientEndpoints remote = net::resolveClientEndpoints(port_, addr_, lookups);
    if (remote.endpoints.empty()) {
        reportError(std::move(remote.failure));
        return;
    }
    // Bytes queued for an earlier connection never go out on this one.
    sendQueue_.clear();
    waitingForRoom_ = false;
    handed_ = written_ = receivedBytes_ = 0;
    atEnd_ = {};
    ++connection_;
    closedNotified_ = false;
    addresses_ = std::move(remote.endpoints);
    race_ = net::ConnectRace(addresses_.size());
    tryNextAddress();
}

void TWSocket::tryNextAddress()
{
    while (const std::optional<std::size_t> index = race_.next()) {
        auto attempt = std::make_unique<net::ConnectAttempt>(static_cast<net::ConnectAttempt::Owner&>(*this));
        if (attempt->begin(addresses_[*index], keepAlive_.wanted())) {
            attempts_.push_back(std::move(attempt));
            state_ = wsConnecting;
            if (race_.begun())
                waitForNextAttempt();
            return;
        }
        if (race_.failedToBegin()) {
            // The last address could not even be tried: told as a start that failed always was,
            // the socket, where one was made, left open in wsOpened until the next close.
            std::unique_ptr<net::SocketWatch> unwatched;
            fd_ = attempt->takeSocket(unwatched, *this);
            keepAliveSwitch_ = attempt->keepAlive();
            state_ = fd_ == net::kNoSocket ? wsClosed : wsOpened;
            reportError(net::socketErrorReason(attempt->beginFailure()));
            return;
        }
    }
}

void TWSocket::waitForNextAttempt()
{
    const unsigned delay = ++delays_;
    AttemptDelay(net::ConnectRace::kAttemptDelay, [this, delay] {
        if (delay == delays_ && !destroying_)
            net::runAsEvent(*this, [this] { tryNextAddress(); });
    });
}

void TWSocket::attemptEnded(net::ConnectAttempt& ended)
{
    const int code = ended.outcome();
    const auto it = std::find_if(attempts_.begin(), attempts_.end(), [&](const auto& a) { return a.get() == &ended; });
    if (it == attempts_.end())
        return;
    std::unique_ptr<net::ConnectAttempt> attempt = std::move(*it);
    attempts_.erase(it);
    if (code != 0 && !race_.failed()) {
        // Others are pending or left: this one goes, and the next address is tried at once.
        tryNextAddress();
        return;
    }
    // The first to connect wins and the others go; or every address has failed, this one last,
    // which is told as a failed connect always was.
    attempts_.clear();
    ++delays_;
    fd_ = attempt->takeSocket(watch_, *this);
    keepAliveSwitch_ = attempt->keepAlive();
    const int keepAliveRefused = code == 0 ? attempt->keepAliveFailure() : 0;
    const unsigned connection = connection_;
    reportCompletion(code);
    // Told once the connection is: it goes on, with the system's own keep-alive.
    if (keepAliveRefused != 0 && connection == connection_ && state_ == wsConnected)
        reportError(net::socketErrorReason(keepAliveRefused));
}

void TWSocket::onBackgroundFailure(const Exception& e) noexcept
{
    if (!destroying_)
        base::showError(e.Message());
}

void TWSocket::onWritable()
{
    if (destroying_)
        return;
    if (state_ == wsConnected) {
        tryToSend();
        if (state_ == wsConnected && sendQueue_.empty() && OnDataSent)
            OnDataSent(*this);
    }
}

void TWSocket::reportCompletion(int code)
{
    // Connected also when the attempt failed: the handler learns the outcome from the code.
    state_ = wsConnected;
    watch_->setWriteEnabled(false);
    watch_->setReadEnabled(code == 0);
    const unsigned connection = connection_;
    if (OnSessionConnected && !destroying_)
        OnSessionConnected(*this, static_cast<std::uint16_t>(code));
    if (code != 0 && connection == connection_ && state_ != wsClosed)
        Close();
}

void TWSocket::onReadable()
{
    if (destroying_ || state_ != wsConnected)
        return;
    // Bytes waiting are delivered first whether or not the peer has closed behind them (the
    // round's end looks for the close): a fast stream's wake-up then costs no look for it.
    const long long readable = readableNow();
    if (readable > 0) {
        deliverArrivals(readable);
        return;
    }
    const net::SysResult closed = net::peerHasClosed(fd_);
    if (closed.ok() && closed.value == 1)
        peerClosed();
}

void TWSocket::deliverArrivals(long long readable)
{
    const auto start = std::chrono::steady_clock::now();
    const unsigned connection = connection_;
    bool delivered = false;
    for (;;) {
        if (connection != connection_ || state_ != wsConnected)
            return;
        if (readable <= 0)
            break;
        notifyData();
        delivered = true;
        if (std::chrono::steady_clock::now() - start >= kLongestTurn)
            return;
        readable = readableNow();
    }
    // An end that came behind the bytes just read belongs to this round, as it does where the
    // system reports both at once: Winsock tells of it only once they are read.
    const net::SysResult closed = delivered ? net::peerHasClosed(fd_) : net::SysResult{0, 0};
    if (closed.ok() && closed.value == 1)
        endAfterPeerClose(connection);
}

void TWSocket::peerClosed()
{
    const unsigned connection = connection_;
    // What was still unread comes first, or one empty entry when nothing was left.
    long long readable = readableNow();
    for (;;) {
        notifyData();
        if (connection != connection_ || state_ != wsConnected)
            break;
        const long long left = readableNow();
        // Nothing more arrives after the peer's end; a handler that took nothing ends the round.
        if (left <= 0 || left == readable)
            break;
        readable = left;
    }
    if (connection == connection_)
        endAfterPeerClose(connection);
}

void TWSocket::endAfterPeerClose(unsigned connection)
{
    if (!closedNotified_)
        notifyClosed(fd_ >= 0 ? net::peerEnding(fd_) : 0);
    if (connection == connection_ && state_ != wsClosed)
        Close();
}

void TWSocket::notifyData()
{
    if (destroying_)
        return;
    // The handler's read takes the count just asked for rather than asking again: nothing has
    // been read in between, so it is still what is readable.
    announcedReadable_ = lastReadable_;
    if (!OnDataAvailable) {
        // Nobody takes them, so they are dropped rather than left to wake us forever.
        ReceiveStr();
        return;
    }
    OnDataAvailable(*this, 0);
    announcedReadable_ = -1;
}

long long TWSocket::readableNow()
{
    lastReadable_ = -1;
    if (fd_ < 0)
        return 0;
    const net::SysResult count = net::readableCount(fd_);
    if (count.ok())
        lastReadable_ = count.value;
    return count.ok() ? count.value : 0;
}

std::string TWSocket::ReceiveStr()
{
    return std::string(ReceiveView());
}

std::string_view TWSocket::ReceiveView()
{
    const std::size_t wanted = ReadableBytes();
    if (wanted == 0)
        return {};
    // The buffer is kept from read to read: a fresh string per read would be cleared byte by
    // byte before the system fills it, which costs as much again as the read. A burst's large
    // buffer is not kept for good.
    if (received_.capacity() > kKeptReceiveBuffer && wanted <= kKeptReceiveBuffer)
        std::string().swap(received_);
    if (received_.size() < wanted)
        received_.resize(wanted);
    return std::string_view(received_.data(), Receive(received_.data(), wanted));
}

std::size_t TWSocket::ReadableBytes()
{
    if (fd_ < 0)
        return 0;
    net::SysResult count{announcedReadable_, 0};
    announcedReadable_ = -1;
    if (count.value < 0)
        count = net::readableCount(fd_);
    if (!count.ok()) {
        failOperation(count.error);
        return 0;
    }
    return count.value > 0 ? static_cast<std::size_t>(count.value) : 0;
}

std::size_t TWSocket::Receive(char* buffer, std::size_t size)
{
    if (fd_ < 0 || size == 0)
        return 0;
    const net::SysResult got = net::receiveSome(fd_, buffer, size);
    // A failed read gives nothing; a lost connection is reported by the close that follows.
    if (!got.ok())
        return 0;
    receivedBytes_ += static_cast<std::uint64_t>(got.value);
    return static_cast<std::size_t>(got.value);
}

void TWSocket::SendStr(std::string_view data)
{
    if (state_ != wsConnected) {
        failOperation(net::kNotConnected);
        return;
    }
    sendQueue_.append(data);
    handed_ += data.size();
    const bool hadToWait = waitingForRoom_;
    tryToSend();
    if (hadToWait && !waitingForRoom_ && state_ == wsConnected)
        postDataSent();
}

void TWSocket::postDataSent()
{
    // Whoever waits for the room would otherwise wait for good: the system now has room and
    // says nothing more. Told after this call, as the event loop would have told it.
    base::post(this, [this, connection = connection_] {
        if (connection == connection_ && state_ == wsConnected && sendQueue_.empty() && OnDataSent && !destroying_)
            OnDataSent(*this);
    });
}

net::Delivery TWSocket::Delivered() const
{
    return fd_ >= 0 && !atEnd_.ended ? deliveryNow() : atEnd_;
}

void TWSocket::markEnded()
{
    if (fd_ < 0 || atEnd_.ended)
        return;
    atEnd_ = deliveryNow();
    atEnd_.ended = true;
}

net::Delivery TWSocket::deliveryNow() const
{
    const net::SysResult unacknowledged = net::unacknowledgedCount(fd_);
    if (!unacknowledged.ok())
        return {handed_, written_, false};
    return {handed_, written_ - std::min<std::uint64_t>(written_, static_cast<std::uint64_t>(unacknowledged.value)), true};
}

void TWSocket::tryToSend()
{
    while (!sendQueue_.empty()) {
        const std::string_view pending = sendQueue_.pending();
        const net::SysResult sent = net::sendSome(fd_, pending.data(), pending.size());
        if (sent.ok()) {
            sendQueue_.consume(static_cast<std::size_t>(sent.value));
            written_ += static_cast<std::uint64_t>(sent.value);
            continue;
        }
        if (sent.error == net::kWouldBlock) {
            waitingForRoom_ = true;
            watch_->setWriteEnabled(true);
            return;
        }
        if (net::isBrokenConnection(sent.error)) {
            releaseSocket();
            notifyClosed(sent.error);
            return;
        }
        // The bytes stay queued for the next send; watching for room would only repeat this.
        watch_->setWriteEnabled(false);
        reportError(net::socketErrorReason(sent.error));
        return;
    }
    waitingForRoom_ = false;
    watch_->setWriteEnabled(false);
}

void TWSocket::Close()
{
    if (fd_ < 0 && attempts_.empty()) {
        state_ = wsClosed;
        return;
    }
    // The descriptor is gone even when the system reports a failure, so the close goes on.
    const int refused = releaseSocket();
    if (refused != 0)
        reportError(net::socketErrorReason(refused));
    notifyClosed(0);
}

int TWSocket::releaseSocket()
{
    attempts_.clear();
    ++delays_;
    watch_.reset();
    keepAliveSwitch_ = {};
    markEnded();
    sendQueue_.clear();
    waitingForRoom_ = false;
    int refused = 0;
    if (fd_ >= 0) {
        // No shutdown of the sending direction first: the peer would take its FIN for an
        // orderly end and never see the reset that the linger setting asks for.
        refused = net::closeSocket(fd_);
        fd_ = net::kNoSocket;
    }
    state_ = wsClosed;
    return refused;
}

void TWSocket::closeWithoutNotification()
{
    closedNotified_ = true;
    releaseSocket();
}

void TWSocket::notifyClosed(int code)
{
    if (closedNotified_ || destroying_)
        return;
    closedNotified_ = true;
    // Told before this side closes: nothing more reaches the peer from here on.
    markEnded();
    if (OnSessionClosed)
        OnSessionClosed(*this, static_cast<std::uint16_t>(code));
}

void TWSocket::failOperation(int code)
{
    if (closesTheConnection(code))
        closeWithoutNotification();
    reportError(net::socketErrorReason(code));
}

void TWSocket::reportError(std::string reason)
{
    errorReason_ = std::move(reason);
    if (OnError && !destroying_)
        OnError(*this);
}
