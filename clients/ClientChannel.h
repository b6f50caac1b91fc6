#pragma once
// What a client's send field sends through: its connection, and its pane for the lines of a
// repeat or a file send.
#include "sending/SendChannel.h"

class TWSocket;
namespace panes {
class LogPane;
}

namespace clients {

class ClientChannel : public sending::SendChannel {
public:
    ClientChannel(TWSocket& socket, panes::LogPane& pane) : socket_(socket), pane_(pane) {}

    bool send(std::string_view bytes, std::string& why) override;
    std::size_t waiting() const override;
    net::Delivery delivery() const override;
    void report(const std::string& line) override;

private:
    TWSocket& socket_;
    panes::LogPane& pane_;
};

}  // namespace clients
