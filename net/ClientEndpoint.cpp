#include "net/ClientEndpoint.h"

#include "net/InetAddrText.h"
#include "net/PortText.h"

#include <algorithm>

namespace net {
namespace {

// Longer host texts are refused before any lookup.
constexpr std::size_t kMaxHostText = 256;

// A number past the last TCP port is refused rather than wrapped: "70000" reaching port 4464
// would connect the user somewhere they never named.
bool numberBeyondPortRange(std::string_view text)
{
    const std::string_view digits = text.substr(0, text.find_first_not_of("0123456789"));
    const std::string_view significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    return significant.size() > 5 || (significant.size() == 5 && significant > "65535");
}

std::optional<std::uint16_t> resolvePort(std::string_view text, const NameLookups& lookups)
{
    const TcpPortText port = classifyTcpPort(text);
    switch (port.kind) {
    case TcpPortText::Kind::Empty:
    case TcpPortText::Kind::TooLong:
        return std::nullopt;
    case TcpPortText::Kind::Number:
        if (numberBeyondPortRange(text))
            return std::nullopt;
        return port.port;
    case TcpPortText::Kind::ServiceName:
        break;
    }
    const PortLookup found = lookups.tcpService(std::string(text));
    if (found.error != 0)
        return std::nullopt;
    return found.port;
}

// An IPv4 address in four decimal parts, or an IPv6 one (in brackets too, with a zone by number),
// is the address itself; any other text is looked up, the brackets around an IPv6 address with a
// zone by name taken off, as the resolver reads it without them.
std::vector<IpAddress> resolveHost(std::string_view text, const NameLookups& lookups)
{
    if (text.empty() || text.size() > kMaxHostText)
        return {};
    if (const auto address = parseDottedQuad(text))
        return {IpAddress::ipv4(*address)};
    if (const auto address = parseIpv6(text))
        return {*address};
    HostLookup found = lookups.host(std::string(withoutBrackets(text)));
    if (found.error != 0)
        return {};
    return std::move(found.addresses);
}

}  // namespace

std::vector<IpEndpoint> resolveClientEndpoints(std::string_view port, std::string_view addr,
                                               const NameLookups& lookups)
{
    // Both checked for presence before either is resolved, port first.
    if (port.empty() || addr.empty())
        return {};
    const std::optional<std::uint16_t> portNumber = resolvePort(port, lookups);
    if (!portNumber)
        return {};
    std::vector<IpEndpoint> endpoints;
    for (const IpAddress& address : resolveHost(addr, lookups))
        endpoints.push_back({address, *portNumber});
    return endpoints;
}

}  // namespace net
