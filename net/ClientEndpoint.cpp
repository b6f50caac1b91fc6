#include "net/ClientEndpoint.h"

#include "net/HostText.h"
#include "net/SocketError.h"
#include "net/PortText.h"

#include <algorithm>

namespace net {
namespace {

// A number past the last TCP port is refused rather than wrapped: "70000" reaching port 4464
// would connect the user somewhere they never named.
bool numberBeyondPortRange(std::string_view text)
{
    const std::string_view digits = text.substr(0, text.find_first_not_of("0123456789"));
    const std::string_view significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    return significant.size() > 5 || (significant.size() == 5 && significant > "65535");
}

// The port, or why there is none.
std::optional<std::uint16_t> resolvePort(std::string_view text, const NameLookups& lookups, std::string& failure)
{
    const TcpPortText port = classifyTcpPort(text);
    switch (port.kind) {
    case TcpPortText::Kind::Empty:
        failure = "no port given";
        return std::nullopt;
    case TcpPortText::Kind::TooLong:
        failure = "a port of " + std::to_string(text.size()) + " characters, at most " + std::to_string(kLongestPortText);
        return std::nullopt;
    case TcpPortText::Kind::Number:
        if (numberBeyondPortRange(text)) {
            failure = "the port " + quotedText(text.substr(0, text.find_first_not_of("0123456789"))) +
                      " is above 65535";
            return std::nullopt;
        }
        return port.port;
    case TcpPortText::Kind::ServiceName:
        break;
    }
    const PortLookup found = lookups.tcpService(std::string(text));
    if (found.error != 0) {
        failure = "no service named " + quotedText(text) + " (" + std::to_string(found.error) + ")";
        return std::nullopt;
    }
    return found.port;
}

// The addresses of a host text (net/HostText.h), or why there are none: an address is itself, a
// zone by an interface's name is asked of the system, a name of the resolver.
std::vector<IpAddress> resolveHost(std::string_view text, const NameLookups& lookups, std::string& failure)
{
    HostText read = readHostText(text, "Port");
    switch (read.kind) {
    case HostText::Kind::Address:
        return {read.address};
    case HostText::Kind::ZonedByName: {
        const std::uint32_t zone = lookups.interfaceIndex ? lookups.interfaceIndex(read.text) : 0;
        if (zone == 0) {
            failure = "no interface named " + quotedText(read.text);
            return {};
        }
        return {IpAddress::ipv6(read.address.ipv6(), zone)};
    }
    case HostText::Kind::Name:
        break;
    case HostText::Kind::Refused:
        failure = std::move(read.text);
        return {};
    }
    HostLookup found = lookups.host(read.text);
    if (found.error != 0 || found.addresses.empty()) {
        failure = socketErrorReason(found.error != 0 ? found.error : kHostNotFound);
        return {};
    }
    return std::move(found.addresses);
}

}  // namespace

ClientEndpoints resolveClientEndpoints(std::string_view port, std::string_view addr, const NameLookups& lookups)
{
    // Both checked for presence before either is resolved, port first.
    ClientEndpoints result;
    if (port.empty() || addr.empty()) {
        result.failure = port.empty() ? "no port given" : "no address given";
        return result;
    }
    const std::optional<std::uint16_t> portNumber = resolvePort(port, lookups, result.failure);
    if (!portNumber)
        return result;
    for (const IpAddress& address : resolveHost(addr, lookups, result.failure))
        result.endpoints.push_back({address, *portNumber});
    return result;
}

}  // namespace net
