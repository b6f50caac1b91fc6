#include "net/TNMUDP.h"

#include "app/Exceptions.h"
#include "app/Guarded.h"
#include "net/InetAddrText.h"
#include "net/SocketError.h"
#include "net/SysSocket.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstring>

namespace {

// A burst that arrives while the window is busy (a repaint, a box being opened) waits in the
// socket's receive queue; the system's default (about 200 KiB, a few hundred small datagrams)
// overflows within milliseconds of a flood. The system may grant less than this.
constexpr int kReceiveQueueBytes = 4 * 1024 * 1024;

// One wake-up takes what is waiting, but hands the event loop back after this many datagrams
// or this much time, so that a flood cannot freeze the window; the notifier fires again. The
// clock is read once per batch, so a wake-up always takes a batch when that many wait.
constexpr int kDatagramsPerWakeup = 1024;
constexpr int kDatagramsPerClockCheck = 64;
constexpr auto kTimePerWakeup = std::chrono::milliseconds(10);

}  // namespace

TNMUDP::TNMUDP(QObject* parent)
    : QObject(parent), received_(static_cast<std::size_t>(kMaxDatagram) + 1), resolver_(net::lookupHostIpv4)
{
}

TNMUDP::~TNMUDP()
{
    MarkDestroying();
    *alive_ = false;
    closeSocket();
}

void TNMUDP::MarkDestroying()
{
    destroying_ = true;
    if (pendingLookup_)
        pendingLookup_->cancel();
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

    const net::SysResult opened = net::openSocket(net::SocketKind::Datagram);
    if (!opened.ok())
        throw UDPSockError("Unknown Error No. " + std::to_string(opened.error));
    fd_ = static_cast<int>(opened.value);
    net::setReceiveBuffer(fd_, kReceiveQueueBytes);
    // Without address reuse: a port another program holds must stay refused.
    bindError_ = net::bindTo(fd_, {0, static_cast<std::uint16_t>(port & 0xFFFF)});
    localPort_ = port;

    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { app::runGuarded([this] { onReadable(); }); });
}

void TNMUDP::closeSocket()
{
    if (notifier_) {
        notifier_->setEnabled(false);
        // The notifier may be the one whose signal is being handled right now; as our child
        // it goes with us at the latest.
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (fd_ >= 0) {
        net::closeSocket(fd_);
        fd_ = -1;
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
    const int fd = fd_;
    const auto deadline = std::chrono::steady_clock::now() + kTimePerWakeup;
    for (int n = 0; n < kDatagramsPerWakeup && !destroying_ && fd_ == fd; ++n) {
        // The buffer is one byte larger than any datagram, so none is ever cut short.
        const net::DatagramResult got = net::receiveDatagram(fd, received_.data(), received_.size());
        if (got.error == net::kWouldBlock)
            return;
        // A failed read carries no datagram (and no sender): nothing to show.
        if (got.error != 0)
            continue;
        receivedCount_ = static_cast<int>(got.count);
        char address[16];
        net::formatIpv4(got.from.address, address);
        fromIp_.assign(address);
        if (OnDataReceived)
            OnDataReceived(*this, receivedCount_, fromIp_, got.from.port);
        if ((n + 1) % kDatagramsPerClockCheck == 0 && std::chrono::steady_clock::now() >= deadline)
            return;
    }
}

void TNMUDP::ReadBuffer(char* buffer, int& length) const
{
    const int count = std::clamp(receivedCount_, 0, std::max(length, 0));
    if (count > 0)
        std::memcpy(buffer, received_.data(), static_cast<std::size_t>(count));
    length = count;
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
