#pragma once
// Small helpers the benchmarks share: the clocks (wall and a thread's processor time), the
// process's memory figures and loopback addresses of both families (the tests' own, from their
// support folder).
#include "support/LoopbackAddress.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time the calling thread has used, in its own code and in the system's: on a machine
// shared with other work, the time a reader spends is steadier than the wall clock's; and on
// loopback, part of a sender's work is done by whichever thread reads.
// With them, the pages the system had to map for the thread (each a fault, costly in a virtual
// machine).
struct ThreadTimes {
    double user = 0;
    double system = 0;
    long pageFaults = 0;
    double total() const { return user + system; }
    ThreadTimes operator-(const ThreadTimes& earlier) const
    {
        return {user - earlier.user, system - earlier.system, pageFaults - earlier.pageFaults};
    }
    ThreadTimes operator+(const ThreadTimes& more) const
    {
        return {user + more.user, system + more.system, pageFaults + more.pageFaults};
    }
};

inline ThreadTimes threadTimes()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_minflt};
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
inline long statusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// The middle value (of an odd count; the upper middle one of an even count).
template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Bytes the process's heap holds for its objects now: unlike the resident size, this does not
// move with what the allocator keeps in reserve or has not given back yet.
inline std::size_t heapBytesInUse()
{
    // Large blocks are mapped apart from the heap's arena, and counted apart.
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// 127.0.0.1 at the given port.
inline sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

// Binds the socket, of the family given, to that family's loopback address at the port (0: one
// the system picks), and returns the port it has.
inline std::uint16_t bindLoopback(int fd, int family = AF_INET, std::uint16_t port = 0)
{
    testsupport::LoopbackSockaddr sa = testsupport::loopbackOf(family, port);
    ::bind(fd, sa.get(), sa.length);
    ::getsockname(fd, sa.get(), &sa.length);
    return sa.port();
}

// Connects the socket, of the family given, to that family's loopback address at the port.
inline int connectLoopback(int fd, int family, std::uint16_t port)
{
    const testsupport::LoopbackSockaddr sa = testsupport::loopbackOf(family, port);
    return ::connect(fd, sa.get(), sa.length);
}

}  // namespace bench
