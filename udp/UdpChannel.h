#pragma once
// What the UDP send field sends through: the endpoint, one datagram a send, to the remote host
// and port set up; and its pane for the lines of a repeat or a file send.
#include "net/Endpoint.h"
#include "sending/SendChannel.h"

class TNMUDP;
namespace panes {
class LogPane;
}

namespace udp {

class UdpChannel : public sending::SendChannel, public sending::DatagramTarget {
public:
    UdpChannel(TNMUDP& endpoint, panes::LogPane& pane) : endpoint_(endpoint), pane_(pane) {}

    bool send(std::string_view bytes, std::string& why) override;
    std::size_t waiting() const override { return 0; }
    void report(const std::string& line) override;

    std::optional<std::string> aim() override;
    int sendOne(std::string_view datagram) override;

private:
    TNMUDP& endpoint_;
    panes::LogPane& pane_;
    net::IpEndpoint aimedAt_;
};

}  // namespace udp
