#pragma once
// The lines a send, a repeat or a file send leaves in its pane. Pure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sending {

// "512 bytes", "1.5 KiB", "48.0 MiB", "1.2 GiB".
std::string sizeText(std::uint64_t bytes);
// The same with the exact count after a rounded one: "4.1 MiB (4259840 bytes)", "512 bytes".
std::string exactSizeText(std::uint64_t bytes);

// "Sending firmware.bin: 12.0 MiB of 48.0 MiB"
std::string fileProgressLine(std::string_view name, std::uint64_t sent, std::uint64_t size);
// "Sending firmware.bin: 48.0 MiB handed to the connection, waiting for the peer"; to several,
// "... handed to the connections, waiting for the peers".
std::string fileHandedLine(std::string_view name, std::uint64_t size, bool several = false);
// After that line, how far the file has got: "Sending firmware.bin: the peer has 4.5 MiB of 48.0
// MiB"; to several, "Sending firmware.bin: each peer has at least 4.5 MiB of 48.0 MiB".
std::string fileArrivingLine(std::string_view name, std::uint64_t reached, std::uint64_t size, bool several);
// Of a file sent to several while some have all of it and others not: "Sending image.bin: 2 of 3
// sessions have all 64.0 MiB; 127.0.0.3:5000 has 4.1 MiB", where more than one lacks some
// "...; the furthest behind, 127.0.0.3:5000, has 4.1 MiB".
std::string fileSpreadProgressLine(std::string_view name, std::size_t hadAll, std::size_t began, std::uint64_t size,
                                   std::string_view behind, std::uint64_t behindHas, std::size_t lacking);
// "Sent firmware.bin: 48.0 MiB in 3.2 s", with " (34191 datagrams)" after the size for datagrams;
// where the system does not tell what the peer has, "Sent firmware.bin: 48.0 MiB handed to the
// connection in 3.2 s".
std::string fileDoneLine(std::string_view name, std::uint64_t sent, double seconds, std::uint64_t datagrams = 0);
std::string fileHandedOverLine(std::string_view name, std::uint64_t sent, double seconds);
// What a file sent to several did as a whole, where not every one had all of it: "Sent
// firmware.bin to 2 of 4 sessions: 48.0 MiB in 3.2 s" (where the system does not tell what the
// peers have, "... 48.0 MiB handed to the connections in 3.2 s"); and where every one ended before
// it had all: "Sending /home/me/firmware.bin stopped: every session ended; the most any had was
// 7.9 MiB (8283750 bytes)".
std::string fileSentToSomeLine(std::string_view name, std::size_t hadAll, std::size_t began, std::uint64_t sent,
                               double seconds, bool acknowledged);
std::string fileEveryoneEndedLine(std::string_view path, std::uint64_t most);
// "Sending /home/me/firmware.bin stopped after 1.5 KiB (1536 bytes): the peer closed the connection"
std::string fileStoppedLine(std::string_view path, std::uint64_t sent, std::string_view why);

// "Repeat done: 10000 sent", "Repeat stopped after 37 sent: the connection ended"
std::string repeatDoneLine(std::uint64_t sent);
std::string repeatStoppedLine(std::uint64_t sent, std::string_view why);

// What a stream field refuses while a file goes out on its connection, so that nothing lands
// inside the file: "Not sent: firmware.bin is still being sent", "Repeat not started: ...", and
// a file asked for while a repeat runs.
std::string notSentDuringFileLine(std::string_view name);
std::string repeatNotStartedDuringFileLine(std::string_view name);
std::string fileNotStartedDuringRepeatLine(std::string_view path);

// A close held until the peer has what was sent: "Client 1 closes once the peer has the 1.0 MiB
// still on its way (at most 10 s; untick Connect again to close at once)"; and a close that could
// not wait for all of it: "Client 1 closed after 10 s with 512 bytes the peer had not acknowledged".
std::string closeWaitsLine(std::string_view who, std::uint64_t onTheirWay, int seconds, std::string_view again);
std::string closedBeforeDeliveryLine(std::string_view who, std::string_view when, std::uint64_t left, bool acknowledged);

}  // namespace sending
