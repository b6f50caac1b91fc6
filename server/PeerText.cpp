/*
 * Leaves the whole spelling of address and port to net::addressWithPort.
 */
#include "server/PeerText.h"

#include "net/InetAddrText.h"

namespace server {

std::string peerText(std::string_view address, std::string_view port)
{
    return net::addressWithPort(address, port);
}

}  // namespace server
