#pragma once
// The epoll plumbing of the benchmarks' loopback clients and bare servers: a socket watched for
// reading, under its descriptor or under an index of the caller's.
#include "common/BenchUtil.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <cstdint>

namespace bench {

inline void watchReadable(int ep, int fd)
{
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
}

inline void watchReadableAs(int ep, int fd, std::uint32_t index)
{
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u32 = index;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
}

// A client of the loopback server at the port, over the family given, its small writes never
// held back (Nagle off), watched for reading as `index`; -1 when it cannot connect.
inline int connectWatchedClient(int ep, int family, std::uint16_t port, std::uint32_t index)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connectLoopback(fd, family, port) != 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    watchReadableAs(ep, fd, index);
    return fd;
}

// Every connection waiting at the non-blocking listener, each non-blocking and watched for
// reading; `accepted(fd)` is called for each.
template <typename Accepted>
void acceptWatched(int ep, int listener, Accepted accepted)
{
    for (int s; (s = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        accepted(s);
        watchReadable(ep, s);
    }
}

}  // namespace bench
