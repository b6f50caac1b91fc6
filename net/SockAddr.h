#pragma once
// IPv4 endpoints as the socket calls take them and give them back, and the first IPv4 address of
// a lookup's answer: the same on both systems, for the twins of each.
#include "net/Endpoint.h"
#include "net/SocketError.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#endif

namespace net {

inline sockaddr_in toSockaddr(Ipv4Endpoint endpoint)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(endpoint.port);
    sa.sin_addr.s_addr = htonl(endpoint.address);
    return sa;
}

inline Ipv4Endpoint fromSockaddr(const sockaddr_in& sa)
{
    return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

// A host-order address, or kHostNotFound when the answer holds none.
inline HostLookup firstIpv4(const addrinfo* list)
{
    for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET)
            return {ntohl(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr), 0};
    }
    return {0, kHostNotFound};
}

}  // namespace net
