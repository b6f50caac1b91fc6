// Port and address texts. Properties: the TCP port rule gives the leading digits modulo 65536,
// checked against a wide conversion; the UDP rule agrees with the C library's conversions where
// both apply; the inet_addr reading agrees with the C library's inet_aton on every text without
// blanks, which is the notation it must accept.
#include "FuzzCheck.h"
#include "net/InetAddrText.h"
#include "net/PortText.h"
#include "udp/UdpPortText.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string trimmed = net::trimSetting(text);
    const net::TcpPortText tcp = net::classifyTcpPort(trimmed);
    using Kind = net::TcpPortText::Kind;
    if (trimmed.empty()) {
        FUZZ_CHECK(tcp.kind == Kind::Empty);
    } else if (trimmed.size() >= 32) {
        FUZZ_CHECK(tcp.kind == Kind::TooLong);
    } else if (trimmed[0] >= '0' && trimmed[0] <= '9') {
        FUZZ_CHECK(tcp.kind == Kind::Number);
        std::size_t digits = trimmed.find_first_not_of("0123456789");
        if (digits == std::string::npos)
            digits = trimmed.size();
        if (digits <= 18)
            FUZZ_CHECK(tcp.port == std::stoull(trimmed.substr(0, digits)) % 65536);
    } else {
        FUZZ_CHECK(tcp.kind == Kind::ServiceName);
    }

    const std::int32_t udp = udp::udpPortValue(text);
    FUZZ_CHECK(udp::portOf(udp) == static_cast<std::uint16_t>(static_cast<std::uint32_t>(udp) & 0xFFFF));
    const std::size_t start = text.find_first_not_of(' ');
    if (start != std::string::npos && text.size() - start <= 9 &&
        text.find_first_not_of("0123456789", start) == std::string::npos)
        FUZZ_CHECK(udp == std::atoi(text.c_str() + start));

    if (text.find_first_of(std::string(" \t\n\v\f\r\0", 7)) == std::string::npos) {
        in_addr reference{};
        const bool valid = ::inet_aton(text.c_str(), &reference) != 0;
        const auto ours = net::parseInetAddr(text);
        FUZZ_CHECK(ours.has_value() == valid);
        if (valid)
            FUZZ_CHECK(*ours == ntohl(reference.s_addr));
    }
    return 0;
}
