#pragma once
// One system call, one small function. Each returns the result together with the error
// already translated into our socket error code (net/SocketError.h), so callers never read
// errno. Keeping every socket system call in this file means a port to another socket API
// touches this file and its .cpp only.
#include "net/Endpoint.h"
#include "net/SocketHandle.h"

#include <cstddef>
#include <cstdint>

namespace net {

// Result of a call that gives a count or a descriptor: value valid when error == 0.
struct SysResult {
    long long value = -1;
    int error = 0;
    bool ok() const { return error == 0; }
};

struct AcceptResult {
    SocketHandle fd = kNoSocket;
    int error = 0;
    IpEndpoint peer;  // an IPv4 peer of an IPv6 socket as the IPv4 address it is
};

enum class SocketKind { Stream, Datagram };

// A connection's keep-alive probes: the first after idleSeconds of silence, then one every
// intervalSeconds, the connection ended by the system after `probes` of them went unanswered.
struct KeepAliveTimes {
    int idleSeconds = 0;
    int intervalSeconds = 0;
    int probes = 0;
    friend bool operator==(const KeepAliveTimes&, const KeepAliveTimes&) = default;
};
// The times a user chooses for a board: a pulled cable or power is noticed within about 8 s.
inline constexpr KeepAliveTimes kBoardKeepAlive{5, 1, 3};

// A socket's keep-alive as the system has it: on or off, and its times.
struct KeepAliveSetting {
    bool on = false;
    KeepAliveTimes times;
};

// A non-blocking, close-on-exec socket of that family; 10047 where the system has none of it.
SysResult openSocket(SocketKind kind, AddressFamily family);
int closeSocket(SocketHandle fd);
int shutdownSending(SocketHandle fd);

int setReuseAddress(SocketHandle fd, bool on);
int setKeepAlive(SocketHandle fd, bool on);
// What the socket has now, as readKeepAlive found it, so that it can be put back.
int readKeepAlive(SocketHandle fd, KeepAliveSetting& setting);
// Keep-alive on with these times, on a connection or on a socket still to connect.
int setKeepAliveTimes(SocketHandle fd, const KeepAliveTimes& times);
// Puts back what readKeepAlive found: the system's own times, on or off as the socket had it.
int restoreKeepAlive(SocketHandle fd, const KeepAliveSetting& setting);
int setLinger(SocketHandle fd, bool on, int seconds);
int setReceiveBuffer(SocketHandle fd, int bytes);
// Datagrams to a broadcast address allowed (they are refused with 10013 otherwise).
int setBroadcast(SocketHandle fd, bool on);
// An IPv6 socket for IPv6 alone (on), or for IPv4 peers too, as IPv4-mapped addresses (off).
int setIpv6Only(SocketHandle fd, bool on);

int bindTo(SocketHandle fd, const IpEndpoint& local);
int listenOn(SocketHandle fd, int backlog);
AcceptResult acceptOne(SocketHandle listeningFd);
// 0 when connected at once, kInProgress while the attempt goes on, or the failure.
int startConnect(SocketHandle fd, const IpEndpoint& remote);
// The outcome of a finished non-blocking connect (SO_ERROR), 0 for success.
int pendingError(SocketHandle fd);

SysResult receiveSome(SocketHandle fd, void* buffer, std::size_t size);
SysResult sendSome(SocketHandle fd, const void* data, std::size_t size);
// Bytes that a receive would return now (for a datagram socket: the next datagram's size).
SysResult readableCount(SocketHandle fd);
// Bytes a connection's system queue holds that the peer has not acknowledged, sent or not; an
// error where the system does not tell.
SysResult unacknowledgedCount(SocketHandle fd);
// 1 once the peer has ended its sending direction or the connection is lost, even while
// bytes it sent before are still unread where the system tells (Linux does; Winsock tells only
// once they are read); 0 otherwise.
SysResult peerHasClosed(SocketHandle fd);
// How the peer ended a connection that peerHasClosed() found ended: 0 for an orderly end, else
// the system's code (10054 for a reset).
int peerEnding(SocketHandle fd);

// One datagram of a batch read: the caller's buffer, and what arrived in it.
struct DatagramSlot {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t size = 0;
    IpEndpoint from;
    // How many datagrams the system had dropped for want of room in the socket's queue, when
    // this one was queued; set when drop counting is on.
    std::uint32_t systemDrops = 0;
    bool systemDropsKnown = false;
};
// Up to `count` datagrams that are waiting, without waiting: how many were read, or -1 with
// error set (kWouldBlock when none was waiting).
int receiveDatagrams(SocketHandle fd, DatagramSlot* slots, int count, int& error);
// Each received datagram then carries the count of datagrams the system dropped.
int setDropCounting(SocketHandle fd, bool on);
SysResult sendDatagram(SocketHandle fd, const void* data, std::size_t size, const IpEndpoint& to);

SysResult localPort(SocketHandle fd);

// Raises the soft limit of open descriptors to the hard limit, so that thousands of sessions fit.
void raiseOpenFileLimit();

}  // namespace net
