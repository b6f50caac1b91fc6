#pragma once
// The values that name where a socket talks: an address of either family with a port, and what a
// name lookup gives back. Plain values, no system header, so pure rules can work with them; the
// system's socket addresses are made from them and read into them in net/SockAddr.h alone.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace net {

enum class AddressFamily : std::uint8_t { Ipv4, Ipv6 };

// An IPv4 or IPv6 address; an IPv6 one with its zone, the index of the interface a link-local
// address belongs to (0 for none), as the system's socket address keeps it.
class IpAddress {
public:
    using Ipv6Bytes = std::array<std::uint8_t, 16>;

    IpAddress() = default;  // 0.0.0.0
    static IpAddress ipv4(std::uint32_t hostOrder)
    {
        IpAddress a;
        a.ipv4_ = hostOrder;
        return a;
    }
    static IpAddress ipv6(const Ipv6Bytes& bytes, std::uint32_t zone = 0)
    {
        IpAddress a;
        a.family_ = AddressFamily::Ipv6;
        a.ipv6_ = bytes;
        a.zone_ = zone;
        return a;
    }

    AddressFamily family() const { return family_; }
    bool isIpv4() const { return family_ == AddressFamily::Ipv4; }
    // Host byte order; 0 for an IPv6 address.
    std::uint32_t ipv4() const { return ipv4_; }
    // Network byte order; all zero for an IPv4 address.
    const Ipv6Bytes& ipv6() const { return ipv6_; }
    std::uint32_t zone() const { return zone_; }

    // 0.0.0.0 or ::, which name no peer.
    bool isUnspecified() const
    {
        return isIpv4() ? ipv4_ == 0 : ipv6_ == Ipv6Bytes{};
    }
    // An IPv4 peer that reached a socket of both families comes as ::ffff:a.b.c.d; it is the
    // IPv4 address a.b.c.d, and is shown as such.
    IpAddress unmapped() const
    {
        if (isIpv4() || !std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), ipv6_.begin()))
            return *this;
        return ipv4(std::uint32_t{ipv6_[12]} << 24 | std::uint32_t{ipv6_[13]} << 16 | std::uint32_t{ipv6_[14]} << 8 |
                    ipv6_[15]);
    }

    friend bool operator==(const IpAddress&, const IpAddress&) = default;

private:
    static constexpr std::array<std::uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

    Ipv6Bytes ipv6_{};
    std::uint32_t ipv4_ = 0;
    std::uint32_t zone_ = 0;
    AddressFamily family_ = AddressFamily::Ipv4;
};

// An address and a port: where a socket is bound, connects or sends to, or who its peer is.
struct IpEndpoint {
    IpAddress address;
    std::uint16_t port = 0;
    friend bool operator==(const IpEndpoint&, const IpEndpoint&) = default;
};

struct PortLookup {
    std::uint16_t port = 0;
    int error = 0;  // our socket error code; 0 when found
};

// Every address of a name, both families, in the order the system gives them: its address
// selection puts first what it expects to reach best.
struct HostLookup {
    std::vector<IpAddress> addresses;
    int error = 0;  // our socket error code; 0 when found (then there is at least one address)
};

// The services database, the resolver and the interfaces' names, handed in so that a rule shows
// which lookups it made.
struct NameLookups {
    std::function<PortLookup(const std::string& service)> tcpService;
    std::function<HostLookup(const std::string& host)> host;
    // The index of the interface of that name, a zone; 0 for none.
    std::function<std::uint32_t(const std::string& name)> interfaceIndex;
};

}  // namespace net
