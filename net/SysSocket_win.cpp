// The socket calls over Winsock. Winsock reports the very error codes the program shows
// (10048, 10054, 10061, ...), so its codes are passed on as they are.
#include "net/SysSocket.h"

#include "net/SocketError.h"
#include "net/SockAddr.h"
#include "net/WinsockStart.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>

#include <climits>

// Not in every MinGW's headers: the vendor control that stops ICMP "port unreachable" from
// failing the next receive of a datagram socket.
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

// The keep-alive options of Windows 10 1709 and later (ws2ipdef.h), which MinGW's headers lack.
#ifndef TCP_KEEPALIVE
#define TCP_KEEPALIVE 3
#endif
#ifndef TCP_KEEPCNT
#define TCP_KEEPCNT 16
#endif
#ifndef TCP_KEEPINTVL
#define TCP_KEEPINTVL 17
#endif

namespace net {
namespace {

SOCKET native(SocketHandle socket) { return static_cast<SOCKET>(socket); }

int lastError() { return ::WSAGetLastError(); }

int setIntOption(SocketHandle socket, int level, int name, int value)
{
    return ::setsockopt(native(socket), level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0
               ? 0
               : lastError();
}

int getIntOption(SocketHandle socket, int level, int name, int& value)
{
    // Zeroed first: Winsock writes a single byte for a BOOL option such as SO_KEEPALIVE.
    value = 0;
    int length = sizeof value;
    return ::getsockopt(native(socket), level, name, reinterpret_cast<char*>(&value), &length) == 0 ? 0 : lastError();
}

// What Windows gives every connection unless its registry says otherwise: the first probe after
// 2 h of silence, then one a second, 10 of them (a count fixed since Vista).
constexpr KeepAliveTimes kWindowsOwnTimes{7200, 1, 10};

// Where the times cannot be set one by one (before Windows 10 1709, and under wine 8, which
// refuses the options with 10042), the older control sets idle and interval; the count of
// probes then stays the system's own, 10.
int putKeepAliveValues(SocketHandle socket, const KeepAliveTimes& times)
{
    tcp_keepalive values{};
    values.onoff = 1;
    values.keepalivetime = static_cast<ULONG>(times.idleSeconds) * 1000;
    values.keepaliveinterval = static_cast<ULONG>(times.intervalSeconds) * 1000;
    DWORD returned = 0;
    return ::WSAIoctl(native(socket), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr,
                      nullptr) == 0
               ? 0
               : lastError();
}

bool refusedOption(int code) { return code == WSAENOPROTOOPT || code == WSAEINVAL; }

int putKeepAliveTimes(SocketHandle socket, const KeepAliveTimes& times)
{
    int set = setIntOption(socket, IPPROTO_TCP, TCP_KEEPALIVE, times.idleSeconds);
    set = set != 0 ? set : setIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, times.intervalSeconds);
    set = set != 0 ? set : setIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, times.probes);
    return refusedOption(set) ? putKeepAliveValues(socket, times) : set;
}

int setNonBlocking(SOCKET s)
{
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0 ? 0 : lastError();
}

// Winsock takes lengths as int.
int clampedLength(std::size_t size)
{
    return size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

SysResult countOrError(int n)
{
    if (n == SOCKET_ERROR)
        return {-1, lastError()};
    return {n, 0};
}

}  // namespace

SysResult openSocket(SocketKind kind, AddressFamily family)
{
    if (const int error = startWinsock())
        return {-1, error};
    const bool stream = kind == SocketKind::Stream;
    const SOCKET s = ::WSASocketW(systemFamily(family), stream ? SOCK_STREAM : SOCK_DGRAM, stream ? IPPROTO_TCP : IPPROTO_UDP,
                                  nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET)
        return {-1, lastError()};
    if (const int error = setNonBlocking(s)) {
        ::closesocket(s);
        return {-1, error};
    }
    if (!stream) {
        // Without this, a datagram that a far port refused (ICMP port unreachable) makes the next
        // receive fail with 10054 instead of giving the next datagram.
        BOOL report = FALSE;
        DWORD returned = 0;
        ::WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    }
    return {static_cast<long long>(s), 0};
}

int closeSocket(SocketHandle socket)
{
    return ::closesocket(native(socket)) == 0 ? 0 : lastError();
}

int shutdownSending(SocketHandle socket)
{
    return ::shutdown(native(socket), SD_SEND) == 0 ? 0 : lastError();
}

// Windows binds a port whose last connection waits in TIME_WAIT without being asked, and with
// SO_REUSEADDR would even let a second program take a port that one is listening on: the
// program's "address reuse" is what Windows does already.
int setReuseAddress(SocketHandle, bool) { return 0; }
int setKeepAlive(SocketHandle socket, bool on) { return setIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0); }
int setReceiveBuffer(SocketHandle socket, int bytes) { return setIntOption(socket, SOL_SOCKET, SO_RCVBUF, bytes); }

int readKeepAlive(SocketHandle socket, KeepAliveSetting& setting)
{
    int on = 0;
    if (const int read = getIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, on))
        return read;
    setting.on = on != 0;
    int read = getIntOption(socket, IPPROTO_TCP, TCP_KEEPALIVE, setting.times.idleSeconds);
    read = read != 0 ? read : getIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, setting.times.intervalSeconds);
    read = read != 0 ? read : getIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, setting.times.probes);
    // A system that does not tell its times has its documented ones; a registry that changed
    // them is not seen, and a restore then puts back the documented ones.
    if (refusedOption(read)) {
        setting.times = kWindowsOwnTimes;
        return 0;
    }
    return read;
}

int setKeepAliveTimes(SocketHandle socket, const KeepAliveTimes& times)
{
    const int set = setKeepAlive(socket, true);
    return set != 0 ? set : putKeepAliveTimes(socket, times);
}

int restoreKeepAlive(SocketHandle socket, const KeepAliveSetting& setting)
{
    // The times first: the older control turns keep-alive on as it sets them.
    const int set = putKeepAliveTimes(socket, setting.times);
    return set != 0 ? set : setKeepAlive(socket, setting.on);
}

int setBroadcast(SocketHandle socket, bool on) { return setIntOption(socket, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0); }
// Windows makes IPv6 sockets for IPv6 alone unless told otherwise, so it is always said.
int setIpv6Only(SocketHandle socket, bool on) { return setIntOption(socket, IPPROTO_IPV6, IPV6_V6ONLY, on ? 1 : 0); }

int setLinger(SocketHandle socket, bool on, int seconds)
{
    linger l{};
    l.l_onoff = static_cast<u_short>(on ? 1 : 0);
    l.l_linger = static_cast<u_short>(seconds);
    return ::setsockopt(native(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l) == 0
               ? 0
               : lastError();
}

int bindTo(SocketHandle socket, const IpEndpoint& local)
{
    const SystemAddress sa = toSockaddr(local);
    return ::bind(native(socket), sa.get(), sa.length) == 0 ? 0 : lastError();
}

int listenOn(SocketHandle socket, int backlog)
{
    // Winsock may cut a plain number to a queue of its own choosing; a negative one asks for that
    // many (SOMAXCONN_HINT, which MinGW's headers lack), kept within 200 to 65535.
    return ::listen(native(socket), -backlog) == 0 ? 0 : lastError();
}

AcceptResult acceptOne(SocketHandle listening)
{
    SystemAddress sa;
    const SOCKET s = ::accept(native(listening), sa.get(), &sa.length);
    if (s == INVALID_SOCKET)
        return {kNoSocket, lastError(), {}};
    // An accepted socket takes over the listening one's settings, non-blocking among them; said
    // again so that nothing rests on that.
    if (const int error = setNonBlocking(s)) {
        ::closesocket(s);
        return {kNoSocket, error, {}};
    }
    return {static_cast<SocketHandle>(s), 0, fromSockaddr(sa.get())};
}

int startConnect(SocketHandle socket, const IpEndpoint& remote)
{
    const SystemAddress sa = toSockaddr(remote);
    if (::connect(native(socket), sa.get(), sa.length) == 0)
        return 0;
    const int error = lastError();
    // A non-blocking connect under way reads "would block" on Windows, "in progress" elsewhere.
    return error == WSAEWOULDBLOCK ? kInProgress : error;
}

int pendingError(SocketHandle socket)
{
    int value = 0;
    int len = sizeof value;
    if (::getsockopt(native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&value), &len) != 0)
        return lastError();
    return value;
}

SysResult receiveSome(SocketHandle socket, void* buffer, std::size_t size)
{
    return countOrError(::recv(native(socket), static_cast<char*>(buffer), clampedLength(size), 0));
}

SysResult sendSome(SocketHandle socket, const void* data, std::size_t size)
{
    return countOrError(::send(native(socket), static_cast<const char*>(data), clampedLength(size), 0));
}

SysResult readableCount(SocketHandle socket)
{
    u_long count = 0;
    if (::ioctlsocket(native(socket), FIONREAD, &count) != 0)
        return {-1, lastError()};
    return {static_cast<long long>(count), 0};
}

SysResult unacknowledgedCount(SocketHandle)
{
    // Winsock tells what is in flight (SIO_TCP_INFO) but not what still waits in its own buffer
    // unsent, so it gives no count that says the peer has every byte.
    return {-1, kOperationNotSupported};
}

SysResult peerHasClosed(SocketHandle socket)
{
    WSAPOLLFD watched{};
    watched.fd = native(socket);
    watched.events = POLLRDNORM;
    if (::WSAPoll(&watched, 1, 0) == SOCKET_ERROR)
        return {-1, lastError()};
    if ((watched.revents & (POLLHUP | POLLERR)) != 0)
        return {1, 0};
    // Where the end is not told apart from data, a socket with nothing left to read shows it:
    // a look at the next byte finds the end (0) or the reset.
    const SysResult readable = readableCount(socket);
    if (!readable.ok() || readable.value > 0 || (watched.revents & POLLRDNORM) == 0)
        return {0, 0};
    char next = 0;
    const int n = ::recv(native(socket), &next, 1, MSG_PEEK);
    if (n == 0)
        return {1, 0};
    if (n == SOCKET_ERROR && isBrokenConnection(lastError()))
        return {1, 0};
    return {0, 0};
}

int peerEnding(SocketHandle socket)
{
    // A connection the system ended itself (keep-alive probes unanswered) keeps that as its
    // pending error, where a read would find only an end (wine 8 reads 0, as for a FIN).
    if (const int ended = pendingError(socket); ended != 0)
        return ended;
    // Winsock keeps no pending error for a reset: the next read reports it.
    char next = 0;
    if (::recv(native(socket), &next, 1, MSG_PEEK) == SOCKET_ERROR && lastError() != WSAEWOULDBLOCK)
        return lastError();
    return 0;
}

int receiveDatagrams(SocketHandle socket, DatagramSlot* slots, int count, int& error)
{
    // Winsock has no call that takes several datagrams at once.
    int n = 0;
    error = 0;
    for (; n < count; ++n) {
        DatagramSlot& slot = slots[n];
        SystemAddress sa;
        const int got = ::recvfrom(native(socket), slot.buffer, clampedLength(slot.capacity), 0, sa.get(), &sa.length);
        if (got == SOCKET_ERROR) {
            const int e = lastError();
            // A datagram larger than the slot is cut to it; it still counts as one.
            if (e == WSAEMSGSIZE) {
                slot.size = slot.capacity;
            } else {
                if (n == 0)
                    error = e;
                break;
            }
        } else {
            slot.size = static_cast<std::size_t>(got);
        }
        slot.from = fromSockaddr(sa.get());
        slot.systemDropsKnown = false;
    }
    return n == 0 && error != 0 ? -1 : n;
}

// Winsock does not count the datagrams it drops; only the program's own queue does then.
int setDropCounting(SocketHandle, bool) { return 0; }

SysResult sendDatagram(SocketHandle socket, const void* data, std::size_t size, const IpEndpoint& to)
{
    const SystemAddress sa = toSockaddr(to);
    return countOrError(
        ::sendto(native(socket), static_cast<const char*>(data), clampedLength(size), 0, sa.get(), sa.length));
}

SysResult localPort(SocketHandle socket)
{
    SystemAddress sa;
    if (::getsockname(native(socket), sa.get(), &sa.length) != 0)
        return {-1, lastError()};
    return {fromSockaddr(sa.get()).port, 0};
}

// Windows sets no limit on sockets short of memory.
void raiseOpenFileLimit() {}

}  // namespace net
