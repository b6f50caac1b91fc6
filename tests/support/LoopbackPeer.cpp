#include "support/LoopbackPeer.h"

#include "support/LoopbackAddress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QtGlobal>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

void spinOnce()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(500);
}

}  // namespace

LoopbackPeer::LoopbackPeer(int acceptedFd) : fd_(acceptedFd)
{
    if (fd_ >= 0)
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

LoopbackPeer::~LoopbackPeer()
{
    closeNow();
}

bool LoopbackPeer::connectTo(std::uint16_t port, int timeoutMs)
{
    closeNow();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    const sockaddr_in sa = loopbackAddress(port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
            return err == 0;
        }
        spinOnce();
    }
    return false;
}

std::uint16_t LoopbackPeer::localPort() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

bool LoopbackPeer::send(const std::string& bytes)
{
    std::size_t sent = 0;
    QDeadlineTimer deadline(5000);
    while (sent < bytes.size() && !deadline.hasExpired()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN)
            return false;
        else
            spinOnce();
    }
    return sent == bytes.size();
}

int LoopbackPeer::pump(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    char buffer[65536];
    while (!done() && !deadline.hasExpired()) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0)
            buffered_.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            return 0;
        else if (errno != EAGAIN)
            return errno;
        else
            spinOnce();
    }
    return -1;
}

std::string LoopbackPeer::take(std::size_t count)
{
    std::string out = buffered_.substr(0, std::min(count, buffered_.size()));
    buffered_.erase(0, out.size());
    return out;
}

std::string LoopbackPeer::receive(std::size_t count, int timeoutMs)
{
    pump([&] { return buffered_.size() >= count; }, timeoutMs);
    return take(count);
}

std::string LoopbackPeer::receiveUntil(const std::string& suffix, int timeoutMs)
{
    pump([&] { return buffered_.find(suffix) != std::string::npos; }, timeoutMs);
    const std::size_t at = buffered_.find(suffix);
    return take(at == std::string::npos ? buffered_.size() : at + suffix.size());
}

std::string LoopbackPeer::receiveFor(int ms)
{
    pump([] { return false; }, ms);
    return take(buffered_.size());
}

LoopbackPeer::Ending LoopbackPeer::waitForEnding(int timeoutMs)
{
    const int end = pump([] { return false; }, timeoutMs);
    if (end != 0)
        return end == ECONNRESET ? Ending::Reset : Ending::None;
    // recv() gave 0: a FIN came. A reset right behind it (a shutdown, then a close with linger 0)
    // still leaves recv() at 0 on Linux, so the state tells: the reset ends the connection, a FIN
    // alone leaves it open for this side's sending. On loopback both segments are handed over
    // before the far end's close returns, and the far end in these tests runs on this thread, so
    // by the time the FIN is read here the reset has come too.
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return Ending::None;
    if (info.tcpi_state == TCP_CLOSE)
        return Ending::Reset;
    return info.tcpi_state == TCP_CLOSE_WAIT ? Ending::Orderly : Ending::None;
}

void LoopbackPeer::closeNow()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffered_.clear();
}

void LoopbackPeer::reset()
{
    if (fd_ < 0)
        return;
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    closeNow();
}

char* toString(LoopbackPeer::Ending ending)
{
    switch (ending) {
    case LoopbackPeer::Ending::None: return qstrdup("no end");
    case LoopbackPeer::Ending::Orderly: return qstrdup("orderly end");
    case LoopbackPeer::Ending::Reset: return qstrdup("reset");
    }
    return qstrdup("?");
}

}  // namespace testsupport
