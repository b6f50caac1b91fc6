#pragma once
// Where the server listens, from the texts of its Port and Addr settings, or the message of why
// it cannot: the listening counterpart of the client's endpoint rule. Pure: lookups handed in.
#include "net/Endpoint.h"

#include <optional>
#include <string>
#include <string_view>

namespace net {

struct ServerEndpoint {
    std::optional<IpEndpoint> endpoint;
    std::string failure;  // the exception's message when there is no endpoint
};

// Port and address already trimmed. The port is settled first: a port text starting with a
// digit is its leading digits modulo 65536; any other is a TCP service name.
ServerEndpoint resolveServerEndpoint(std::string_view port, std::string_view addr, const NameLookups& lookups);

}  // namespace net
