#pragma once
// The few socket calls of the tests' own peers, over BSD sockets on Linux and Winsock on Windows.
// The peers stay foreign to the program's socket layer (a fault there cannot hide behind the same
// fault here), and this header is the one place where the two systems differ for them.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// A descriptor, or a Winsock SOCKET (whose invalid value, all ones, reads as -1).
using RawSocket = std::intptr_t;
inline constexpr RawSocket kNoRawSocket = -1;

#ifdef _WIN32
using RawLength = int;
inline constexpr int kRawWouldBlock = WSAEWOULDBLOCK;
inline constexpr int kRawConnecting = WSAEWOULDBLOCK;
inline constexpr int kRawReset = WSAECONNRESET;
inline constexpr int kRawShutSending = SD_SEND;
inline SOCKET native(RawSocket s) { return static_cast<SOCKET>(s); }
inline int rawLastError() { return ::WSAGetLastError(); }
inline RawSocket rawOpen(int type, bool nonBlocking, int family = AF_INET)
{
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        return kNoRawSocket;
    const SOCKET s = ::socket(family, type, 0);
    if (s == INVALID_SOCKET)
        return kNoRawSocket;
    u_long on = nonBlocking ? 1 : 0;
    ::ioctlsocket(s, FIONBIO, &on);
    return static_cast<RawSocket>(s);
}
inline void rawSetNonBlocking(RawSocket s)
{
    u_long on = 1;
    ::ioctlsocket(native(s), FIONBIO, &on);
}
inline void rawClose(RawSocket s) { ::closesocket(native(s)); }
inline long rawSend(RawSocket s, const void* data, std::size_t size)
{
    return ::send(native(s), static_cast<const char*>(data), static_cast<int>(size), 0);
}
inline long rawRecv(RawSocket s, void* buffer, std::size_t size)
{
    return ::recv(native(s), static_cast<char*>(buffer), static_cast<int>(size), 0);
}
// What has arrived and not been read, left where it is: the peer's window stays as it was.
inline long rawPeek(RawSocket s, void* buffer, std::size_t size)
{
    return ::recv(native(s), static_cast<char*>(buffer), static_cast<int>(size), MSG_PEEK);
}
inline int rawPoll(RawSocket s, short events, int timeoutMs, short& revents)
{
    WSAPOLLFD p{};
    p.fd = native(s);
    p.events = events;
    const int n = ::WSAPoll(&p, 1, timeoutMs);
    revents = p.revents;
    return n;
}
inline constexpr short kRawIn = POLLRDNORM;
inline constexpr short kRawOut = POLLWRNORM;
inline long rawUnread(RawSocket s)
{
    u_long count = 0;
    return ::ioctlsocket(native(s), FIONREAD, &count) == 0 ? static_cast<long>(count) : -1;
}
#else
using RawLength = socklen_t;
inline constexpr int kRawWouldBlock = EAGAIN;
inline constexpr int kRawConnecting = EINPROGRESS;
inline constexpr int kRawReset = ECONNRESET;
inline constexpr int kRawShutSending = SHUT_WR;
inline int native(RawSocket s) { return static_cast<int>(s); }
inline int rawLastError() { return errno; }
inline RawSocket rawOpen(int type, bool nonBlocking, int family = AF_INET)
{
    const int fd = ::socket(family, type | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    return fd < 0 ? kNoRawSocket : fd;
}
inline void rawSetNonBlocking(RawSocket s) { ::fcntl(native(s), F_SETFL, ::fcntl(native(s), F_GETFL) | O_NONBLOCK); }
inline void rawClose(RawSocket s) { ::close(native(s)); }
inline long rawSend(RawSocket s, const void* data, std::size_t size)
{
    return ::send(native(s), data, size, MSG_NOSIGNAL);
}
inline long rawRecv(RawSocket s, void* buffer, std::size_t size) { return ::recv(native(s), buffer, size, 0); }
inline long rawPeek(RawSocket s, void* buffer, std::size_t size) { return ::recv(native(s), buffer, size, MSG_PEEK); }
inline int rawPoll(RawSocket s, short events, int timeoutMs, short& revents)
{
    pollfd p{native(s), events, 0};
    const int n = ::poll(&p, 1, timeoutMs);
    revents = p.revents;
    return n;
}
inline constexpr short kRawIn = POLLIN;
inline constexpr short kRawOut = POLLOUT;
inline long rawUnread(RawSocket s)
{
    int count = 0;
    return ::ioctl(native(s), FIONREAD, &count) == 0 ? count : -1;
}
#endif

// What a socket's close will do, as the system reports the socket's linger option: "on, N s" or
// "off". Linger on with 0 s resets the connection at the close.
inline std::string rawLinger(RawSocket s)
{
    linger value{};
    RawLength length = sizeof value;
    if (::getsockopt(native(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&value), &length) != 0)
        return "unknown";
    return value.l_onoff != 0 ? "on, " + std::to_string(value.l_linger) + " s" : "off";
}

}  // namespace testsupport
