#pragma once
// The lines a repeat or a file send leaves in its pane. Pure.
#include <cstdint>
#include <string>
#include <string_view>

namespace sending {

// "512 bytes", "1.5 KiB", "48.0 MiB", "1.2 GiB".
std::string sizeText(std::uint64_t bytes);

// "Sending firmware.bin: 12.0 MiB of 48.0 MiB"
std::string fileProgressLine(std::string_view name, std::uint64_t sent, std::uint64_t size);
// "Sent firmware.bin: 48.0 MiB in 3.2 s", with " (34191 datagrams)" after the size for datagrams.
std::string fileDoneLine(std::string_view name, std::uint64_t sent, double seconds, std::uint64_t datagrams = 0);
// "Sending firmware.bin stopped after 1.5 MiB: the peer closed the connection"
std::string fileStoppedLine(std::string_view name, std::uint64_t sent, std::string_view why);

// "Repeat done: 10000 sent", "Repeat stopped after 37 sent: the connection ended"
std::string repeatDoneLine(std::uint64_t sent);
std::string repeatStoppedLine(std::uint64_t sent, std::string_view why);

}  // namespace sending
