#pragma once
// 127.0.0.1 or ::1 at a port, as the peers of the tests bind and connect to it.
#include "support/RawSocket.h"

#include <cstdint>
#include <cstring>

namespace testsupport {

inline sockaddr_in loopbackAddress(std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

// The loopback address of either family (AF_INET or AF_INET6) as the socket calls take it.
struct LoopbackSockaddr {
    sockaddr_storage storage{};
    RawLength length = 0;
    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    std::uint16_t port() const
    {
        return ntohs(storage.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port
                                                   : reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
    }
};

inline LoopbackSockaddr loopbackOf(int family, std::uint16_t port)
{
    LoopbackSockaddr out;
    if (family == AF_INET6) {
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_port = htons(port);
        sa.sin6_addr = in6addr_loopback;
        std::memcpy(&out.storage, &sa, sizeof sa);
        out.length = sizeof sa;
    } else {
        const sockaddr_in sa = loopbackAddress(port);
        std::memcpy(&out.storage, &sa, sizeof sa);
        out.length = sizeof sa;
    }
    return out;
}

}  // namespace testsupport
