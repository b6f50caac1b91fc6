/*
 * Resolves names through the C library; each lookup returns a host-order value with error 0, or 0
 * with a socket error code.
 */
#include "net/Resolve.h"

#include "net/SocketErrno.h"
#include "net/SocketError.h"
#include "net/SockAddr.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>

namespace net {

PortLookup lookupTcpService(const std::string& name)
{
    servent entry{};
    servent* found = nullptr;
    char buffer[4096];
    // found points into entry and buffer, so it must be read before they go; an unknown name can
    // return 0 with found null.
    if (::getservbyname_r(name.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr)
        return {0, kNoData};
    return {ntohs(static_cast<std::uint16_t>(found->s_port)), 0};
}

HostLookup lookupHostIpv4(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (rc != 0)
        return {0, socketErrorFromLookup(rc, errno)};
    // The address is copied out before the list is freed.
    const HostLookup result = firstIpv4(list);
    ::freeaddrinfo(list);
    return result;
}

}  // namespace net
