#pragma once
// Endpoints as the socket calls take them and give them back, and the addresses of a lookup's
// answer: the same on both systems, for the twins of each. The one place besides the address value
// itself where the families' socket addresses are known.
#include "net/Endpoint.h"
#include "net/SocketError.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace net {

#ifdef _WIN32
using SockLength = int;
#else
using SockLength = socklen_t;
#endif

inline int systemFamily(AddressFamily family)
{
    return family == AddressFamily::Ipv4 ? AF_INET : AF_INET6;
}

// A socket address of either family, with the length the calls take.
struct SystemAddress {
    sockaddr_storage storage{};
    SockLength length = sizeof storage;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
};

inline SystemAddress toSockaddr(const IpEndpoint& endpoint)
{
    SystemAddress out;
    if (endpoint.address.isIpv4()) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(endpoint.port);
        sa.sin_addr.s_addr = htonl(endpoint.address.ipv4());
        std::memcpy(&out.storage, &sa, sizeof sa);
        out.length = sizeof sa;
    } else {
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_port = htons(endpoint.port);
        std::memcpy(sa.sin6_addr.s6_addr, endpoint.address.ipv6().data(), 16);
        sa.sin6_scope_id = endpoint.address.zone();
        std::memcpy(&out.storage, &sa, sizeof sa);
        out.length = sizeof sa;
    }
    return out;
}

// What the system wrote is copied out rather than read through a cast: the storage it filled
// is not an object of that type.
inline IpEndpoint fromSockaddr(const sockaddr* sa)
{
    if (sa->sa_family == AF_INET6) {
        sockaddr_in6 sa6{};
        std::memcpy(&sa6, sa, sizeof sa6);
        IpAddress::Ipv6Bytes bytes{};
        std::memcpy(bytes.data(), sa6.sin6_addr.s6_addr, bytes.size());
        // An IPv4 peer of an IPv6 socket (::ffff:a.b.c.d) is the IPv4 address it is.
        return {IpAddress::ipv6(bytes, sa6.sin6_scope_id).unmapped(), ntohs(sa6.sin6_port)};
    }
    sockaddr_in sa4{};
    std::memcpy(&sa4, sa, sizeof sa4);
    return {IpAddress::ipv4(ntohl(sa4.sin_addr.s_addr)), ntohs(sa4.sin_port)};
}

// Every address of the answer, in its order, each once; kHostNotFound when it holds none.
inline HostLookup addressesOf(const addrinfo* list)
{
    HostLookup found;
    for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6)
            continue;
        const IpAddress address = fromSockaddr(ai->ai_addr).address;
        if (std::find(found.addresses.begin(), found.addresses.end(), address) == found.addresses.end())
            found.addresses.push_back(address);
    }
    if (found.addresses.empty())
        found.error = kHostNotFound;
    return found;
}

}  // namespace net
