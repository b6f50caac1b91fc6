#pragma once
// How the program shows a count of bytes or datagrams: exactly, with its thousands grouped
// ("12,345"), where there is room, and in three figures with a unit ("12.3 kB") where there is
// not. Pure.
#include <cstdint>
#include <string>

namespace base {

// "0", "999", "1,000", "18,446,744,073,709,551,615".
std::string groupedCount(std::uint64_t count);

// The count grouped, and the noun after it, with an "s" unless the count is one: "1 datagram",
// "12,345 datagrams".
std::string countOf(std::uint64_t count, const char* noun);

// Both ways of a connection, exactly: "12,345 bytes received and 456 sent".
std::string receivedAndSentText(std::uint64_t received, std::uint64_t sent);

// Decimal units (1 kB = 1000 B), cut rather than rounded, so that the text never claims a byte
// more than the count and never grows past four characters before the unit: "0 B", "999 B",
// "1.00 kB", "12.3 kB", "999 kB", "1.00 MB", ... up to "18.4 EB".
std::string shortByteCount(std::uint64_t bytes);

// Both ways of a connection in a narrow label: "In 12.3 kB, out 456 B".
std::string shortInOutText(std::uint64_t received, std::uint64_t sent);

}  // namespace base
