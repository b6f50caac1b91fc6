#pragma once
// How the server's texts name a session's peer by address and port: the session list and the
// lines of what the server's send field sent. One maker, so that all of them follow when
// addresses of another family are written another way.
#include <string>
#include <string_view>

namespace server {

// "127.0.0.1:57442", "[::1]:57442", from a session's PeerAddr and PeerPort.
std::string peerText(std::string_view address, std::string_view port);

}  // namespace server
