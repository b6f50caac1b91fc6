#pragma once
// The system's serial ports as the page lists them, and what tells a device that came back.
#include <string>
#include <vector>

namespace serial {

struct PortEntry {
    std::string path;         // what opens it: "/dev/ttyUSB0", "COM3"
    std::string description;  // the system's words for it, "" where it has none
    std::string stableName;   // Linux: its link under /dev/serial/by-id/ (the whole path), "" where it has none
    bool operator==(const PortEntry&) const = default;
};

// The ports the system knows now, ordered by path.
std::vector<PortEntry> listPorts();
// Whether something stands at the path now (a device node, a link to one, a pseudo-terminal).
bool pathPresent(const std::string& path);
// The stable name of the device at the path ("" where it has none): the by-id link that leads
// to it, which stays the same when the device comes back under another number.
std::string stableNameOf(const std::string& path);
// The same among the links in another folder than the system's.
std::string stableNameIn(const std::string& linkFolder, const std::string& path);

}  // namespace serial
