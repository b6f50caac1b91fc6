#include "net/TWSocketClient.h"

#include "base/CatchFailures.h"
#include "net/Resolve.h"
#include "net/LineRoom.h"
#include "net/SocketError.h"
#include "net/WriteBatch.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Bytes read per notification at most; what is left waits for the next one.
constexpr std::size_t kMaxArrival = std::size_t{1} << 20;
// Replies queued during one notification are written when it has been handled, or at once when
// they pass this size.
constexpr std::size_t kBatchedBytes = 64 * 1024;
// While this much waits to be sent, the session stops reading: a peer that sends requests
// but never reads the replies is slowed down instead of growing our memory.
constexpr std::size_t kSendBacklogPause = std::size_t{4} << 20;

}  // namespace

TWSocketClient::TWSocketClient() = default;

TWSocketClient::~TWSocketClient()
{
    destroying_ = true;
    if (alive_)
        *alive_ = false;
    if (writeDeferred_)
        net::WriteBatch::forget(this);
    watch_.reset();
    if (fd_ >= 0) {
        net::shutdownSending(fd_);
        net::closeSocket(fd_);
    }
}

void TWSocketClient::Accept(net::SocketHandle fd, const net::IpEndpoint& peer, SessionOwner& owner)
{
    owner_ = &owner;
    fd_ = fd;
    net::setLinger(fd_, true, 0);
    watch_ = std::make_unique<net::SocketWatch>(fd_, static_cast<net::SocketEvents&>(*this));
    state_ = wsConnected;
    peer_ = peer;
}

int TWSocketClient::SetKeepAlive(const std::optional<net::KeepAliveTimes>& times)
{
    return fd_ >= 0 && state_ == wsConnected ? keepAlive_.apply(fd_, times) : 0;
}

std::string TWSocketClient::PeerAddr() const
{
    return net::shownAddress(peer_.address).str();
}

std::string TWSocketClient::PeerPort() const
{
    return std::to_string(peer_.port);
}

std::string TWSocketClient::ReceiveStr()
{
    return std::string(ReceiveView());
}

std::string_view TWSocketClient::ReceiveView()
{
    if (arrivalTaken_)
        return {};
    arrivalTaken_ = true;
    return arrival_;
}

net::LineFramer& TWSocketClient::framer()
{
    if (!framer_)
        framer_ = std::make_unique<net::LineFramer>();
    framer_->setLineEdit(LineEdit);
    framer_->setCutLongLines(CutLongLinesTo);
    return *framer_;
}

void TWSocketClient::dropFramerWhenIdle()
{
    if (framer_ && framer_->pendingSize() == 0)
        framer_.reset();
}

bool TWSocketClient::queue(std::string_view data)
{
    if (state_ != wsConnected)
        throw ESocketException(net::socketErrorMessage(net::kNotConnected, "Send"));
    if (data.empty())
        return false;
    sendQueue_.append(data);
    handed_ += data.size();
    return true;
}

void TWSocketClient::SendStr(std::string_view data)
{
    if (!queue(data))
        return;
    // Inside a notification the bytes wait for its end, unless they pile up.
    if (net::WriteBatch::open() && sendQueue_.size() < kBatchedBytes) {
        if (!writeDeferred_) {
            writeDeferred_ = true;
            net::WriteBatch::defer(this);
        }
        return;
    }
    tryToSend(false);
}

void TWSocketClient::SendNow(std::string_view data)
{
    if (sendQueue_.empty() && fd_ >= 0 && state_ == wsConnected && !data.empty()) {
        // Nothing waits: written straight from the caller's bytes, and only what the connection
        // does not take now is queued (a file sent to many is then not copied once for each).
        const net::SysResult r = net::sendSome(fd_, data.data(), data.size());
        if (r.ok()) {
            handed_ += static_cast<std::uint64_t>(r.value);
            written_ += static_cast<std::uint64_t>(r.value);
            data.remove_prefix(static_cast<std::size_t>(r.value));
            if (data.empty())
                return;
        }
    }
    if (queue(data))
        tryToSend(false);
}

void TWSocketClient::writeQueued() noexcept
{
    writeDeferred_ = false;
    if (!destroying_ && state_ == wsConnected)
        net::runAsEvent(*this, [this] { tryToSend(true); });
}

void TWSocketClient::tryToSend(bool fromEventLoop)
{
    while (fd_ >= 0 && !sendQueue_.empty()) {
        const std::string_view pending = sendQueue_.pending();
        const net::SysResult r = net::sendSome(fd_, pending.data(), pending.size());
        if (r.ok()) {
            sendQueue_.consume(static_cast<std::size_t>(r.value));
            written_ += static_cast<std::uint64_t>(r.value);
            continue;
        }
        if (r.error == net::kWouldBlock) {
            waitingForRoom_ = true;
            setWriteWatch(true);
            return;
        }
        sendQueue_.clear();
        if (net::isBrokenConnection(r.error)) {
            endError_ = r.error;
            Close();
            return;
        }
        throw ESocketException(net::socketErrorMessage(r.error, "TryToSend failed"));
    }
    sendQueue_.clear();
    setWriteWatch(false);
    // Whoever paces its sends by this queue hears that it has emptied: the system says no more.
    if (waitingForRoom_ && fd_ >= 0) {
        waitingForRoom_ = false;
        if (owner_ != nullptr)
            owner_->sessionDrained(*this, fromEventLoop);
    }
}

net::Delivery TWSocketClient::Delivered() const
{
    if (fd_ < 0)
        return {handed_, reachedAtEnd_, acknowledgedAtEnd_, true};
    return deliveryNow();
}

net::Delivery TWSocketClient::deliveryNow() const
{
    const net::SysResult unacknowledged = net::unacknowledgedCount(fd_);
    if (!unacknowledged.ok())
        return {handed_, written_, false};
    return {handed_, written_ - std::min<std::uint64_t>(written_, static_cast<std::uint64_t>(unacknowledged.value)),
            true};
}

void TWSocketClient::setWriteWatch(bool on)
{
    if (!watch_)
        return;
    watch_->setWriteEnabled(on);
    watch_->setReadEnabled(!on || sendQueue_.size() < kSendBacklogPause);
}

void TWSocketClient::onWritable()
{
    if (destroying_ || state_ != wsConnected)
        return;
    tryToSend(true);
}

void TWSocketClient::onReadable()
{
    if (destroying_ || state_ != wsConnected)
        return;
    bool closedByPeer = false;
    readArrival(closedByPeer);
    if (closedByPeer && state_ == wsConnected)
        peerClosed();
}

void TWSocketClient::readArrival(bool& closedByPeer)
{
    char buffer[65536];
    std::size_t total = 0;
    bool overflow = false;
    while (total < kMaxArrival) {
        const net::SysResult r = net::receiveSome(fd_, buffer, sizeof buffer);
        if (r.ok() && r.value == 0) {
            closedByPeer = true;
            // Where a read finds only an end, the system may still tell that it ended the
            // connection itself (wine 8 does so for unanswered keep-alive probes).
            endError_ = net::peerEnding(fd_);
            break;
        }
        if (!r.ok()) {
            // Would block: everything waiting has been read. Anything else: the connection is
            // lost, which ends the session the same way as the peer's close.
            closedByPeer = r.error != net::kWouldBlock;
            if (closedByPeer)
                endError_ = r.error;
            break;
        }
        const std::string_view bytes(buffer, static_cast<std::size_t>(r.value));
        total += bytes.size();
        received_ += bytes.size();
        if (owner_ != nullptr)
            owner_->sessionReceived(*this, bytes);
        if (LineMode) {
            if (!framer().feed(bytes)) {
                overflow = true;
                break;
            }
        } else {
            arrival_.append(bytes);
        }
    }
    if (LineMode) {
        deliverLines();
    } else if (!arrival_.empty()) {
        notifyArrival();
    }
    if (overflow) {
        // Not a line anyone typed: the framer has dropped its bytes, rather than put a megabyte
        // of them into the log. The session ends with the reset of its linger setting, which an
        // abort would turn off: the peer learns at once that what it sent was not taken, however
        // the flood happened to end. Reported even when a handler has closed the session meanwhile.
        Close();
        throw ESocketException("Line too long: more than " + std::to_string(net::LineFramer::kDefaultLimit) +
                               " bytes without CR LF; session aborted");
    }
}

void TWSocketClient::deliverLines()
{
    // Each line is handed over, and its handler finishes, before the next is looked for; a
    // handler that closes the session ends the loop (the close delivered the rest).
    while (framer_ && state_ == wsConnected && !destroying_ && framer_->nextLine(arrival_)) {
        arrivalCutFrom_ = framer_->lastLineCutFrom();
        notifyArrival();
    }
    dropFramerWhenIdle();
}

void TWSocketClient::deliver(std::string line, std::uint64_t cutFrom)
{
    arrival_ = std::move(line);
    arrivalCutFrom_ = cutFrom;
    notifyArrival();
}

void TWSocketClient::notifyArrival()
{
    arrivalTaken_ = false;
    if (OnDataAvailable && !destroying_)
        OnDataAvailable(*this, 0);
    net::emptyKeepingLineRoom(arrival_);
    arrivalCutFrom_ = 0;
}

void TWSocketClient::peerClosed()
{
    // The final partial line is handled while still connected, then our side closes.
    reportClosing();
    if (state_ != wsClosed)
        closeSocket(true);
}

void TWSocketClient::Close()
{
    if (state_ == wsClosed || fd_ < 0) {
        state_ = wsClosed;
        return;
    }
    closeSocket(true);
    reportClosing();
}

void TWSocketClient::Abort()
{
    sendQueue_.clear();
    if (state_ == wsClosed || fd_ < 0) {
        state_ = wsClosed;
        return;
    }
    if (state_ == wsConnected)
        net::setLinger(fd_, false, 0);
    closeSocket(false);
    reportClosing();
}

void TWSocketClient::CloseDelayed()
{
    postInBackground([this] { Close(); });
}

void TWSocketClient::PostTestException()
{
    postInBackground([] { throw ESocketException("Test exception in WSocket"); });
}

void TWSocketClient::postInBackground(std::function<void()> work)
{
    if (!alive_)
        alive_ = std::make_shared<bool>(true);
    net::postToOwner(QCoreApplication::instance(), *this, [this, alive = alive_, work = std::move(work)] {
        if (*alive && !destroying_)
            work();
    });
}

void TWSocketClient::closeSocket(bool withShutdown)
{
    // Replies the handlers sent before the close go out first, as far as the connection takes them.
    if (withShutdown && fd_ >= 0 && !sendQueue_.empty()) {
        const std::string_view pending = sendQueue_.pending();
        const net::SysResult r = net::sendSome(fd_, pending.data(), pending.size());
        if (r.ok())
            written_ += static_cast<std::uint64_t>(r.value);
    }
    sendQueue_.clear();
    watch_.reset();
    if (fd_ >= 0) {
        // What the peer has of it is what it keeps: the close with linger 0 drops the rest.
        if (handed_ > 0) {
            const net::Delivery reached = deliveryNow();
            reachedAtEnd_ = reached.reached;
            acknowledgedAtEnd_ = reached.acknowledged;
        }
        if (withShutdown)
            net::shutdownSending(fd_);
        net::closeSocket(fd_);
        fd_ = net::kNoSocket;
    }
    state_ = wsClosed;
}

void TWSocketClient::reportClosing()
{
    if (closingReported_ || destroying_)
        return;
    closingReported_ = true;
    if (owner_ != nullptr)
        owner_->sessionClosing(*this);
    if (!LineMode)
        return;
    // Complete lines still waiting (a handler closed the session while the rest of its arrival
    // was pending) go one by one, as framed, then whatever never got its line end. All are
    // taken first, so a handler that runs meanwhile finds nothing left to deliver.
    std::vector<std::pair<std::string, std::uint64_t>> lines;
    if (std::unique_ptr<net::LineFramer> framer = std::move(framer_)) {
        while (std::optional<std::string> line = framer->nextLine())
            lines.emplace_back(std::move(*line), framer->lastLineCutFrom());
        if (std::string rest = framer->takeRest(); !rest.empty())
            lines.emplace_back(std::move(rest), framer->lastLineCutFrom());
    }
    for (auto& [line, cutFrom] : lines) {
        if (ignoreFailures_ > 0) {
            try {
                deliver(std::move(line), cutFrom);
            } catch (...) {
            }
            continue;
        }
        // On its own background-exception path, whoever asked for the close: a reply that can no
        // longer be sent is this session's failure, not the caller's; and each line is delivered.
        net::runAsEvent(*this, [this, &line, cutFrom] { deliver(std::move(line), cutFrom); });
    }
}

void TWSocketClient::onBackgroundFailure(const Exception& e) noexcept
{
    if (destroying_ || !offerToBackgroundHandler(OnBgException, *this, e))
        return;
    ++ignoreFailures_;
    try {
        Abort();
    } catch (...) {
    }
    --ignoreFailures_;
}
