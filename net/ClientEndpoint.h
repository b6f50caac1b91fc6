#pragma once
// Where a TCP client connects to, from the texts of its Port and Addr settings. Name lookups
// are handed in, so the rule itself is pure and a caller can see which lookups it made.
#include "net/Endpoint.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The endpoint for trimmed port and address texts, or nothing when either is missing or cannot
// be resolved. The port is settled first, so a port that fails spares the host lookup.
std::optional<Ipv4Endpoint> resolveClientEndpoint(std::string_view port, std::string_view addr,
                                                  const NameLookups& lookups);

}  // namespace net
