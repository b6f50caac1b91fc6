#pragma once
// What the system says about a port's path, where Qt Serial Port says nothing or too little:
// what stands there before it is opened, why an open was refused, and the stable names Linux
// gives its devices. One interface, a twin per system (PortSystem_posix.cpp, PortSystem_win.cpp).
#include "serial/PortSettings.h"
#include "serial/PortSettingsText.h"

#include <cstdint>

#include <string>
#include <vector>

namespace serial::portsystem {

enum class PathKind {
    Missing,   // nothing stands there
    MaybePort, // a device that may be a serial port: opening it tells
    NotAPort,  // a file, a directory, a named pipe, a socket
};
// Looked at without opening it: opening a named pipe or a device can itself do something.
PathKind kindAt(const std::string& path);

// Why the system refused access to the port at an open: the user may not open it (and what
// would let them), or another program holds it.
std::string accessRefusal(const std::string& path);

// Whether the system can set the port up with these stop bits at all.
bool takesStopBits(StopBits stopBits);

// Whether the open port (Qt Serial Port's handle of it) holds the setting as asked. Qt Serial
// Port answers true when the system took the call, but a device may keep what it can do
// instead: a pseudo-terminal keeps 8 data bits and no parity whatever it is told.
bool holds(std::intptr_t handle, Setting which, const PortSettings& wanted);

// The stable names of the devices present: each link and the device path it leads to.
struct StableLink {
    std::string link;
    std::string device;
};
std::vector<StableLink> stableLinks();
// The same for the links in a folder of the caller's.
std::vector<StableLink> stableLinksIn(const std::string& folder);
// The device a path leads to (a link followed to its end); the path itself where it is none.
std::string devicePathOf(const std::string& path);

// Whether something stands at the path now.
bool present(const std::string& path);

// How often an open port is asked for what has arrived, beside its own notice of it; 0 for
// never. Wine tells of nothing arriving at a COM port until a read is asked for.
int readLookMs();

}  // namespace serial::portsystem
