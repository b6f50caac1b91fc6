#pragma once
// Where a TCP client connects to, from the texts of its Port and Addr settings. Name lookups
// are handed in, so the rule itself is pure and a caller can see which lookups it made.
#include "net/Endpoint.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct ClientEndpoints {
    std::vector<IpEndpoint> endpoints;
    std::string failure;  // why there are none: "no address for this name (11001)"
};

// The endpoints to try for trimmed port and address texts, in order: one for an address, each
// address of a name in the order the resolver gave; none when either text is missing or cannot
// be resolved. The port is settled first, so a port that fails spares the host lookup, and an
// address text that can be no name (net/HostText.h) is refused without one.
ClientEndpoints resolveClientEndpoints(std::string_view port, std::string_view addr, const NameLookups& lookups);

}  // namespace net
