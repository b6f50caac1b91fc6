#include "support/RawListener.h"

#include "support/LoopbackAddress.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

// A socket bound to 127.0.0.1 at a port of the system's choice, and that port.
int boundLoopbackSocket(std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in sa = loopbackAddress(0);
    socklen_t len = sizeof sa;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        qFatal("cannot bind a loopback socket");
    port = ntohs(sa.sin_port);
    return fd;
}

}  // namespace

RawListener::RawListener(int backlog)
{
    fd_ = boundLoopbackSocket(port_);
    if (::listen(fd_, backlog) != 0)
        qFatal("cannot listen on a loopback socket");
}

RawListener::~RawListener()
{
    if (filler_ >= 0)
        ::close(filler_);
    ::close(fd_);
}

void RawListener::fillQueue()
{
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in sa = loopbackAddress(port_);
    if (::connect(filler_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        qFatal("cannot fill the listen queue");
}

int RawListener::accept(int timeoutMs)
{
    int fd = -1;
    (void)QTest::qWaitFor([&] { return (fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0; },
                    timeoutMs);
    return fd;
}

RefusingPort::RefusingPort()
{
    fd_ = boundLoopbackSocket(port_);
}

RefusingPort::~RefusingPort() { ::close(fd_); }

}  // namespace testsupport
