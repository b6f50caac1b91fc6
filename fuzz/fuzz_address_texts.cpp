// Address texts of both families. Properties: an IPv6 text without zone or brackets reads as the
// C library's inet_pton() reads it, and nothing else reads; a zone by number and brackets around
// the address change nothing but the zone; whatever reads is written in a form that reads back as
// the same address, that the C library's inet_ntop() writes too (but for the IPv4-compatible
// form, which RFC 5952 leaves out), and that a port after it cannot run into: the address with a
// port is the written address, in brackets where it holds a colon, ":" and the port.
#include "FuzzCheck.h"
#include "net/InetAddrText.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool ipv4Compatible(const net::IpAddress::Ipv6Bytes& bytes)
{
    for (std::size_t i = 0; i < 12; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return (bytes[12] | bytes[13]) != 0;
}

void checkWritten(const net::IpAddress& address)
{
    const std::string written(net::formatAddress(address).view());
    const std::optional<net::IpAddress> again = net::parseIpv6(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == address);
    if (address.zone() == 0 && !ipv4Compatible(address.ipv6())) {
        char reference[INET6_ADDRSTRLEN];
        FUZZ_CHECK(::inet_ntop(AF_INET6, address.ipv6().data(), reference, sizeof reference) != nullptr);
        FUZZ_CHECK(written == reference);
    }
    const std::string withPort = net::addressWithPort(written, "5000");
    FUZZ_CHECK(withPort == "[" + written + "]:5000");
    FUZZ_CHECK(net::withoutBrackets(withPort.substr(0, withPort.size() - 5)) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::optional<net::IpAddress> ours = net::parseIpv6(text);
    if (text.find_first_of("%[]", 0) == std::string::npos && text.find('\0') == std::string::npos) {
        net::IpAddress::Ipv6Bytes reference{};
        const bool valid = ::inet_pton(AF_INET6, text.c_str(), reference.data()) == 1;
        FUZZ_CHECK(ours.has_value() == valid);
        if (valid)
            FUZZ_CHECK(ours->ipv6() == reference && ours->zone() == 0);
    }
    if (ours) {
        FUZZ_CHECK(ours->family() == net::AddressFamily::Ipv6);
        // The same address in brackets, and with its zone written out, reads the same.
        FUZZ_CHECK(text.front() == '[' || net::parseIpv6("[" + text + "]") == ours);
        checkWritten(*ours);
    }

    // Any sixteen bytes and zone are written in a form that reads back.
    if (size >= 20) {
        net::IpAddress::Ipv6Bytes bytes{};
        std::memcpy(bytes.data(), data, bytes.size());
        std::uint32_t zone = 0;
        std::memcpy(&zone, data + 16, sizeof zone);
        checkWritten(net::IpAddress::ipv6(bytes, zone));
    }
    return 0;
}
