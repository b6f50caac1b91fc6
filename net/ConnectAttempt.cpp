#include "net/ConnectAttempt.h"

#include "base/CatchFailures.h"
#include "net/SocketError.h"
#include "net/SysSocket.h"

#include <utility>

namespace net {
namespace {

// A receive buffer of its own size rather than the system's growing one, so that what one data
// notification takes (one pane entry) stays bounded however fast the peer sends. 256 KiB (the
// system doubles it) is large enough that a fast stream is read in few notifications and small
// enough that a read is still in the processor's cache when the pane takes it: with 1 MiB or
// more a loopback stream was read at half the speed.
constexpr int kReceiveBuffer = 256 * 1024;

}  // namespace

ConnectAttempt::~ConnectAttempt()
{
    watch_.reset();
    if (fd_ != kNoSocket)
        closeSocket(fd_);
}

bool ConnectAttempt::begin(const IpEndpoint& remote, const std::optional<KeepAliveTimes>& keepAlive)
{
    const SysResult opened = openSocket(SocketKind::Stream, remote.address.family());
    if (!opened.ok()) {
        beginFailure_ = opened.error;
        return false;
    }
    fd_ = static_cast<SocketHandle>(opened.value);
    // Linger on with 0 s: a close resets the connection and drops what is not yet transmitted.
    int set = setLinger(fd_, true, 0);
    set = set != 0 ? set : setKeepAlive(fd_, true);
    set = set != 0 ? set : setReuseAddress(fd_, true);
    set = set != 0 ? set : setReceiveBuffer(fd_, kReceiveBuffer);
    if (set != 0) {
        beginFailure_ = set;
        return false;
    }
    if (keepAlive)
        keepAliveFailure_ = keepAlive_.apply(fd_, keepAlive);
    // Watched for writing only until the attempt completes: a refused attempt also reads as
    // readable.
    try {
        watch_ = std::make_unique<SocketWatch>(fd_, static_cast<SocketEvents&>(*this));
        watch_->setReadEnabled(false);
    } catch (const Exception&) {
        // The system would not watch one more socket.
        beginFailure_ = kNoBufferSpace;
        return false;
    }
    const int started = startConnect(fd_, remote);
    if (started != 0 && started != kInProgress && started != kWouldBlock) {
        beginFailure_ = started;
        return false;
    }
    // Also a connect that completed at once is reported from the event loop, like any other.
    watch_->setWriteEnabled(true);
    return true;
}

int ConnectAttempt::applyKeepAlive(const std::optional<KeepAliveTimes>& keepAlive)
{
    return fd_ == kNoSocket ? 0 : keepAlive_.apply(fd_, keepAlive);
}

int ConnectAttempt::outcome() const
{
    return pendingError(fd_);
}

SocketHandle ConnectAttempt::takeSocket(std::unique_ptr<SocketWatch>& watch, SocketEvents& events)
{
    if (watch_)
        watch_->setOwner(events);
    watch = std::move(watch_);
    return std::exchange(fd_, kNoSocket);
}

void ConnectAttempt::onWritable()
{
    // Nothing of this attempt is touched once its owner has heard of it: the owner may end it.
    Owner& owner = owner_;
    catchFailures([&owner, this] { owner.attemptEnded(*this); },
                  [&owner](const Exception& e) { owner.attemptFailure(e); });
}

void ConnectAttempt::onBackgroundFailure(const Exception& e) noexcept
{
    owner_.attemptFailure(e);
}

}  // namespace net
