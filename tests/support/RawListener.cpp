/*
 * Holds loopback ports in the states a client may meet: listening, listening with a place in the
 * queue taken, or bound without listening. Setup failures end the test program through qFatal(),
 * since no test could go on without its port.
 */
#include "support/RawListener.h"

#include "support/LoopbackAddress.h"

#include <QTest>

namespace testsupport {
namespace {

// A socket bound to 127.0.0.1 or ::1 at the port (0: one of the system's choice), and that port.
RawSocket boundLoopbackSocket(int family, std::uint16_t& port)
{
    const RawSocket fd = rawOpen(SOCK_STREAM, true, family);
    LoopbackSockaddr sa = loopbackOf(family, port);
    if (fd == kNoRawSocket || ::bind(native(fd), sa.get(), sa.length) != 0 ||
        ::getsockname(native(fd), sa.get(), &sa.length) != 0)
        qFatal("cannot bind a loopback socket");
    // With port 0 the system picks the number during bind(), and getsockname() has written it into
    // sa; the caller's variable receives it here.
    port = sa.port();
    return fd;
}

}  // namespace

// Tries a bind and releases the port at once, so the answer holds only for that moment. It is also
// false when no socket of that family can be opened.
bool loopbackPortFree(int family, std::uint16_t port)
{
    const RawSocket fd = rawOpen(SOCK_STREAM, true, family);
    if (fd == kNoRawSocket)
        return false;
    const LoopbackSockaddr sa = loopbackOf(family, port);
    const bool bound = ::bind(native(fd), sa.get(), sa.length) == 0;
    rawClose(fd);
    return bound;
}

RawListener::RawListener(int backlog, int family, std::uint16_t port) : port_(port), family_(family)
{
    fd_ = boundLoopbackSocket(family, port_);
    if (::listen(native(fd_), backlog) != 0)
        qFatal("cannot listen on a loopback socket");
}

RawListener::~RawListener()
{
    if (filler_ != kNoRawSocket)
        rawClose(filler_);
    rawClose(fd_);
}

// The system completes this connection without accept(), so it occupies the queue. filler_ keeps
// it open until the destructor.
void RawListener::fillQueue()
{
    filler_ = rawOpen(SOCK_STREAM, false, family_);
    const LoopbackSockaddr sa = loopbackOf(family_, port_);
    if (::connect(native(filler_), sa.get(), sa.length) != 0)
        qFatal("cannot fill the listen queue");
}

// Runs the event loop while waiting, so a client on this thread can connect. The caller owns the
// returned socket, or gets kNoRawSocket on timeout.
RawSocket RawListener::accept(int timeoutMs)
{
    RawSocket fd = kNoRawSocket;
    (void)QTest::qWaitFor(
        [&] {
            // Winsock's invalid socket, all ones, reads as -1 too.
            fd = static_cast<RawSocket>(::accept(native(fd_), nullptr, nullptr));
            return fd != kNoRawSocket;
        },
        timeoutMs);
    if (fd != kNoRawSocket)
        rawSetNonBlocking(fd);
    return fd;
}

// Bound but never listening: connection attempts are refused while the port stays reserved.
RefusingPort::RefusingPort(int family, std::uint16_t port) : port_(port)
{
    fd_ = boundLoopbackSocket(family, port_);
}

RefusingPort::~RefusingPort() { rawClose(fd_); }

}  // namespace testsupport
