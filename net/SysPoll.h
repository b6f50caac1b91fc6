#pragma once
// Linux's readiness notification (epoll), one call per function, errors as our codes. One epoll
// set carries every session, so a wake-up costs the same with ten sessions or ten thousand; the
// event loop's own poll() would look at every descriptor on every turn.
#include "net/SocketHandle.h"

#include <cstdint>

namespace net {

enum ReadyFlags : std::uint32_t {
    kReadable = 1,
    kWritable = 2,
    kErrorOrHangup = 4,
};

struct ReadyEvent {
    std::uint64_t id = 0;
    std::uint32_t flags = 0;
};

// A new epoll set (close-on-exec); error in `error`.
int createPollSet(int& error);
// Adds the descriptor, or changes what it is watched for; flags are kReadable | kWritable.
int watchDescriptor(int pollSet, SocketHandle fd, std::uint32_t flags, std::uint64_t id, bool add);
int unwatchDescriptor(int pollSet, SocketHandle fd);
void closePollSet(int pollSet);
// What is ready now, without waiting; returns the count (0 on failure).
int takeReady(int pollSet, ReadyEvent* events, int capacity);

}  // namespace net
