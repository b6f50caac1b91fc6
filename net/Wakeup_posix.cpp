#include "net/Wakeup.h"

#include "net/SocketErrno.h"
#include "net/SocketError.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace net {

SocketHandle openWakeup(int& error)
{
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    error = fd < 0 ? socketErrorFromErrno(errno) : 0;
    return fd < 0 ? kNoSocket : fd;
}

void raiseWakeup(SocketHandle wakeup)
{
    const std::uint64_t one = 1;
    // Only a counter at its limit refuses, and a raised signal stays raised then anyway.
    [[maybe_unused]] const ssize_t n = ::write(static_cast<int>(wakeup), &one, sizeof one);
}

void takeWakeup(SocketHandle wakeup)
{
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(static_cast<int>(wakeup), &value, sizeof value);
}

void closeWakeup(SocketHandle wakeup)
{
    ::close(static_cast<int>(wakeup));
}

WaitOutcome waitReadableUnlessStopped(std::span<const SocketHandle> sockets, SocketHandle stopSignal, int timeoutMs)
{
    // The stop signal first, then the sockets (a reader has one for each family).
    constexpr std::size_t kMost = 4;
    pollfd watched[kMost + 1] = {{static_cast<int>(stopSignal), POLLIN, 0}};
    const std::size_t count = std::min(sockets.size(), kMost);
    for (std::size_t i = 0; i < count; ++i)
        watched[i + 1] = {static_cast<int>(sockets[i]), POLLIN, 0};
    int n;
    do {
        n = ::poll(watched, count + 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return WaitOutcome::TimedOut;
    // A poll set that cannot be waited on (nothing else is possible here) ends the wait for good.
    if (n < 0 || (watched[0].revents & POLLIN) != 0)
        return WaitOutcome::Stopped;
    return WaitOutcome::Readable;
}

}  // namespace net
