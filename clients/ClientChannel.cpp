/*
 * Sends a client's bytes through its socket and its report lines to its pane. A socket not
 * connected before or after the write gives false, with the reason in why, which success leaves
 * untouched.
 */
#include "clients/ClientChannel.h"

#include "net/TWSocket.h"
#include "panes/LogPane.h"

namespace clients {

bool ClientChannel::send(std::string_view bytes, std::string& why)
{
    if (socket_.State() != wsConnected) {
        why = "not connected";
        return false;
    }
    socket_.SendStr(bytes);
    // A write that found the connection gone has closed it.
    if (socket_.State() != wsConnected) {
        why = "the connection ended";
        return false;
    }
    return true;
}

std::size_t ClientChannel::waiting() const
{
    return socket_.SendQueueBytes();
}

net::Delivery ClientChannel::delivery() const
{
    return socket_.Delivered();
}

void ClientChannel::report(const std::string& line)
{
    pane_.appendBounded(line);
}

}  // namespace clients
