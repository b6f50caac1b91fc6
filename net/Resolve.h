#pragma once
// Name lookups that the sockets make: services database, host names and interface names.
#include "net/Endpoint.h"
#include "net/InetAddrText.h"

#include <cstdint>
#include <string>

namespace net {

// The TCP port of a service name ("http" -> 80) from the system's services database.
PortLookup lookupTcpService(const std::string& name);

// Every address of a host name, both families, in the order of the system's address selection,
// from the system's resolver. Blocks until the resolver answers.
HostLookup lookupHost(const std::string& name);

// The zone an interface's name stands for ("eth0" -> 2), where the system names zones so; 0 for
// none (on Windows, always: it writes zones as numbers).
std::uint32_t interfaceIndex(const std::string& name);

// The name of the interface a zone stands for ("eth0"), where the system names zones so
// (Windows writes them as numbers: nothing); nothing for an interface that is gone.
std::string interfaceName(std::uint32_t zone);

// The address as the program shows it: a zone by its interface's name where the system has one.
inline AddressText shownAddress(const IpAddress& address)
{
    return address.zone() == 0 ? formatAddress(address) : formatAddress(address, interfaceName(address.zone()));
}

}  // namespace net
