#include "server/PeerText.h"

namespace server {

std::string peerText(std::string_view address, std::string_view port)
{
    std::string text;
    text.reserve(address.size() + 1 + port.size());
    return text.append(address).append(":").append(port);
}

}  // namespace server
