/*
 * Wraps epoll, eventfd and poll so that callers see plain flags, ids and socket error codes. A
 * poll set is created, descriptors are added under an id, and takeReady hands those ids back with
 * what happened. The wakeup calls give a descriptor that can be raised to interrupt a wait, as the
 * stop signal of waitReadableUnlessStopped can be.
 */
#include "net/SysPoll.h"

#include "net/SocketError.h"

#include <cerrno>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace net {

int createPollSet(int& error)
{
    const int fd = ::epoll_create1(EPOLL_CLOEXEC);
    error = fd < 0 ? socketErrorFromErrno(errno) : 0;
    return fd;
}

int watchDescriptor(int pollSet, int fd, std::uint32_t flags, std::uint64_t id, bool add)
{
    epoll_event ev{};
    // Without EPOLLET the set is level-triggered: data left unread is reported again next time.
    // With flags 0 the descriptor stays in the set and can still report errors and hangups.
    ev.events = ((flags & kReadable) ? EPOLLIN : 0u) | ((flags & kWritable) ? EPOLLOUT : 0u);
    ev.data.u64 = id;
    return ::epoll_ctl(pollSet, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &ev) == 0 ? 0 : socketErrorFromErrno(errno);
}

int unwatchDescriptor(int pollSet, int fd)
{
    return ::epoll_ctl(pollSet, EPOLL_CTL_DEL, fd, nullptr) == 0 ? 0 : socketErrorFromErrno(errno);
}

void closePollSet(int pollSet)
{
    ::close(pollSet);
}

int takeReady(int pollSet, ReadyEvent* events, int capacity)
{
    epoll_event ready[256];
    // Bounded by the local array; descriptors beyond the limit stay ready for the next call.
    if (capacity > 256)
        capacity = 256;
    int n;
    do {
        // Timeout 0 means this never blocks; a signal only causes another try.
        n = ::epoll_wait(pollSet, ready, capacity, 0);
    } while (n < 0 && errno == EINTR);
    for (int i = 0; i < n; ++i) {
        events[i].id = ready[i].data.u64;
        events[i].flags = ((ready[i].events & EPOLLIN) ? kReadable : 0u) | ((ready[i].events & EPOLLOUT) ? kWritable : 0u) |
                          ((ready[i].events & (EPOLLERR | EPOLLHUP)) ? kErrorOrHangup : 0u);
    }
    return n < 0 ? 0 : n;
}

int openWakeup(int& error)
{
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    error = fd < 0 ? socketErrorFromErrno(errno) : 0;
    return fd;
}

void raiseWakeup(int fd)
{
    // An eventfd takes exactly eight bytes per write and adds them to its counter.
    const std::uint64_t one = 1;
    // Only a counter at its limit refuses, and a raised signal stays raised then anyway.
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

void takeWakeup(int fd)
{
    std::uint64_t value = 0;
    // Reading resets the counter to zero, so several raises are taken at once; if none is pending,
    // the non-blocking read returns immediately.
    [[maybe_unused]] const ssize_t n = ::read(fd, &value, sizeof value);
}

void closeWakeup(int fd)
{
    ::close(fd);
}

WaitOutcome waitReadableUnlessStopped(int fd, int stopSignal, int timeoutMs)
{
    pollfd watched[2] = {{fd, POLLIN, 0}, {stopSignal, POLLIN, 0}};
    int n;
    do {
        n = ::poll(watched, 2, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return WaitOutcome::TimedOut;
    // A poll set that cannot be waited on (nothing else is possible here) ends the wait for good.
    if (n < 0 || (watched[1].revents & POLLIN) != 0)
        return WaitOutcome::Stopped;
    // Reached only when no stop is pending, so stop wins if both are ready. A hangup or error on
    // fd also lands here, for the following read to discover.
    return WaitOutcome::Readable;
}

}  // namespace net
