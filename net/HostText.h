#pragma once
// How a text in an address field reads before anything is asked of the system: an address, an
// IPv6 address whose zone is an interface's name (which only the system knows), a name for the
// resolver, or a text that can be none of these, with the reason. A text with brackets, a "%",
// a ":" or made of digits and dots alone is no host name: such a text that does not read as an
// address is refused here at once, on every system alike, rather than handed to a resolver that
// may take seconds to fail, or (Windows's) read "[::1]:6001" as ::1 and drop the port unsaid.
// The clients' and the UDP page's fields read their texts here.
#include "net/Endpoint.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

struct HostText {
    enum class Kind {
        Address,      // the address itself, a zone by number with it
        ZonedByName,  // an IPv6 address (its zone 0) and, in `text`, the name of its interface
        Name,         // a name to look up, in `text`
        Refused,      // no address and no name: why, in `text`
    };
    Kind kind = Kind::Refused;
    IpAddress address;
    std::string text;
};

// Longer names are refused before any lookup.
inline constexpr std::size_t kMaxHostName = 256;
// Linux names an interface with at most 15 characters; Windows names zones by number alone.
inline constexpr std::size_t kMaxInterfaceName = 15;

// text: as the field holds it, trimmed. portField: the label of the field a port goes in, for
// the reason given to a text that carries one ("the port goes in the Port field").
HostText readHostText(std::string_view text, std::string_view portField);

// A user's text inside a reason: in single quotes, past 40 characters cut with "...".
std::string quotedText(std::string_view text);

}  // namespace net
