#pragma once
// The values that name where a socket talks: an IPv4 address and port, and what a name lookup
// gives back. Plain values, no system header, so pure rules can work with them.
#include <cstdint>
#include <functional>
#include <string>

namespace net {

// An IPv4 address in host byte order and a port.
struct Ipv4Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

struct PortLookup {
    std::uint16_t port = 0;
    int error = 0;  // our socket error code; 0 when found
};

struct HostLookup {
    std::uint32_t address = 0;  // host byte order
    int error = 0;
};

// The services database and the resolver, handed in so that a rule shows which lookups it made.
struct NameLookups {
    std::function<PortLookup(const std::string& service)> tcpService;
    std::function<HostLookup(const std::string& host)> hostIpv4;
};

}  // namespace net
