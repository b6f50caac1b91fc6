#pragma once
// How the TCP components read the texts of their Proto, Port and Addr settings.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Leading and trailing blanks and control characters (every byte up to 32) removed.
std::string trimSetting(std::string_view text);

// A new text for a setting that is kept trimmed: the value it already holds changes nothing, and
// a different one is taken only while the socket is closed. False when refused.
bool assignSetting(std::string& setting, std::string_view value, bool closed);

// A TCP port text, already trimmed.
struct TcpPortText {
    enum class Kind {
        Empty,        // nothing given
        TooLong,      // more than kLongestPortText characters
        Number,       // starts with a digit: the leading run of digits, modulo 65536
        ServiceName,  // anything else: to be looked up in the services database
    };
    Kind kind = Kind::Empty;
    std::uint16_t port = 0;  // for Number
};
// Longer port texts are refused before any lookup.
inline constexpr std::size_t kLongestPortText = 31;
TcpPortText classifyTcpPort(std::string_view trimmed);

// Four decimal numbers separated by dots, each at most 255: the address, in host byte order.
std::optional<std::uint32_t> parseDottedQuad(std::string_view text);

}  // namespace net
