/*
 * Makes the Linux socket calls for the program and turns their errno values into its error codes.
 * New and accepted sockets are non-blocking, so an operation that cannot finish at once returns a
 * code such as kWouldBlock or kInProgress instead of waiting. Transfers interrupted by a signal
 * are repeated here, so callers need no loop of their own for that. The functions keep no state of
 * their own; what lasts between calls is held by the system with the socket.
 */
#include "net/SysSocket.h"

#include "net/SocketErrno.h"
#include "net/SocketError.h"
#include "net/SockAddr.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {
namespace {

// To be called straight after the failing call, before another library call can overwrite errno.
int lastError() { return socketErrorFromErrno(errno); }

int setIntOption(SocketHandle socket, int level, int name, int value)
{
    const int fd = static_cast<int>(socket);
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0 ? 0 : lastError();
}

int getIntOption(SocketHandle socket, int level, int name, int& value)
{
    socklen_t length = sizeof value;
    return ::getsockopt(static_cast<int>(socket), level, name, &value, &length) == 0 ? 0 : lastError();
}

// The first failure is returned and the options after it are not tried, but those already set stay
// set. With {5, 1, 3} a dead peer is noticed after about 5 + 3 * 1 = 8 seconds of silence.
int putKeepAliveTimes(SocketHandle socket, const KeepAliveTimes& times)
{
    int set = setIntOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, times.idleSeconds);
    set = set != 0 ? set : setIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, times.intervalSeconds);
    return set != 0 ? set : setIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, times.probes);
}

// Zero is a success, not an error: for a stream receive into a non-empty buffer it means the peer
// has ended its sending, and the caller has to look for it in value.
SysResult countOrError(ssize_t n)
{
    if (n < 0)
        return {-1, lastError()};
    return {n, 0};
}

}  // namespace

SysResult openSocket(SocketKind kind, AddressFamily family)
{
    // Both flags are given at creation, so there is no moment in which another thread could start
    // a program that inherits the descriptor.
    const int type = (kind == SocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
    const int fd = ::socket(systemFamily(family), type, 0);
    if (fd < 0)
        return {-1, lastError()};
    return {fd, 0};
}

int closeSocket(SocketHandle socket)
{
    const int fd = static_cast<int>(socket);
    // Linux releases the descriptor even when close() reports EINTR, so it is never retried.
    return ::close(fd) == 0 || errno == EINTR ? 0 : lastError();
}

// Only the sending direction ends. Data already queued still goes out before the peer sees the
// end, and receiving continues.
int shutdownSending(SocketHandle socket)
{
    const int fd = static_cast<int>(socket);
    return ::shutdown(fd, SHUT_WR) == 0 ? 0 : lastError();
}

int setReuseAddress(SocketHandle socket, bool on) { return setIntOption(socket, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0); }
int setKeepAlive(SocketHandle socket, bool on) { return setIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, on ? 1 : 0); }
// Linux doubles the size asked for and quietly limits it to the system's maximum, so 0 does not
// prove that the full size was granted.
int setReceiveBuffer(SocketHandle socket, int bytes) { return setIntOption(socket, SOL_SOCKET, SO_RCVBUF, bytes); }

int readKeepAlive(SocketHandle socket, KeepAliveSetting& setting)
{
    // A socket nobody has changed reports the system's own times (net.ipv4.tcp_keepalive_*).
    int on = 0;
    // Reading stops at the first failure and leaves the later fields as the caller had them, so a
    // setting is fit for restoreKeepAlive only when this returned 0.
    int read = getIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, on);
    read = read != 0 ? read : getIntOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, setting.times.idleSeconds);
    read = read != 0 ? read : getIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, setting.times.intervalSeconds);
    read = read != 0 ? read : getIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, setting.times.probes);
    setting.on = on != 0;
    return read;
}

int setKeepAliveTimes(SocketHandle socket, const KeepAliveTimes& times)
{
    // The times go in before the switch, so probing does not start with the system's times, and a
    // refused time leaves keep-alive on or off as it was.
    const int set = putKeepAliveTimes(socket, times);
    return set != 0 ? set : setKeepAlive(socket, true);
}

int restoreKeepAlive(SocketHandle socket, const KeepAliveSetting& setting)
{
    // Linux has no way back to "the system's times" but their values: a socket once given its own
    // keeps them, so the values it had at first are put back.
    const int set = putKeepAliveTimes(socket, setting.times);
    return set != 0 ? set : setKeepAlive(socket, setting.on);
}

int setBroadcast(SocketHandle socket, bool on) { return setIntOption(socket, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0); }
// Has to be set before bindTo: Linux refuses the change on a bound socket.
int setIpv6Only(SocketHandle socket, bool on) { return setIntOption(socket, IPPROTO_IPV6, IPV6_V6ONLY, on ? 1 : 0); }

int setLinger(SocketHandle socket, bool on, int seconds)
{
    const int fd = static_cast<int>(socket);
    // On with 0 seconds makes close discard unsent data and reset the connection; off lets close
    // return at once while the system sends the rest.
    linger l{};
    l.l_onoff = on ? 1 : 0;
    l.l_linger = seconds;
    return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0 ? 0 : lastError();
}

// With port 0 the system picks a free port, which localPort then tells.
int bindTo(SocketHandle socket, const IpEndpoint& local)
{
    const int fd = static_cast<int>(socket);
    const SystemAddress sa = toSockaddr(local);
    return ::bind(fd, sa.get(), sa.length) == 0 ? 0 : lastError();
}

int listenOn(SocketHandle socket, int backlog)
{
    const int fd = static_cast<int>(socket);
    return ::listen(fd, backlog) == 0 ? 0 : lastError();
}

AcceptResult acceptOne(SocketHandle listening)
{
    const int listeningFd = static_cast<int>(listening);
    SystemAddress sa;
    // The length goes in as the room available and comes back as the size written. The flags are
    // needed because an accepted socket does not inherit non-blocking mode from the listening one
    // on Linux.
    const int fd = ::accept4(listeningFd, sa.get(), &sa.length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return {-1, lastError(), {}};
    return {fd, 0, fromSockaddr(sa.get())};
}

// When this returns kInProgress, the attempt is over once the socket becomes writable, and
// pendingError then gives its outcome.
int startConnect(SocketHandle socket, const IpEndpoint& remote)
{
    const int fd = static_cast<int>(socket);
    const SystemAddress sa = toSockaddr(remote);
    if (::connect(fd, sa.get(), sa.length) == 0)
        return 0;
    return lastError();
}

// Reading SO_ERROR also clears it, so the caller must keep the answer: a second call after a reset
// would normally find 0. The same holds for peerEnding, which asks here.
int pendingError(SocketHandle socket)
{
    const int fd = static_cast<int>(socket);
    int value = 0;
    socklen_t len = sizeof value;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &len) != 0)
        return lastError();
    return socketErrorFromErrno(value);
}

SysResult receiveSome(SocketHandle socket, void* buffer, std::size_t size)
{
    const int fd = static_cast<int>(socket);
    ssize_t n;
    do {
        n = ::recv(fd, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    return countOrError(n);
}

// The system may take only part of the data. When value is less than size, the caller still has to
// send the rest.
SysResult sendSome(SocketHandle socket, const void* data, std::size_t size)
{
    const int fd = static_cast<int>(socket);
    ssize_t n;
    do {
        // MSG_NOSIGNAL: a write to a reset connection must report an error, not kill the program.
        n = ::send(fd, data, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return countOrError(n);
}

// A count of 0 does not tell a quiet connection from one the peer has ended; peerHasClosed does.
SysResult readableCount(SocketHandle socket)
{
    const int fd = static_cast<int>(socket);
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) != 0)
        return {-1, lastError()};
    return {count, 0};
}

SysResult unacknowledgedCount(SocketHandle socket)
{
    // Linux counts from the last byte written to the last one acknowledged, and keeps the count
    // after a reset, so it also tells how far a connection got before it was lost.
    int count = 0;
    if (::ioctl(static_cast<int>(socket), SIOCOUTQ, &count) != 0)
        return {-1, lastError()};
    return {count, 0};
}

SysResult peerHasClosed(SocketHandle socket)
{
    const int fd = static_cast<int>(socket);
    // Only POLLRDHUP has to be asked for, since poll reports POLLHUP and POLLERR unasked. Unread
    // data alone therefore does not count as an end.
    pollfd watched{fd, POLLRDHUP, 0};
    int n;
    do {
        n = ::poll(&watched, 1, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return {-1, lastError()};
    return {(watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0 ? 1 : 0, 0};
}

int peerEnding(SocketHandle socket)
{
    // The reset is kept as the socket's pending error; an orderly end leaves none.
    return pendingError(socket);
}

int receiveDatagrams(SocketHandle socket, DatagramSlot* slots, int count, int& error)
{
    const int fd = static_cast<int>(socket);
    // Bounds the arrays on the stack. A caller with 100 slots gets at most 64 datagrams and has to
    // call again for the others.
    constexpr int kMost = 64;
    count = count > kMost ? kMost : count;
    mmsghdr messages[kMost];
    iovec vectors[kMost];
    sockaddr_storage senders[kMost];
    // Room for one 32-bit drop counter per datagram, aligned because the system writes cmsghdr
    // structures into it.
    alignas(cmsghdr) char controls[kMost][CMSG_SPACE(sizeof(std::uint32_t))];
    for (int i = 0; i < count; ++i) {
        vectors[i] = {slots[i].buffer, slots[i].capacity};
        messages[i] = {};
        messages[i].msg_hdr.msg_name = &senders[i];
        // The system overwrites this length and the control length with what it used, so both are
        // set afresh for each call.
        messages[i].msg_hdr.msg_namelen = sizeof senders[i];
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_control = controls[i];
        messages[i].msg_hdr.msg_controllen = sizeof controls[i];
    }
    int n;
    do {
        // MSG_DONTWAIT takes what is queued now, so n may be less than count; slots from n on are
        // left untouched.
        n = ::recvmmsg(fd, messages, static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = lastError();
        return -1;
    }
    error = 0;
    for (int i = 0; i < n; ++i) {
        DatagramSlot& slot = slots[i];
        // A datagram longer than the slot's capacity is cut, and size is then the part that was
        // stored.
        slot.size = messages[i].msg_len;
        slot.from = fromSockaddr(reinterpret_cast<const sockaddr*>(&senders[i]));
        // Slots may be used again, so the flag of an earlier read is cleared. systemDrops keeps
        // its old value unless a counter arrives, and means something only while the flag is true.
        slot.systemDropsKnown = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&messages[i].msg_hdr); c != nullptr; c = CMSG_NXTHDR(&messages[i].msg_hdr, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                std::memcpy(&slot.systemDrops, CMSG_DATA(c), sizeof slot.systemDrops);
                slot.systemDropsKnown = true;
            }
        }
    }
    return n;
}

int setDropCounting(SocketHandle socket, bool on) { return setIntOption(socket, SOL_SOCKET, SO_RXQ_OVFL, on ? 1 : 0); }

SysResult sendDatagram(SocketHandle socket, const void* data, std::size_t size, const IpEndpoint& to)
{
    const int fd = static_cast<int>(socket);
    const SystemAddress sa = toSockaddr(to);
    ssize_t n;
    do {
        // A datagram goes out whole or not at all, so there is no remainder to send as with
        // sendSome.
        n = ::sendto(fd, data, size, MSG_NOSIGNAL, sa.get(), sa.length);
    } while (n < 0 && errno == EINTR);
    return countOrError(n);
}

SysResult localPort(SocketHandle socket)
{
    const int fd = static_cast<int>(socket);
    SystemAddress sa;
    if (::getsockname(fd, sa.get(), &sa.length) != 0)
        return {-1, lastError()};
    return {fromSockaddr(sa.get()).port, 0};
}

void raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    // As far as the system allows: the hard limit too, up to the system's ceiling, where the
    // program may raise it (run with the privilege to); else the soft limit up to the hard one.
    long ceiling = 0;
    // If the file cannot be opened or read, ceiling stays 0 and only the soft limit is raised.
    if (std::FILE* f = std::fopen("/proc/sys/fs/nr_open", "r")) {
        if (std::fscanf(f, "%ld", &ceiling) != 1)
            ceiling = 0;
        std::fclose(f);
    }
    // With limits of 1024 soft and 4096 hard and a ceiling of 1048576, both are first tried at
    // 1048576. If that is refused, limit still holds the old values and the soft one goes to 4096
    // below.
    if (ceiling > 0 && static_cast<rlim_t>(ceiling) > limit.rlim_max) {
        const rlimit raised{static_cast<rlim_t>(ceiling), static_cast<rlim_t>(ceiling)};
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            return;
    }
    // A failure here is ignored: the program goes on with the limit it has.
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace net
