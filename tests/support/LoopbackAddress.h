#pragma once
// 127.0.0.1 at a port, as the peers of the tests bind and connect to it.
#include "support/RawSocket.h"

#include <cstdint>

namespace testsupport {

inline sockaddr_in loopbackAddress(std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

}  // namespace testsupport
