#pragma once
// What the user is told when "Setup UDP" could not bind the local port: without it they would
// wait for datagrams that can never arrive.
#include <cstdint>
#include <string>

namespace udp {

// "Local port 5000 could not be bound. Error 10048 in function Bind" CR LF "Address already in use"
std::string unboundPortMessage(std::uint16_t port, int error);

}  // namespace udp
