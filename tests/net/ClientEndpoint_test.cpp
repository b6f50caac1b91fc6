// Where a client connects to, from its port and address texts; the lookups are fakes that
// record what was asked of them.
#include "net/ClientEndpoint.h"
#include "net/SocketError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

struct Recorder {
    std::vector<std::string> services;
    std::vector<std::string> hosts;

    net::NameLookups lookups()
    {
        return {
            [this](const std::string& name) {
                services.push_back(name);
                return name == "http" ? net::PortLookup{80, 0} : net::PortLookup{0, net::kNoData};
            },
            [this](const std::string& name) {
                hosts.push_back(name);
                return name == "localhost" ? net::HostLookup{{net::IpAddress::ipv4(kLoopback)}, 0}
                                           : net::HostLookup{{}, net::kHostNotFound};
            },
        };
    }
};

struct Case {
    const char* what;
    std::string port;
    std::string addr;
    std::optional<std::uint16_t> expectedPort;  // the expected port; nothing when the connect is refused
    std::uint32_t address;
    std::vector<std::string> services;  // lookups expected
    std::vector<std::string> hosts;
};

TEST(ClientEndpoint, PortThenHostRules)
{
    const std::string name31(31, 's');
    const std::string name32(32, 's');
    const std::string host256 = std::string(252, 'h') + ".org";
    const std::string host257 = std::string(253, 'h') + ".org";
    const Case cases[] = {
        {"address and port", "5000", "127.0.0.1", 5000, kLoopback, {}, {}},
        {"digits followed by letters", "5000abc", "127.0.0.1", 5000, kLoopback, {}, {}},
        {"leading zeros", "0065535", "127.0.0.1", 65535, kLoopback, {}, {}},
        {"beyond the last port", "65536", "127.0.0.1", std::nullopt, 0, {}, {}},
        {"far beyond, with letters", "99999999999999999999x", "127.0.0.1", std::nullopt, 0, {}, {}},
        {"service name", "http", "127.0.0.1", 80, kLoopback, {"http"}, {}},
        {"31-character service name is looked up", name31, "127.0.0.1", std::nullopt, 0, {name31}, {}},
        {"32 characters fail unasked", name32, "127.0.0.1", std::nullopt, 0, {}, {}},
        {"host name", "5000", "localhost", 5000, kLoopback, {}, {"localhost"}},
        {"dotted number above 255 is a name", "5000", "127.0.0.256", std::nullopt, 0, {}, {"127.0.0.256"}},
        {"256-character host is looked up", "5000", host256, std::nullopt, 0, {}, {host256}},
        {"257 characters fail unasked", "5000", host257, std::nullopt, 0, {}, {}},
        {"both empty", "", "", std::nullopt, 0, {}, {}},
        {"port empty", "", "localhost", std::nullopt, 0, {}, {}},
        {"address empty", "http", "", std::nullopt, 0, {}, {}},
        {"bad port spares the host lookup", "nosuchservice", "nosuchhost", std::nullopt, 0, {"nosuchservice"}, {}},
        {"number beyond range spares it too", "70000", "nosuchhost", std::nullopt, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder;
        const std::vector<net::IpEndpoint> got = net::resolveClientEndpoints(c.port, c.addr, recorder.lookups());
        ASSERT_EQ(!got.empty(), c.expectedPort.has_value());
        if (!got.empty()) {
            EXPECT_EQ(got, (std::vector{net::IpEndpoint{net::IpAddress::ipv4(c.address), *c.expectedPort}}));
        }
        EXPECT_EQ(recorder.services, c.services);
        EXPECT_EQ(recorder.hosts, c.hosts);
    }
}

}  // namespace

// The server's counterpart: where it listens, or the message of the exception its start raises.
#include "net/ServerEndpoint.h"

namespace {

struct ServerCase {
    const char* what;
    std::string port;
    std::string addr;
    std::uint16_t expectedPort;  // when listening
    std::string failure;         // when not
};

void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.what; }

class ServerEndpoints : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerEndpoints, PortThenAddress)
{
    const ServerCase& c = GetParam();
    Recorder recorder;
    const net::ServerEndpoint got = net::resolveServerEndpoint(c.port, c.addr, recorder.lookups());
    EXPECT_EQ(got.failure, c.failure);
    if (c.failure.empty()) {
        ASSERT_TRUE(got.endpoint.has_value());
        EXPECT_EQ(got.endpoint->port, c.expectedPort);
    } else {
        EXPECT_FALSE(got.endpoint.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerEndpoints,
    ::testing::Values(
        ServerCase{"digits", "5000", "0.0.0.0", 5000, ""},
        ServerCase{"digits then letters", "80x", "0.0.0.0", 80, ""},
        ServerCase{"modulo 65536", "70000", "0.0.0.0", 4464, ""},
        ServerCase{"a known service", "http", "0.0.0.0", 80, ""},
        ServerCase{"a host name", "5000", "localhost", 5000, ""},
        ServerCase{"no port", "", "0.0.0.0", 0, "Error 10022 in function listen: port not assigned\r\nInvalid argument"},
        ServerCase{"32 characters", std::string(32, '1'), "0.0.0.0", 0, "listen: WSocketResolvePort: Invalid Port."},
        ServerCase{"an unknown service", "nosuch", "0.0.0.0", 0,
                   "listen: WSocketResolvePort: Cannot convert port 'nosuch', Error #11004"},
        ServerCase{"no address", "5000", "", 0,
                   "Error 10022 in function listen: address not assigned\r\nInvalid argument"},
        ServerCase{"an unknown host", "5000", "nowhere", 0,
                   "listen: WSocketResolveHost: Cannot convert host address 'nowhere', Error #11001"}));

}  // namespace
