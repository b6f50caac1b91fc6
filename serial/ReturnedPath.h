#pragma once
// Which path the device that went away stands at now, if it has come back. A device with a
// stable name is known by it (a USB adapter plugged back may come up as ttyUSB1, and another one
// may have taken ttyUSB0 meanwhile); one without is known by its path alone. Pure.
#include "serial/PortCatalog.h"

#include <optional>
#include <string>
#include <vector>

namespace serial {

struct ReplugLook {
    std::string path;              // where it was open
    std::string stableName;        // its stable name then, "" where it had none
    bool pathPresent = false;      // something stands at `path` now
    std::string stableNameAtPath;  // the stable name of what stands there now
    std::vector<PortEntry> ports;  // the ports listed now
};

std::optional<std::string> returnedPath(const ReplugLook& look);

}  // namespace serial
