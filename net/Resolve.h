#pragma once
// Name lookups that the TCP components make: services database and host names.
#include "net/Endpoint.h"

#include <cstdint>
#include <string>

namespace net {

// The TCP port of a service name ("http" -> 80) from the system's services database.
PortLookup lookupTcpService(const std::string& name);

// The first IPv4 address of a host name, from the system's resolver. Blocks until it answers.
HostLookup lookupHostIpv4(const std::string& name);

}  // namespace net
