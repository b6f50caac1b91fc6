#include "net/TNMUDP.h"

#include "base/Exceptions.h"
#include "base/ErrorSink.h"
#include "net/DatagramReader.h"
#include "net/InetAddrText.h"
#include "net/SocketError.h"
#include "net/Wakeup.h"
#include "net/SysSocket.h"

#include <algorithm>
#include <cstring>

namespace {

// The system's own queue still takes what arrives between two reads of the reader thread; a
// larger one than the default rides out a moment when that thread does not get the processor.
// The system may grant less than this.
constexpr int kReceiveQueueBytes = 4 * 1024 * 1024;

// One turn of the event loop hands over what is queued, but gives the loop back after this long,
// so that a flood cannot freeze the window; the rest follows on the next turn. The clock is read
// once per this many datagrams.
constexpr auto kTimePerTurn = std::chrono::milliseconds(8);
constexpr std::size_t kDatagramsPerClockCheck = 64;

}  // namespace

TNMUDP::TNMUDP(QObject* parent) : QObject(parent), resolver_(net::lookupHostIpv4) {}

TNMUDP::~TNMUDP()
{
    // A send waiting for a lookup gives up without a report.
    destroying_ = true;
    if (pendingLookup_)
        pendingLookup_->cancel();
    *alive_ = false;
    closeSocket();
    wakeupWatch_.reset();
    if (wakeup_ >= 0)
        net::closeWakeup(wakeup_);
}

void TNMUDP::Open() { reopen(0); }

void TNMUDP::SetLocalPort(int port) { reopen(port); }

void TNMUDP::reopen(int port)
{
    // A send still waiting for its lookup would otherwise go out of a socket set up after it
    // was asked for; it ends as canceled instead.
    if (pendingLookup_)
        pendingLookup_->cancel();
    closeSocket();

    if (wakeup_ < 0) {
        int error = 0;
        wakeup_ = net::openWakeup(error);
        if (wakeup_ < 0)
            throw UDPSockError("Unknown Error No. " + std::to_string(error));
        wakeupWatch_ = std::make_unique<net::SocketWatch>(wakeup_, static_cast<net::SocketEvents&>(*this));
    }
    const net::SysResult opened = net::openSocket(net::SocketKind::Datagram);
    if (!opened.ok())
        throw UDPSockError("Unknown Error No. " + std::to_string(opened.error));
    fd_ = static_cast<net::SocketHandle>(opened.value);
    net::setReceiveBuffer(fd_, kReceiveQueueBytes);
    net::setDropCounting(fd_, true);
    if (broadcast_)
        net::setBroadcast(fd_, true);
    // Without address reuse: a port another program holds must stay refused.
    bindError_ = net::bindTo(fd_, {0, static_cast<std::uint16_t>(port & 0xFFFF)});
    localPort_ = port;
    reader_ = std::make_unique<net::DatagramReader>(fd_, queue_, wakeup_);
}

void TNMUDP::closeSocket()
{
    // The reader stops before its socket goes; what it had queued goes with the socket.
    reader_.reset();
    queue_.clear();
    delivering_ = {};
    nextEntry_ = 0;
    ++socketGeneration_;
    if (fd_ >= 0) {
        net::closeSocket(fd_);
        fd_ = net::kNoSocket;
    }
    bindError_ = 0;
}

std::uint16_t TNMUDP::BoundPort() const
{
    if (fd_ < 0)
        return 0;
    const net::SysResult local = net::localPort(fd_);
    return local.ok() ? static_cast<std::uint16_t>(local.value) : 0;
}

void TNMUDP::onReadable()
{
    net::takeWakeup(wakeup_);
    if (destroying_)
        return;
    // A turn that gave the loop back, or a handler that failed, leaves the rest for the next turn.
    struct Rearm {
        TNMUDP& udp;
        ~Rearm()
        {
            if (!udp.destroying_ && udp.deliveryPending())
                net::raiseWakeup(udp.wakeup_);
        }
    } rearm{*this};
    deliverQueued();
}

void TNMUDP::onBackgroundFailure(const Exception& e) noexcept
{
    if (!destroying_)
        base::showError(e.Message());
}

bool TNMUDP::deliveryPending() const
{
    return nextEntry_ < delivering_.entries.size() || queue_.queuedCost() > 0;
}

void TNMUDP::deliverQueued()
{
    const unsigned generation = socketGeneration_;
    const auto deadline = std::chrono::steady_clock::now() + kTimePerTurn;
    for (std::size_t n = 1;; ++n) {
        if (nextEntry_ >= delivering_.entries.size()) {
            nextEntry_ = 0;
            if (!queue_.take(delivering_)) {
                delivering_ = {};
                return;
            }
        }
        const net::DatagramQueue::Entry& e = delivering_.entries[nextEntry_++];
        if (e.dropped != 0) {
            if (OnDataDropped)
                OnDataDropped(*this, e.dropped);
        } else {
            // Kept apart from the batch, so that it stays readable after the notification too.
            current_.assign(delivering_.payload(e));
            char address[16];
            net::formatIpv4(e.address, address);
            fromIp_.assign(address);
            if (OnDataReceived)
                OnDataReceived(*this, static_cast<int>(current_.size()), fromIp_, e.port);
        }
        // A handler may have set the port up anew: what was queued went with the old socket.
        if (destroying_ || generation != socketGeneration_)
            return;
        if (n % kDatagramsPerClockCheck == 0 && std::chrono::steady_clock::now() >= deadline)
            return;
    }
}

void TNMUDP::ReadBuffer(char* buffer, int& length) const
{
    const int count = std::clamp(static_cast<int>(current_.size()), 0, std::max(length, 0));
    if (count > 0)
        std::memcpy(buffer, current_.data(), static_cast<std::size_t>(count));
    length = count;
}

void TNMUDP::SetBroadcast(bool on)
{
    broadcast_ = on;
    if (fd_ != net::kNoSocket)
        net::setBroadcast(fd_, on);
}

std::optional<std::pair<std::uint32_t, std::uint16_t>> TNMUDP::RemoteEndpoint()
{
    const auto port = static_cast<std::uint16_t>(RemotePort & 0xFFFF);
    const std::optional<std::uint32_t> address = remoteAddress(RemoteHost);
    if (!address)
        return std::nullopt;
    if (*address == 0)
        throw UDPSockError("Null Remote Address");
    return std::pair{*address, port};
}

int TNMUDP::SendTo(std::pair<std::uint32_t, std::uint16_t> to, std::string_view bytes)
{
    if (fd_ == net::kNoSocket)
        return net::kNotSocket;
    return net::sendDatagram(fd_, bytes.data(), bytes.size(), {to.first, to.second}).error;
}

void TNMUDP::SendBuffer(const char* buffer, int length)
{
    if (buffer == nullptr || length <= 0)
        throw Exception("Invalid buffer");
    if (length > kMaxDatagram)
        throw UDPSockError("Text too long to send: " + std::to_string(length) + " bytes, a datagram holds at most " +
                           std::to_string(kMaxDatagram));
    if (pendingLookup_)
        throw UDPSockError("Host lookup of the previous send still pending");

    // Taken now: what is typed or set up while a lookup runs belongs to the next send.
    const std::string payload(buffer, static_cast<std::size_t>(length));
    const std::string host = RemoteHost;
    const auto port = static_cast<std::uint16_t>(RemotePort & 0xFFFF);

    const std::optional<std::uint32_t> address = remoteAddress(host);
    if (!address)
        return;
    if (*address == 0)
        throw UDPSockError("Null Remote Address");
    const int error = fd_ < 0 ? net::kNotSocket : net::sendDatagram(fd_, payload.data(), payload.size(), {*address, port}).error;
    if (error != 0)
        throw UDPSockError(net::socketErrorMessage(error, "SendTo"));
}

std::optional<std::uint32_t> TNMUDP::remoteAddress(const std::string& host)
{
    if (host.empty())
        return 0u;
    if (const auto address = net::parseInetAddr(host))
        return *address;
    // A name with a zero byte in it would be looked up cut short: no such host.
    if (host.find('\0') != std::string::npos)
        throw UDPSockError("Host Lookup Canceled");

    const std::shared_ptr<bool> alive = alive_;
    net::HostLookupWait lookup(resolver_, lookupTimeLimit_);
    pendingLookup_ = &lookup;
    const net::HostLookupWait::Result result = lookup.wait(host);
    // The window may have gone while the loop ran; then nobody is left to tell.
    if (!*alive)
        return std::nullopt;
    pendingLookup_ = nullptr;
    if (result.outcome == net::HostLookupWait::Outcome::Interrupted || destroying_)
        return std::nullopt;
    if (result.outcome != net::HostLookupWait::Outcome::Found)
        throw UDPSockError("Host Lookup Canceled");
    return result.address;
}
