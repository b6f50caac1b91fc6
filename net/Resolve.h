#pragma once
// Name lookups that the TCP components make: services database and host names.
#include <cstdint>
#include <string>

namespace net {

struct PortLookup {
    std::uint16_t port = 0;
    int error = 0;  // our socket error code; 0 when found
};
// The TCP port of a service name ("http" -> 80) from the system's services database.
PortLookup lookupTcpService(const std::string& name);

struct HostLookup {
    std::uint32_t address = 0;  // host byte order
    int error = 0;
};
// The first IPv4 address of a host name, from the system's resolver. Blocks until it answers.
HostLookup lookupHostIpv4(const std::string& name);

}  // namespace net
