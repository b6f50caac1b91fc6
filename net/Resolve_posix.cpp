#include "net/Resolve.h"

#include "net/SocketErrno.h"
#include "net/SocketError.h"
#include "net/SockAddr.h"

#include <arpa/inet.h>
#include <cerrno>
#include <net/if.h>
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

HostLookup lookupHost(const std::string& name)
{
    // Both families, and no AI_ADDRCONFIG: it would drop ::1 from "localhost" on a machine whose
    // only IPv6 address is the loopback one; an address that cannot be reached fails its attempt.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (rc != 0)
        return {{}, socketErrorFromLookup(rc, errno)};
    HostLookup result = addressesOf(list);
    ::freeaddrinfo(list);
    return result;
}

std::uint32_t interfaceIndex(const std::string& name)
{
    return ::if_nametoindex(name.c_str());
}

std::string interfaceName(std::uint32_t zone)
{
    char name[IF_NAMESIZE];
    return ::if_indextoname(zone, name) != nullptr ? std::string(name) : std::string();
}

}  // namespace net
