// The wake-up signal on Windows: a datagram socket on the loopback address that sends to itself,
// so that the event loop's socket watch and WSAPoll() can both wait for it like for any socket.
// Windows has no eventfd, and WSAPoll() waits for sockets only.
#include "net/Wakeup.h"

#include "net/WinsockStart.h"

#include <winsock2.h>

#include <algorithm>

namespace net {
namespace {

SOCKET native(SocketHandle socket) { return static_cast<SOCKET>(socket); }

}  // namespace

SocketHandle openWakeup(int& error)
{
    error = startWinsock();
    if (error != 0)
        return kNoSocket;
    const SOCKET s = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        error = ::WSAGetLastError();
        return kNoSocket;
    }
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof self;
    u_long nonBlocking = 1;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        ::connect(s, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
        ::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        error = ::WSAGetLastError();
        ::closesocket(s);
        return kNoSocket;
    }
    return static_cast<SocketHandle>(s);
}

void raiseWakeup(SocketHandle wakeup)
{
    // A full queue already holds a raised signal.
    const char one = 1;
    ::send(native(wakeup), &one, 1, 0);
}

void takeWakeup(SocketHandle wakeup)
{
    char drained[64];
    while (::recv(native(wakeup), drained, sizeof drained, 0) > 0) {
    }
}

void closeWakeup(SocketHandle wakeup)
{
    ::closesocket(native(wakeup));
}

WaitOutcome waitReadableUnlessStopped(std::span<const SocketHandle> sockets, SocketHandle stopSignal, int timeoutMs)
{
    // The stop signal first, then the sockets (a reader has one for each family).
    constexpr std::size_t kMost = 4;
    WSAPOLLFD watched[kMost + 1] = {};
    watched[0].fd = native(stopSignal);
    watched[0].events = POLLRDNORM;
    const std::size_t count = std::min(sockets.size(), kMost);
    for (std::size_t i = 0; i < count; ++i) {
        watched[i + 1].fd = native(sockets[i]);
        watched[i + 1].events = POLLRDNORM;
    }
    const int n = ::WSAPoll(watched, static_cast<ULONG>(count + 1), timeoutMs);
    if (n == 0)
        return WaitOutcome::TimedOut;
    // A poll that cannot be waited on (nothing else is possible here) ends the wait for good.
    if (n == SOCKET_ERROR || (watched[0].revents & (POLLRDNORM | POLLERR | POLLHUP | POLLNVAL)) != 0)
        return WaitOutcome::Stopped;
    return WaitOutcome::Readable;
}

}  // namespace net
