#include "net/ServerEndpoint.h"

#include "net/InetAddrText.h"
#include "net/PortText.h"
#include "net/SocketError.h"

namespace net {
namespace {

// The socket layer's message formats: %s the text, %d the error code.
std::string formatMessage(std::string_view format, std::string_view text, int code)
{
    // One pass over the format alone: a "%d" inside the inserted text is copied as it stands, and
    // a percent sign before any other letter is kept.
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            out += text;
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
            out += std::to_string(code);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

ServerEndpoint failure(std::string message)
{
    return {std::nullopt, std::move(message)};
}

}  // namespace

ServerEndpoint resolveServerEndpoint(std::string_view port, std::string_view addr, const NameLookups& lookups)
{
    std::uint16_t portNumber = 0;
    const TcpPortText text = classifyTcpPort(port);
    switch (text.kind) {
    case TcpPortText::Kind::Empty:
        return failure(socketErrorMessage(kInvalidArgument, "listen: port not assigned"));
    case TcpPortText::Kind::TooLong:
        return failure("listen: WSocketResolvePort: Invalid Port.");
    case TcpPortText::Kind::Number:
        portNumber = text.port;
        break;
    case TcpPortText::Kind::ServiceName: {
        const PortLookup found = lookups.tcpService(std::string(port));
        if (found.error != 0)
            return failure("listen: " + formatMessage("WSocketResolvePort: Cannot convert port '%s', Error #%d", port,
                                                      found.error));
        portNumber = found.port;
        break;
    }
    }
    // Reached only with a settled port, so when both texts are empty the message is about the
    // port.
    if (addr.empty())
        return failure(socketErrorMessage(kInvalidArgument, "listen: address not assigned"));
    if (auto address = parseDottedQuad(addr))
        return {IpEndpoint{IpAddress::ipv4(*address), portNumber}, {}};
    if (auto address = parseIpv6(addr))
        return {IpEndpoint{*address, portNumber}, {}};
    // The lookup gets the name without brackets, while the message below quotes addr as it was
    // given.
    const HostLookup found = lookups.host(std::string(withoutBrackets(addr)));
    // An answer without error but with no addresses fails too, reported as kHostNotFound since its
    // own code is 0; past this check front() has an element to return.
    if (found.error != 0 || found.addresses.empty())
        return failure("listen: " + formatMessage("WSocketResolveHost: Cannot convert host address '%s', Error #%d",
                                                  addr, found.error != 0 ? found.error : kHostNotFound));
    return {IpEndpoint{found.addresses.front(), portNumber}, {}};
}

}  // namespace net
