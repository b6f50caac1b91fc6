// Address texts against the system's socket addresses they give, and back: the family, the bytes
// where the system's own reading puts them, the port, and the zone kept as the scope.
#include "net/InetAddrText.h"
#include "net/Resolve.h"
#include "net/SockAddr.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <net/if.h>
#endif

#include <cstring>
#include <string>

namespace {

struct Row {
    std::string text;
    int family;
    std::uint32_t scope;
};

void PrintTo(const Row& r, std::ostream* os) { *os << '"' << r.text << '"'; }

class SockAddrTable : public testing::TestWithParam<Row> {};

// The address of an IPv4 or IPv6 text, as the pages read them.
net::IpAddress readAddress(const std::string& text)
{
    if (const auto ipv4 = net::parseInetAddr(text))
        return net::IpAddress::ipv4(*ipv4);
    return net::parseIpv6(text).value();
}

TEST_P(SockAddrTable, TextToSocketAddressAndBack)
{
    const Row& row = GetParam();
    const net::IpEndpoint endpoint{readAddress(row.text), 5000};
    const net::SystemAddress sa = net::toSockaddr(endpoint);
    ASSERT_EQ(sa.get()->sa_family, row.family);
    // The address alone, as the system's inet_pton() reads it: no brackets, no zone.
    std::string plain(net::withoutBrackets(row.text));
    plain = plain.substr(0, plain.find('%'));
    if (row.family == AF_INET6) {
        ASSERT_EQ(sa.length, static_cast<net::SockLength>(sizeof(sockaddr_in6)));
        sockaddr_in6 sa6{};
        std::memcpy(&sa6, sa.get(), sizeof sa6);
        EXPECT_EQ(ntohs(sa6.sin6_port), 5000);
        EXPECT_EQ(sa6.sin6_scope_id, row.scope);
        in6_addr expected{};
        ASSERT_EQ(::inet_pton(AF_INET6, plain.c_str(), &expected), 1);
        EXPECT_EQ(std::memcmp(&sa6.sin6_addr, &expected, sizeof expected), 0);
    } else {
        ASSERT_EQ(sa.length, static_cast<net::SockLength>(sizeof(sockaddr_in)));
        sockaddr_in sa4{};
        std::memcpy(&sa4, sa.get(), sizeof sa4);
        EXPECT_EQ(ntohs(sa4.sin_port), 5000);
        in_addr expected{};
        ASSERT_EQ(::inet_pton(AF_INET, plain.c_str(), &expected), 1);
        EXPECT_EQ(sa4.sin_addr.s_addr, expected.s_addr);
    }
    // And back: the same endpoint.
    EXPECT_EQ(net::fromSockaddr(sa.get()), endpoint);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SockAddrTable,
    testing::Values(Row{"127.0.0.1", AF_INET, 0}, Row{"255.255.255.255", AF_INET, 0}, Row{"::1", AF_INET6, 0},
                    Row{"[::1]", AF_INET6, 0}, Row{"2001:db8::7", AF_INET6, 0},
                    Row{"fe80::1ff:fe23:4567:890a%12", AF_INET6, 12}, Row{"[fe80::1%3]", AF_INET6, 3},
                    Row{"fe80::1%4294967295", AF_INET6, 4294967295u}));

TEST(SockAddr, Ipv4PeerOfAnIpv6SocketIsItsIpv4Address)
{
    sockaddr_in6 sa6{};
    sa6.sin6_family = AF_INET6;
    sa6.sin6_port = htons(57442);
    ASSERT_EQ(::inet_pton(AF_INET6, "::ffff:127.0.0.1", &sa6.sin6_addr), 1);
    sockaddr_storage storage{};
    std::memcpy(&storage, &sa6, sizeof sa6);
    const net::IpEndpoint peer = net::fromSockaddr(reinterpret_cast<const sockaddr*>(&storage));
    EXPECT_EQ(peer, (net::IpEndpoint{net::IpAddress::ipv4(0x7F000001), 57442}));
    EXPECT_EQ(std::string(net::formatAddress(peer.address).view()), "127.0.0.1");
}

TEST(SockAddr, LookupAnswerKeepsTheSystemsOrderOnce)
{
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    six.sin6_addr = in6addr_loopback;
    sockaddr_in four{};
    four.sin_family = AF_INET;
    four.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addrinfo last{};
    last.ai_family = AF_INET;
    last.ai_addr = reinterpret_cast<sockaddr*>(&four);
    addrinfo again = last;
    addrinfo middle{};
    middle.ai_family = AF_INET6;
    middle.ai_addr = reinterpret_cast<sockaddr*>(&six);
    addrinfo first = last;
    first.ai_next = &middle;
    middle.ai_next = &again;
    again.ai_next = nullptr;
    const net::HostLookup found = net::addressesOf(&first);
    EXPECT_EQ(found.error, 0);
    EXPECT_EQ(found.addresses, (std::vector{net::IpAddress::ipv4(0x7F000001), *net::parseIpv6("::1")}));
    EXPECT_EQ(net::addressesOf(nullptr).error, net::kHostNotFound);
}

#ifndef _WIN32
// A zone by interface name is the system's to read, and the address is shown with that name.
TEST(SockAddr, ZoneByNameReadAndShownByTheSystem)
{
    const unsigned loopbackIndex = ::if_nametoindex("lo");
    ASSERT_NE(loopbackIndex, 0u);
    const net::HostLookup found = net::lookupHost("fe80::1%lo");
    ASSERT_EQ(found.error, 0);
    ASSERT_EQ(found.addresses.size(), 1u);
    EXPECT_EQ(found.addresses[0].zone(), loopbackIndex);
    EXPECT_EQ(std::string(net::shownAddress(found.addresses[0]).view()), "fe80::1%lo");
    // An interface the system does not have: no address, and the name is not guessed.
    EXPECT_NE(net::lookupHost("fe80::1%nosuchif0").error, 0);
}
#endif

}  // namespace
