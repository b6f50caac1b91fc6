/*
 * Binds loopback sockets to system-chosen ports: one kind listens and hands out connections, the
 * other only holds its port. A failed setup ends the test program through qFatal, so a constructed
 * object has its port. Accepted descriptors are the caller's to close.
 */
#include "support/RawListener.h"

#include "support/LoopbackAddress.h"

#include <QTest>


namespace testsupport {
namespace {

// A socket bound to 127.0.0.1 at a port of the system's choice, and that port.
RawSocket boundLoopbackSocket(std::uint16_t& port)
{
    const RawSocket fd = rawOpen(SOCK_STREAM, true);
    sockaddr_in sa = loopbackAddress(0);
    RawLength len = sizeof sa;
    // Port 0 asks for a free port; getsockname then overwrites sa with the one assigned.
    if (fd == kNoRawSocket || ::bind(native(fd), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::getsockname(native(fd), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        qFatal("cannot bind a loopback socket");
    port = ntohs(sa.sin_port);
    return fd;
}

}  // namespace

RawListener::RawListener(int backlog)
{
    fd_ = boundLoopbackSocket(port_);
    if (::listen(native(fd_), backlog) != 0)
        qFatal("cannot listen on a loopback socket");
}

RawListener::~RawListener()
{
    if (filler_ != kNoRawSocket)
        rawClose(filler_);
    rawClose(fd_);
}

void RawListener::fillQueue()
{
    // Blocking, so that connect returns only once the handshake is done.
    filler_ = rawOpen(SOCK_STREAM, false);
    const sockaddr_in sa = loopbackAddress(port_);
    if (::connect(native(filler_), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        qFatal("cannot fill the listen queue");
}

RawSocket RawListener::accept(int timeoutMs)
{
    RawSocket fd = kNoRawSocket;
    (void)QTest::qWaitFor(
        [&] {
            // Winsock's invalid socket, all ones, reads as -1 too.
            fd = static_cast<RawSocket>(::accept(native(fd_), nullptr, nullptr));
            // The listener is non-blocking: an empty queue gives -1 at once, and qWaitFor runs
            // events before the next try.
            return fd != kNoRawSocket;
        },
        timeoutMs);
    // On Linux an accepted socket does not inherit the listener's non-blocking mode.
    if (fd != kNoRawSocket)
        rawSetNonBlocking(fd);
    return fd;
}

RefusingPort::RefusingPort()
{
    fd_ = boundLoopbackSocket(port_);
}

RefusingPort::~RefusingPort() { rawClose(fd_); }

}  // namespace testsupport
