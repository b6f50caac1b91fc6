/*
 * Wraps epoll so that callers see only the program's own flags, ids and error codes. The id given
 * with a descriptor is stored in the set and comes back from takeReady with each of its events,
 * which is how an event finds its watch.
 */
#include "net/SysPoll.h"

#include "net/SocketErrno.h"
#include "net/SocketError.h"

#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

namespace net {

int createPollSet(int& error)
{
    const int fd = ::epoll_create1(EPOLL_CLOEXEC);
    error = fd < 0 ? socketErrorFromErrno(errno) : 0;
    return fd;
}

int watchDescriptor(int pollSet, SocketHandle fd, std::uint32_t flags, std::uint64_t id, bool add)
{
    epoll_event ev{};
    // Without EPOLLET the set is level-triggered: data left unread is reported again. Errors and
    // hangups are reported even when flags is 0.
    ev.events = ((flags & kReadable) ? EPOLLIN : 0u) | ((flags & kWritable) ? EPOLLOUT : 0u);
    ev.data.u64 = id;
    return ::epoll_ctl(pollSet, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, static_cast<int>(fd), &ev) == 0 ? 0 : socketErrorFromErrno(errno);
}

int unwatchDescriptor(int pollSet, SocketHandle fd)
{
    return ::epoll_ctl(pollSet, EPOLL_CTL_DEL, static_cast<int>(fd), nullptr) == 0 ? 0 : socketErrorFromErrno(errno);
}

void closePollSet(int pollSet)
{
    ::close(pollSet);
}

int takeReady(int pollSet, ReadyEvent* events, int capacity)
{
    epoll_event ready[256];
    // Descriptors beyond the limit stay ready and come with a later call.
    if (capacity > 256)
        capacity = 256;
    int n;
    do {
        n = ::epoll_wait(pollSet, ready, capacity, 0);
    } while (n < 0 && errno == EINTR);
    for (int i = 0; i < n; ++i) {
        events[i].id = ready[i].data.u64;
        events[i].flags = ((ready[i].events & EPOLLIN) ? kReadable : 0u) | ((ready[i].events & EPOLLOUT) ? kWritable : 0u) |
                          ((ready[i].events & (EPOLLERR | EPOLLHUP)) ? kErrorOrHangup : 0u);
    }
    return n < 0 ? 0 : n;
}

}  // namespace net
