/*
 * Joins the port and the socket layer's text for the error into one message.
 */
#include "udp/UnboundPortMessage.h"

#include "net/SocketError.h"

namespace udp {

std::string unboundPortMessage(std::uint16_t port, int error)
{
    return "Local port " + std::to_string(port) + " could not be bound. " + net::socketErrorMessage(error, "Bind");
}

}  // namespace udp
