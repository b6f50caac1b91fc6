#include "net/Resolve.h"

#include "net/SocketError.h"
#include "net/SockAddr.h"
#include "net/WinsockStart.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace net {

PortLookup lookupTcpService(const std::string& name)
{
    if (const int error = startWinsock())
        return {0, error};
    // Winsock keeps the answer per thread, so this is safe on the lookup threads too.
    const servent* found = ::getservbyname(name.c_str(), "tcp");
    if (found == nullptr)
        return {0, kNoData};
    return {ntohs(static_cast<std::uint16_t>(found->s_port)), 0};
}

HostLookup lookupHost(const std::string& name)
{
    if (const int error = startWinsock())
        return {{}, error};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // Winsock's lookup answers in the socket error codes themselves (11001 for no such host).
    if (const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list); rc != 0)
        return {{}, rc};
    HostLookup result = addressesOf(list);
    ::freeaddrinfo(list);
    return result;
}

// Windows names zones by their number alone.
std::uint32_t interfaceIndex(const std::string&) { return 0; }
std::string interfaceName(std::uint32_t) { return {}; }

}  // namespace net
