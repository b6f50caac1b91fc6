#include "serial/ReturnedPath.h"

namespace serial {

std::optional<std::string> returnedPath(const ReplugLook& look)
{
    if (look.stableName.empty()) {
        if (look.pathPresent)
            return look.path;
        return std::nullopt;
    }
    // The old path first: a device back at its own place keeps the name the user gave.
    if (look.pathPresent && look.stableNameAtPath == look.stableName)
        return look.path;
    for (const PortEntry& port : look.ports)
        if (port.stableName == look.stableName)
            return port.path;
    // Something else at the old path, or the device node there before its stable link: not yet.
    return std::nullopt;
}

}  // namespace serial
