#include "net/TNMUDP.h"

#include "base/Exceptions.h"
#include "base/ErrorSink.h"
#include "net/DatagramReader.h"
#include "net/HostText.h"
#include "net/InetAddrText.h"
#include "net/Resolve.h"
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

// A port the system chose for IPv4 that another program holds for IPv6 is given up, and both
// sockets are set up anew, up to this many times.
constexpr int kPortChoices = 16;

// The box's fixed line as it always was, and why on the next.
UDPSockError lookupCanceled(const std::string& reason)
{
    return UDPSockError("Host Lookup Canceled\r\n" + reason);
}

std::string lookupFailure(const net::HostLookupWait::Result& result, std::chrono::milliseconds limit)
{
    switch (result.outcome) {
    case net::HostLookupWait::Outcome::NotFound:
        return net::socketErrorReason(result.error != 0 ? result.error : net::kHostNotFound);
    case net::HostLookupWait::Outcome::NotStarted:
        return "too many earlier lookups still wait for the resolver";
    case net::HostLookupWait::Outcome::TimedOut:
        return "no answer from the resolver within " +
               (limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s"
                                          : std::to_string(limit.count()) + " ms");
    case net::HostLookupWait::Outcome::Canceled:
        return "Setup UDP was pressed during the lookup";
    case net::HostLookupWait::Outcome::Found:
    case net::HostLookupWait::Outcome::Interrupted:
        break;
    }
    return {};
}

}  // namespace

TNMUDP::TNMUDP(QObject* parent) : QObject(parent), resolver_(net::lookupHost) {}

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
    counts_ = {};

    if (wakeup_ < 0) {
        int error = 0;
        wakeup_ = net::openWakeup(error);
        if (wakeup_ < 0)
            throw UDPSockError("Unknown Error No. " + std::to_string(error));
        wakeupWatch_ = std::make_unique<net::SocketWatch>(wakeup_, static_cast<net::SocketEvents&>(*this));
    }
    const auto asked = static_cast<std::uint16_t>(port & 0xFFFF);
    for (int choice = 1;; ++choice) {
        const net::SysResult opened = net::openSocket(net::SocketKind::Datagram, net::AddressFamily::Ipv4);
        if (!opened.ok())
            throw UDPSockError("Unknown Error No. " + std::to_string(opened.error));
        fd_ = static_cast<net::SocketHandle>(opened.value);
        net::setReceiveBuffer(fd_, kReceiveQueueBytes);
        net::setDropCounting(fd_, true);
        if (broadcast_)
            net::setBroadcast(fd_, true);
        // Without address reuse: a port another program holds must stay refused.
        bindError_ = net::bindTo(fd_, {net::IpAddress{}, asked});
        openIpv6(asked);
        if (asked != 0 || bindError_ != net::kAddressInUse || choice == kPortChoices)
            break;
        closeSocket();
    }
    localPort_ = port;
    std::vector<net::SocketHandle> sockets{fd_};
    if (fd6_ != net::kNoSocket)
        sockets.push_back(fd6_);
    reader_ = std::make_unique<net::DatagramReader>(std::move(sockets), queue_, wakeup_);
}

void TNMUDP::openIpv6(std::uint16_t asked)
{
    // Where the system has no IPv6 (10047), the page works as it did; a send to an IPv6 address
    // is then refused with the reason.
    auto without = [this](int reason) {
        if (fd6_ != net::kNoSocket)
            net::closeSocket(fd6_);
        fd6_ = net::kNoSocket;
        ipv6Failure_ = reason;
    };
    const net::SysResult opened = net::openSocket(net::SocketKind::Datagram, net::AddressFamily::Ipv6);
    if (!opened.ok())
        return without(opened.error);
    fd6_ = static_cast<net::SocketHandle>(opened.value);
    // For IPv6 alone, so that it can share the port with the IPv4 socket.
    if (const int error = net::setIpv6Only(fd6_, true))
        return without(error);
    net::setReceiveBuffer(fd6_, kReceiveQueueBytes);
    net::setDropCounting(fd6_, true);
    // A port the IPv4 socket could not have stays unbound for IPv6 too, as the page tells.
    if (bindError_ != 0)
        return;
    const net::SysResult bound = net::localPort(fd_);
    const auto port = bound.ok() ? static_cast<std::uint16_t>(bound.value) : asked;
    const int error = net::bindTo(fd6_, {net::IpAddress::ipv6({}), port});
    if (error == net::kAddressFamilyNotSupported || error == net::kAddressNotAvailable)
        return without(error);
    bindError_ = error;
}

void TNMUDP::closeSocket()
{
    // The reader stops before its socket goes; what it had queued goes with the socket.
    reader_.reset();
    queue_.clear();
    delivering_ = {};
    nextEntry_ = 0;
    ++socketGeneration_;
    for (net::SocketHandle* fd : {&fd_, &fd6_}) {
        if (*fd >= 0) {
            net::closeSocket(*fd);
            *fd = net::kNoSocket;
        }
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
            fromIp_.assign(net::shownAddress(e.from.address).view());
            ++counts_.datagramsReceived;
            counts_.bytesReceived += current_.size();
            counted();
            if (OnDataReceived)
                OnDataReceived(*this, static_cast<int>(current_.size()), fromIp_, e.from.port);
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

std::optional<net::IpEndpoint> TNMUDP::RemoteEndpoint()
{
    const auto port = static_cast<std::uint16_t>(RemotePort & 0xFFFF);
    const std::optional<net::IpAddress> address = remoteAddress(RemoteHost);
    if (!address)
        return std::nullopt;
    if (address->isUnspecified())
        throw UDPSockError("Null Remote Address");
    return net::IpEndpoint{*address, port};
}

net::SocketHandle TNMUDP::socketFor(const net::IpAddress& to) const
{
    return to.isIpv4() ? fd_ : fd6_;
}

int TNMUDP::SendTo(const net::IpEndpoint& to, std::string_view bytes)
{
    const net::SocketHandle fd = socketFor(to.address);
    if (fd == net::kNoSocket)
        return fd_ == net::kNoSocket ? net::kNotSocket : ipv6Failure_;
    const int error = net::sendDatagram(fd, bytes.data(), bytes.size(), to).error;
    if (error == 0) {
        ++counts_.datagramsSent;
        counts_.bytesSent += bytes.size();
        counted();
    }
    return error;
}

void TNMUDP::counted()
{
    if (OnCounted && !destroying_)
        OnCounted(*this);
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

    const std::optional<net::IpAddress> address = remoteAddress(host);
    if (!address)
        return;
    if (address->isUnspecified())
        throw UDPSockError("Null Remote Address");
    const int error = SendTo({*address, port}, payload);
    if (error != 0)
        throw UDPSockError(net::socketErrorMessage(error, "SendTo"));
}

std::optional<net::IpAddress> TNMUDP::remoteAddress(const std::string& host)
{
    if (host.empty())
        return net::IpAddress{};
    if (const auto address = net::parseInetAddr(host))
        return net::IpAddress::ipv4(*address);
    // An IPv6 address, like an IPv4 one, ends at the first white space.
    if (const auto address = net::parseIpv6(std::string_view(host).substr(0, host.find_first_of(" \t\n\v\f\r"))))
        return *address;
    // What can be no name is refused without a lookup, and a zone by name is the system's.
    const net::HostText read = net::readHostText(host, "Remote Port");
    switch (read.kind) {
    case net::HostText::Kind::Address:
        return read.address;
    case net::HostText::Kind::ZonedByName:
        if (const std::uint32_t zone = net::interfaceIndex(read.text))
            return net::IpAddress::ipv6(read.address.ipv6(), zone);
        throw lookupCanceled("no interface named " + net::quotedText(read.text));
    case net::HostText::Kind::Refused:
        throw lookupCanceled(read.text);
    case net::HostText::Kind::Name:
        break;
    }

    const std::shared_ptr<bool> alive = alive_;
    net::HostLookupWait lookup(resolver_, lookupTimeLimit_);
    pendingLookup_ = &lookup;
    const net::HostLookupWait::Result result = lookup.wait(read.text);
    // The window may have gone while the loop ran; then nobody is left to tell.
    if (!*alive)
        return std::nullopt;
    pendingLookup_ = nullptr;
    if (result.outcome == net::HostLookupWait::Outcome::Interrupted || destroying_)
        return std::nullopt;
    if (result.outcome != net::HostLookupWait::Outcome::Found)
        throw lookupCanceled(lookupFailure(result, lookupTimeLimit_));
    // The first address of a family there is a socket for; with none, the first, whose send then
    // tells why it cannot go.
    for (const net::IpAddress& address : result.addresses) {
        if (socketFor(address) != net::kNoSocket)
            return address;
    }
    return result.addresses.front();
}
