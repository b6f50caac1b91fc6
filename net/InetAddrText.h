#pragma once
// IPv4 address texts in the notation of the sockets interface's inet_addr(): one to four
// parts separated by dots, each decimal, octal with a leading 0, or hexadecimal with a
// leading 0x; with fewer than four parts the last one fills the remaining bytes
// ("127.1" is 127.0.0.1, "0x7f000001" too). Parsing stops at the first white space.
// Written here rather than called, because the system's inet_addr() cannot tell the address
// 255.255.255.255 from a failure, and the rule must stay the same on every system.
#include <cstdint>
#include <optional>
#include <string_view>

namespace net {

// The address in host byte order, or nothing when the text is not an address in this notation.
std::optional<std::uint32_t> parseInetAddr(std::string_view text);

// "a.b.c.d" from a host-order address.
void formatIpv4(std::uint32_t address, char (&out)[16]);

}  // namespace net
