#include "net/Wakeup.h"

#include "net/SocketErrno.h"
#include "net/SocketError.h"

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

WaitOutcome waitReadableUnlessStopped(SocketHandle socket, SocketHandle stopSignal, int timeoutMs)
{
    pollfd watched[2] = {{static_cast<int>(socket), POLLIN, 0}, {static_cast<int>(stopSignal), POLLIN, 0}};
    int n;
    do {
        n = ::poll(watched, 2, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return WaitOutcome::TimedOut;
    // A poll set that cannot be waited on (nothing else is possible here) ends the wait for good.
    if (n < 0 || (watched[1].revents & POLLIN) != 0)
        return WaitOutcome::Stopped;
    return WaitOutcome::Readable;
}

}  // namespace net
