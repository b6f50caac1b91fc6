// Where a client connects to, from its port and address texts; the lookups are fakes that
// record what was asked of them.
#include "net/ClientEndpoint.h"
#include "net/SocketError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Runs the client's and the server's endpoint resolution over tables of port and address texts,
// without touching the network. A Recorder supplies the lookups: it notes each name it is asked
// for and gives a fixed answer. For the client, a row fixes the endpoint or the failure text and
// also the exact lookups made, so a text that should be refused unasked fails if it reaches a
// resolver. The server's rows check the port or the message alone.
constexpr std::uint32_t kLoopback = 0x7F000001;

// One list per kind of lookup, in the order asked. It also serves the server's tests, which ignore
// the lists.
struct Recorder {
    std::vector<std::string> services;
    std::vector<std::string> hosts;
    std::vector<std::string> interfaces;

    // The returned functions hold a pointer to this recorder, so it has to outlive every use of
    // them. "http" is the one known service, "localhost" the one host with an address, and "lo"
    // the one interface.
    net::NameLookups lookups()
    {
        return {
            [this](const std::string& name) {
                // Noted before the answer is chosen, so failed lookups are on record too.
                services.push_back(name);
                return name == "http" ? net::PortLookup{80, 0} : net::PortLookup{0, net::kNoData};
            },
            [this](const std::string& name) {
                hosts.push_back(name);
                if (name == "localhost")
                    return net::HostLookup{{net::IpAddress::ipv4(kLoopback)}, 0};
                // A resolver that says "found" and gives nothing.
                return name == "empty.example" ? net::HostLookup{{}, 0} : net::HostLookup{{}, net::kHostNotFound};
            },
            [this](const std::string& name) -> std::uint32_t {
                interfaces.push_back(name);
                // 0 stands for no such interface, as in the system's own interface lookup; "lo" is
                // zone 1, which the zoned rows expect back.
                return name == "lo" ? 1 : 0;
            },
        };
    }
};

// Filled by position in the table, so a new field belongs at the end with a default, as interfaces
// has; rows without a zone name can then leave it out.
struct Case {
    const char* what;
    std::string port;
    std::string addr;
    std::optional<std::uint16_t> expectedPort;  // the expected port; nothing when the connect is refused
    net::IpAddress address;
    std::string failure;                // when refused: the reason the pane shows
    std::vector<std::string> services;  // lookups expected
    std::vector<std::string> hosts;
    std::vector<std::string> interfaces = {};
};

// Builds fe80::1 in the given zone: two leading bytes and the last one set, the rest zero from the
// initialiser.
net::IpAddress linkLocalOne(std::uint32_t zone)
{
    net::IpAddress::Ipv6Bytes bytes{0xfe, 0x80};
    bytes[15] = 1;
    return net::IpAddress::ipv6(bytes, zone);
}

// The port is settled before the address is looked up, so a row with a bad port expects no host
// lookup, and with both texts empty the port is the one complained of.
TEST(ClientEndpoint, PortThenHostRules)
{
    // These pairs sit on either side of the limits: 31 and 32 characters for a service, and 252 +
    // 4 = 256 and 253 + 4 = 257 for a host. The shorter of each pair must reach the lookup, the
    // longer must not.
    const std::string name31(31, 's');
    const std::string name32(32, 's');
    const std::string host256 = std::string(252, 'h') + ".org";
    const std::string host257 = std::string(253, 'h') + ".org";
    const net::IpAddress loopback = net::IpAddress::ipv4(kLoopback);
    // Fills the address column of refused rows, where it is never compared.
    const net::IpAddress none;
    // Order of the columns: title, port, address text, expected port, expected address, failure,
    // then the services, hosts and interfaces asked for. The zero-byte row gives its length, since
    // the literal would otherwise end at the zero: eight characters up to the '%', then 'a', the
    // zero, 'b' and one backslash make 12.
    const Case cases[] = {
        {"address and port", "5000", "127.0.0.1", 5000, loopback, "", {}, {}},
        {"digits followed by letters", "5000abc", "127.0.0.1", 5000, loopback, "", {}, {}},
        {"leading zeros", "0065535", "127.0.0.1", 65535, loopback, "", {}, {}},
        {"beyond the last port", "65536", "127.0.0.1", std::nullopt, none, "the port '65536' is above 65535", {}, {}},
        {"far beyond, with letters", "99999999999999999999x", "127.0.0.1", std::nullopt, none,
         "the port '99999999999999999999' is above 65535", {}, {}},
        {"service name", "http", "127.0.0.1", 80, loopback, "", {"http"}, {}},
        {"31-character service name is looked up", name31, "127.0.0.1", std::nullopt, none,
         "no service named '" + name31 + "' (11004)", {name31}, {}},
        {"32 characters fail unasked", name32, "127.0.0.1", std::nullopt, none, "a port of 32 characters, at most 31",
         {}, {}},
        {"host name", "5000", "localhost", 5000, loopback, "", {}, {"localhost"}},
        {"unknown host name", "5000", "nosuchhost", std::nullopt, none, "no address for this name (11001)", {},
         {"nosuchhost"}},
        {"a name found without an address", "5000", "empty.example", std::nullopt, none,
         "no address for this name (11001)", {}, {"empty.example"}},
        {"256-character host is looked up", "5000", host256, std::nullopt, none, "no address for this name (11001)",
         {}, {host256}},
        {"257 characters fail unasked", "5000", host257, std::nullopt, none, "a name of 257 characters, at most 256",
         {}, {}},
        {"both empty", "", "", std::nullopt, none, "no port given", {}, {}},
        {"port empty", "", "localhost", std::nullopt, none, "no port given", {}, {}},
        {"address empty", "http", "", std::nullopt, none, "no address given", {}, {}},
        {"bad port spares the host lookup", "nosuchservice", "nosuchhost", std::nullopt, none,
         "no service named 'nosuchservice' (11004)", {"nosuchservice"}, {}},
        {"number beyond range spares it too", "70000", "nosuchhost", std::nullopt, none,
         "the port '70000' is above 65535", {}, {}},
        // Texts that can be no name are refused unasked, each saying why.
        {"dotted number above 255", "5000", "127.0.0.256", std::nullopt, none,
         "not an IPv4 address: the part '256' is too large", {}, {}},
        {"five parts", "5000", "1.2.3.4.5", std::nullopt, none, "not an IPv4 address: 5 parts, at most 4", {}, {}},
        {"'::' twice", "5000", "1::2::3", std::nullopt, none, "not an IPv6 address: '::' more than once", {}, {}},
        {"a '[' alone", "5000", "[::1", std::nullopt, none, "a '[' without its ']'", {}, {}},
        {"a ']' alone", "5000", "::1]", std::nullopt, none, "a ']' without its '['", {}, {}},
        {"a port after the brackets", "5000", "[::1]:6001", std::nullopt, none, "the port goes in the Port field", {},
         {}},
        {"a port after an IPv4 address", "5000", "127.0.0.1:6001", std::nullopt, none,
         "the port goes in the Port field", {}, {}},
        {"a zone name longer than an interface's", "5000", "fe80::1%" + std::string(300, 'x'), std::nullopt, none,
         "no interface has a name of 300 characters", {}, {}},
        // A zone by name is asked of the system's interfaces, never of the resolver.
        {"a zone by an interface's name", "5000", "fe80::1%lo", 5000, linkLocalOne(1), "", {}, {}, {"lo"}},
        {"in brackets", "5000", "[fe80::1%lo]", 5000, linkLocalOne(1), "", {}, {}, {"lo"}},
        {"a zone no interface has", "5000", "fe80::1%nosuch", std::nullopt, none, "no interface named 'nosuch'", {},
         {}, {"nosuch"}},
        {"a zone by number is not asked", "5000", "fe80::1%7", 5000, linkLocalOne(7), "", {}, {}, {}},
        // What the reason quotes cannot end its line: a zero byte and other control bytes show
        // as escapes, and so does a backslash, as Text with escapes reads them.
        {"a zone with a zero byte", "5000", std::string("fe80::1%a\0b\\", 12), std::nullopt, none,
         "no interface named 'a\\x00b\\\\'", {}, {}, {std::string("a\0b\\", 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each row, or the lookups of earlier rows would be counted in.
        Recorder recorder;
        const net::ClientEndpoints got = net::resolveClientEndpoints(c.port, c.addr, recorder.lookups());
        // Asserted, not just expected, because the next check reads the expected port and may do
        // so only if there is one.
        ASSERT_EQ(!got.endpoints.empty(), c.expectedPort.has_value());
        if (!got.endpoints.empty()) {
            // One endpoint exactly, not merely one among several. The outer parentheses keep the
            // macro from splitting its argument at the comma inside the braces.
            EXPECT_EQ(got.endpoints, (std::vector{net::IpEndpoint{c.address, *c.expectedPort}}));
        }
        EXPECT_EQ(got.failure, c.failure);
        // The lists are compared for refused rows too; an empty one there is the proof that
        // nothing was asked.
        EXPECT_EQ(recorder.services, c.services);
        EXPECT_EQ(recorder.hosts, c.hosts);
        EXPECT_EQ(recorder.interfaces, c.interfaces);
    }
}

TEST(ClientEndpoint, WithoutAnInterfaceLookupNoZoneNameIsKnown)
{
    Recorder recorder;
    net::NameLookups lookups = recorder.lookups();
    // With the recorder's own function "lo" would resolve to zone 1. Taking it out has to end in
    // the ordinary failure for an unknown interface, not in a call through an empty function.
    lookups.interfaceIndex = nullptr;
    const net::ClientEndpoints got = net::resolveClientEndpoints("5000", "fe80::1%lo", lookups);
    EXPECT_TRUE(got.endpoints.empty());
    EXPECT_EQ(got.failure, "no interface named 'lo'");
    EXPECT_EQ(recorder.hosts, std::vector<std::string>{});
}

}  // namespace

// The server's counterpart: where it listens, or the message of the exception its start raises.
#include "net/ServerEndpoint.h"

namespace {

// An empty failure marks a row that listens; only then is expectedPort read, so the 0 in the other
// rows is a filler.
struct ServerCase {
    const char* what;
    std::string port;
    std::string addr;
    std::uint16_t expectedPort;  // when listening
    std::string failure;         // when not
};

// GoogleTest finds this by the argument's type and prints the row's title for a failing case, in
// place of its raw bytes. It has to stay in the same namespace as ServerCase.
void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.what; }

class ServerEndpoints : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerEndpoints, PortThenAddress)
{
    const ServerCase& c = GetParam();
    Recorder recorder;
    const net::ServerEndpoint got = net::resolveServerEndpoint(c.port, c.addr, recorder.lookups());
    EXPECT_EQ(got.failure, c.failure);
    if (c.failure.empty()) {
        // Stops the row here when there is no endpoint, since the next line dereferences it.
        ASSERT_TRUE(got.endpoint.has_value());
        EXPECT_EQ(got.endpoint->port, c.expectedPort);
    } else {
        EXPECT_FALSE(got.endpoint.has_value());
    }
}

// The server treats some texts differently from the client. 70000 wraps round to 70000 - 65536 =
// 4464, where the client refuses it, and the 32 digits are refused for their length although they
// are all digits. Its messages name the function that failed and carry an error number, and some
// run over two lines.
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
